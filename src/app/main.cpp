#include "client/EngineProcess.h"
#include "desktop/DesktopSession.h"
#include "feedback/X11Kernel.h"
#include "player/VlcDvdPlayer.h"
#include "session/DiscSession.h"
#include "session/StateStore.h"
#include "window/AppInfo.h"
#include "window/CommandLine.h"
#include "window/FirstFrame.h"
#include "window/FrmMain.h"
#include "window/QtMessageBoxes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QStringList>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The disc named on the command line, as a path; empty: the engine finds one.
QString discPath(const CommandLine &commandLine)
{
    const std::optional<QString> &disc = commandLine.disc();
    if (!disc)
        return {};
    return CommandLine::pathFromArgument(*disc).value_or(*disc);
}

// Whether Qt is asked for its X11 platform: the first of the platforms named
// (QT_QPA_PLATFORM may name several, "wayland;xcb", each with options after
// a colon).
bool asksForXcb(const QByteArray &platforms)
{
    const QByteArray first = platforms.split(';').constFirst();
    return first.split(':').constFirst().trimmed() == "xcb";
}

// Says that there is no X display to show on, and which was asked for.
void sayNoXDisplay()
{
    const QByteArray name = qgetenv("DISPLAY");
    const QByteArray where = name.isEmpty() ? QStringLiteral("DISPLAY が設定されていません").toLocal8Bit() : "DISPLAY=" + name;
    std::fprintf(stderr, "lumbrel: %s (%s)\n", QStringLiteral("X ディスプレイに接続できません。").toLocal8Bit().constData(),
                 where.constData());
}

bool reachesXDisplay()
{
    Display *display = XOpenDisplay(nullptr);
    if (display)
        XCloseDisplay(display);
    return display != nullptr;
}

// The picture is an X window that the engine draws into: the window needs an
// X display, on a Wayland desktop its XWayland, whatever platform is asked
// for. The platform asked for, when it is another and set aside.
std::optional<QByteArray> putOnXcb()
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (asked.isEmpty() || asksForXcb(asked))
        return std::nullopt;
    return asked;
}

// Qt's words while the application is made, held back until it is made. When
// Qt cannot reach the X display it says so in words of its own and aborts:
// the program says it in its one line instead and ends with status 1. Seeing
// that the display cannot be reached this way, and not by a connection of its
// own beforehand, spares the start a connection to the display.
struct HeldWord {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::mutex heldWordsMutex;
QList<HeldWord> heldWords;
QtMessageHandler qtsOwnHandler = nullptr;

void tellHeldWords()
{
    const std::lock_guard lock(heldWordsMutex);
    qInstallMessageHandler(qtsOwnHandler);
    for (const HeldWord &word : std::exchange(heldWords, {}))
        qtsOwnHandler(word.type, QMessageLogContext(nullptr, 0, nullptr, word.category.constData()), word.text);
}

void holdWord(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && !reachesXDisplay()) {
        sayNoXDisplay();
        std::_Exit(1);
    }
    {
        const std::lock_guard lock(heldWordsMutex);
        heldWords.append({type, QByteArray(context.category), text});
    }
    // Another failure: told as Qt tells it, and Qt aborts.
    if (type == QtFatalMsg)
        tellHeldWords();
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before anything touches the display, so that --help works without one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (commandLine.outcome() != CommandLine::Outcome::Run) {
        const QByteArray text = commandLine.message().toLocal8Bit();
        std::fputs(text.constData(), commandLine.exitStatus() == 0 ? stdout : stderr);
        return commandLine.exitStatus();
    }

    // Xlib is used by more than one part of this process (Qt, the pointer
    // watcher, the screensaver), each on a connection of its own.
    XInitThreads();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        sayNoXDisplay();
        return 1;
    }
    const std::optional<QByteArray> setAside = putOnXcb();
    // The window takes no text, so an input method has nothing to do here;
    // loading one (and with some, connecting to its daemon) only delays the
    // window's first frame.
    qputenv("QT_IM_MODULE", "none");

    // Qt sees only the program name: the arguments are the program's own, and
    // a disc named like one of Qt's options ("-- -style") must stay a disc.
    int qtArgc = 1;
    qtsOwnHandler = qInstallMessageHandler(holdWord);
    QApplication app(qtArgc, argv);
    tellHeldWords();
    if (setAside)
        std::fprintf(stderr, "lumbrel: QT_QPA_PLATFORM=%s %s (DISPLAY=%s)\n", setAside->constData(),
                     QStringLiteral("では映像を埋め込めないため、X ディスプレイ (xcb) で表示します。").toLocal8Bit().constData(),
                     qgetenv("DISPLAY").constData());
    QApplication::setApplicationName(AppInfo::title());
    QApplication::setApplicationVersion(AppInfo::fileVersion());
    QApplication::setDesktopFileName(QStringLiteral(LUMBREL_APP_ID));

    // The pieces, from the engine up: the helper process, the disc session
    // that decides what the commands may do, the picture, the window. A
    // missing helper is told when Play first needs it.
    EngineProcess engine(EngineProcess::defaultProgram(), {});
    // Where each disc was left, kept between runs: read when a disc first
    // opens; as the program ends (its window closed, Exit) the place of the
    // disc playing is kept once more, and on the disk before the program ends.
    StateStore state;
    DiscSession session(engine, discPath(commandLine));
    session.setStateStore(&state);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &session, &DiscSession::keepPlace);
    QtMessageBoxes boxes;
    X11Kernel kernel;
    FrmMain window(std::make_unique<VlcDvdPlayer>(session), session, boxes, kernel);
    boxes.setParentWidget(&window);
    window.centreOnScreen();
    window.show();
    // The desktop's media controls, screensaver and drives, once the window's
    // first frame is on the screen: neither it nor the window's map waits for
    // the buses and the X screensaver.
    std::unique_ptr<DesktopSession> desktop;
    FirstFrame::then(window, [&] {
        desktop = std::make_unique<DesktopSession>(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), session,
                                                   window.commands(), window);
    });
    const int status = QApplication::exec();
    // The helper stops drawing before the windows it draws into go.
    desktop.reset();
    engine.shutDown();
    return status;
}
