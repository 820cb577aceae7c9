#include "client/EngineProcess.h"
#include "desktop/DesktopSession.h"
#include "feedback/X11Kernel.h"
#include "player/VlcDvdPlayer.h"
#include "session/DiscSession.h"
#include "window/AppInfo.h"
#include "window/CommandLine.h"
#include "window/FrmMain.h"
#include "window/QtMessageBoxes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QStringList>
#include <QTimer>

#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The disc named on the command line, as a path; empty: the engine finds one.
QString discPath(const CommandLine &commandLine)
{
    const std::optional<QString> &disc = commandLine.disc();
    if (!disc)
        return {};
    return CommandLine::pathFromArgument(*disc).value_or(*disc);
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

    // Xlib is used from more than one thread of this process (Qt's and the
    // pointer watcher's) on connections of its own.
    XInitThreads();
    // The picture needs X windows; on a Wayland desktop that is XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The window takes no text, so an input method has nothing to do here;
    // loading one (and with some, connecting to its daemon) only delays the
    // window's first frame.
    qputenv("QT_IM_MODULE", "none");

    // Qt sees only the program name: the arguments are the program's own, and
    // a disc named like one of Qt's options ("-- -style") must stay a disc.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(AppInfo::title());
    QApplication::setApplicationVersion(AppInfo::fileVersion());
    QApplication::setDesktopFileName(QStringLiteral(LUMBREL_APP_ID));

    // The pieces, from the engine up: the helper process, the disc session
    // that decides what the commands may do, the picture, the window. A
    // missing helper is told when Play first needs it.
    EngineProcess engine(EngineProcess::defaultProgram(), {});
    DiscSession session(engine, discPath(commandLine));
    QtMessageBoxes boxes;
    X11Kernel kernel;
    FrmMain window(std::make_unique<VlcDvdPlayer>(session), boxes, kernel);
    boxes.setParentWidget(&window);
    window.centreOnScreen();
    window.show();
    // The desktop's media controls and screensaver, once the window is up:
    // its first frame does not need the session bus.
    std::unique_ptr<DesktopSession> desktop;
    QTimer::singleShot(0, &window, [&] {
        desktop = std::make_unique<DesktopSession>(QDBusConnection::sessionBus(), session, window.commands(), window);
    });
    const int status = QApplication::exec();
    // The helper stops drawing before the windows it draws into go.
    desktop.reset();
    engine.shutDown();
    return status;
}
