// lumbrel-engine: the helper process that plays the disc for Lumbrel's window.
// It speaks the engine protocol on its standard input and output.
#include "engine/EngineServer.h"
#include "engine/VlcEngine.h"

#include <QCoreApplication>

#include <X11/Xlib.h>
#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// ALSA tells every failed try to open a sound device on standard error, and
// libVLC tries again for each block of sound: on a machine without a sound
// card that is thousands of lines a minute in the user's journal. libVLC
// reports an audio output that does not open by itself.
void dropSoundLibraryMessage(const char * /*file*/, int /*line*/, const char * /*function*/, int /*error*/,
                             const char * /*format*/, ...)
{
}

} // namespace

int main(int argc, char *argv[])
{
    // The options this build gives libVLC, one a line: the benchmark's bare
    // player takes them from here.
    if (argc == 2 && std::strcmp(argv[1], "--libvlc-options") == 0) {
        for (const QString &option : VlcEngine::baseArguments())
            std::printf("%s\n", qPrintable(option));
        return 0;
    }

    // libVLC draws from its own threads into the window's X window.
    XInitThreads();
    snd_lib_error_set_handler(&dropSoundLibraryMessage);

    // The protocol keeps the real standard output to itself; anything a
    // library prints there goes to standard error instead.
    const int protocol = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocol < 0)
        return 1;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumbrel-engine"));
    EngineServer server(STDIN_FILENO, protocol);
    QObject::connect(&server, &EngineServer::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
