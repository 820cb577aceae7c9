#include "desktop/DesktopSession.h"
#include "feedback/QtKernel.h"
#include "feedback/X11Kernel.h"
#include "engine/DvdAddress.h"
#include "player/EngineProcess.h"
#include "player/VlcDvdPlayer.h"
#include "window/AppInfo.h"
#include "window/FrmMain.h"
#include "window/QtMessageBoxes.h"

#include <QApplication>
#include <QStringList>

#include <X11/Xlib.h>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // libVLC draws from its own threads on the X connection it is given.
    XInitThreads();
    // The picture needs X windows; on a Wayland desktop that is XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    QApplication::setApplicationVersion(AppInfo::fileVersion());
    QApplication::setDesktopFileName(QStringLiteral(LUMBREL_APP_ID));

    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() > 1) {
        std::fprintf(stderr, "usage: lumbrel [DVD drive, ISO image or DVD folder]\n");
        return 2;
    }

    VlcDvdPlayer::Settings settings;
    settings.engineProgram = EngineProcess::defaultProgram();
    if (settings.engineProgram.isEmpty())
        std::fprintf(stderr, "lumbrel: the helper lumbrel-engine was not found; playing in this process\n");
    if (!arguments.isEmpty())
        settings.discPath = DvdAddress::pathFromArgument(arguments.first()).value_or(arguments.first());

    QtMessageBoxes boxes;
    std::unique_ptr<Kernel> kernel = X11Kernel::create();
    if (!kernel) {
        std::fprintf(stderr, "lumbrel: X11 with XInput 2 is not available; right clicks are seen only on "
                             "Lumbrel's own windows, not on the picture\n");
        kernel = std::make_unique<QtKernel>();
    }
    auto player = std::make_unique<VlcDvdPlayer>(settings);
    VlcDvdPlayer &dvdPlayer = *player;
    FrmMain window(std::move(player), boxes, *kernel);
    boxes.setParentWidget(&window);
    const DesktopSession desktop(QDBusConnection::sessionBus(), dvdPlayer, window.commands(), window);
    window.centreOnScreen();
    window.show();
    return QApplication::exec();
}
