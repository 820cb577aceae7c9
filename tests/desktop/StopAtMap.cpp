// Starts a program and stops it (SIGSTOP) the moment its window named NAME
// is mapped, so that a test can look at the program as it was when its
// window came: prints the program's process id, waits for a line on its
// standard input, lets the program go on and waits for it to end.
//
//   lumbrel-stop-at-map NAME PROGRAM [ARGUMENTS...]
//
// Exits 1 when the window did not come within a while or the program ended
// first, else with the program's status.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLongestWaitMs = 20000;

// Windows that go before they are looked at are no concern of the watch.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

bool hasName(Display *display, Window window, const char *name)
{
    char *title = nullptr;
    const bool match = XFetchName(display, window, &title) && title && std::strcmp(title, name) == 0;
    if (title)
        XFree(title);
    return match;
}

// Waits until a top-level window named name is mapped; false after the
// longest wait or when the program has ended.
bool waitForMap(Display *display, const char *name, pid_t program)
{
    for (int waited = 0; waited < kLongestWaitMs;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            Window mapped = 0;
            // A window manager maps the program's window inside a frame of
            // its own: each new top-level window is watched for its own map.
            if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display)) {
                XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xcreatewindow.window, &attributes)
                    && attributes.map_state != IsUnmapped)
                    mapped = event.xcreatewindow.window;
            } else if (event.type == MapNotify) {
                mapped = event.xmap.window;
            }
            if (mapped && hasName(display, mapped, name))
                return true;
        }
        if (waitpid(program, nullptr, WNOHANG) == program)
            return false;
        pollfd connection{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
        constexpr int kStepMs = 50;
        if (poll(&connection, 1, kStepMs) == 0)
            waited += kStepMs;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: lumbrel-stop-at-map NAME PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSetErrorHandler(ignoreError);
    // Watching before the program starts: no map can come unseen.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const pid_t program = fork();
    if (program == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (program < 0 || !waitForMap(display, argv[1], program)) {
        if (program > 0)
            kill(program, SIGKILL);
        return 1;
    }
    kill(program, SIGSTOP);
    std::cout << program << std::endl;
    std::string line;
    std::getline(std::cin, line);
    kill(program, SIGCONT);
    int status = 0;
    waitpid(program, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}
