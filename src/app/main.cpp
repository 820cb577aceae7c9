#include "desktop/DesktopSession.h"
#include "feedback/X11Kernel.h"
#include "engine/DvdAddress.h"
#include "player/EngineProcess.h"
#include "player/VlcDvdPlayer.h"
#include "window/AppInfo.h"
#include "window/CommandLine.h"
#include "window/FrmMain.h"
#include "window/QtMessageBoxes.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <optional>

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

    // libVLC draws from its own threads on the X connection it is given.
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

    VlcDvdPlayer::Settings settings;
    settings.engineProgram = EngineProcess::defaultProgram();
    if (settings.engineProgram.isEmpty())
        std::fprintf(stderr, "lumbrel: the helper lumbrel-engine was not found; playing in this process\n");
    if (const std::optional<QString> &disc = commandLine.disc())
        settings.discPath = DvdAddress::pathFromArgument(*disc).value_or(*disc);

    QtMessageBoxes boxes;
    X11Kernel kernel;
    auto player = std::make_unique<VlcDvdPlayer>(settings);
    VlcDvdPlayer &dvdPlayer = *player;
    FrmMain window(std::move(player), boxes, kernel);
    boxes.setParentWidget(&window);
    window.centreOnScreen();
    window.show();
    // The desktop's media controls and screensaver, once the window is up:
    // its first frame does not need the session bus.
    std::unique_ptr<DesktopSession> desktop;
    QTimer::singleShot(0, &window, [&] {
        desktop = std::make_unique<DesktopSession>(QDBusConnection::sessionBus(), dvdPlayer, window.commands(), window);
    });
    return QApplication::exec();
}
