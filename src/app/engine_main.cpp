// lumbrel-engine: the helper process that plays the disc for Lumbrel's window.
// It speaks the engine protocol on its standard input and output.
#include "engine/EngineLog.h"
#include "engine/EngineServer.h"
#include "engine/LibraryChatter.h"
#include "engine/VlcEngine.h"

#include <QCoreApplication>

#include <X11/Xlib.h>
#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// libVLC's many short-lived threads would each get an allocator arena of
// their own, which glibc keeps: the helper would grow with every disc opened.
constexpr int kAllocatorArenas = 2;
// Blocks this large (pictures, stream buffers) are mapped on their own and
// go back to the system when freed. glibc would raise the bound as large
// blocks are freed, after which they fragment the heap: every menu shown
// would keep a little more.
constexpr int kMappedBlockBytes = 128 * 1024;

// Xlib's own handler ends the process on any error. A window that goes while
// libVLC still draws into it is no reason for the helper to die: it is said
// and playback carries on, or stops when the window tells it to.
int reportXError(Display *display, XErrorEvent *error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    qCDebug(lcEngine, "X error ignored: %s (request %d)", text, error->request_code);
    return 0;
}

// ALSA tells every failed try to open a sound device on standard error, and
// libVLC tries again for each block of sound: on a machine without a sound
// card that is thousands of lines a minute in the user's journal. libVLC
// reports an audio output that does not open by itself.
void dropSoundLibraryMessage(const char * /*file*/, int /*line*/, const char * /*function*/, int /*error*/,
                             const char * /*format*/, ...)
{
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// On the sanitizer build: libVLC unloads its plugins before the process ends,
// so what they keep at exit cannot even be named, let alone told apart from
// this program's own. The helper is checked for everything but leaks.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif

int main(int argc, char *argv[])
{
    // The options this build gives libVLC, one a line: the benchmark's bare
    // player takes them from here.
    if (argc == 2 && std::strcmp(argv[1], "--libvlc-options") == 0) {
        for (const QString &option : VlcEngine::baseArguments())
            std::printf("%s\n", qPrintable(option));
        return 0;
    }

    // Before any thread is started.
    mallopt(M_ARENA_MAX, kAllocatorArenas);
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);

    // libVLC draws from its own threads into the window's X window.
    XInitThreads();
    LibraryChatter::capture();
    snd_lib_error_set_handler(&dropSoundLibraryMessage);
    XSetErrorHandler(&reportXError);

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
