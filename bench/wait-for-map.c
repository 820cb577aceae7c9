/* Prints how long it took, from its own start, until a window named NAME was
 * mapped on the display: start this, then the program, at once. Works with a
 * window manager too, which maps the program's window inside a frame of its
 * own: every new top-level window is watched for its own map.
 *
 *   wait-for-map NAME TIMEOUT_MS
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

static int has_name(Display *display, Window window, const char *name)
{
    char *title = NULL;
    int match = XFetchName(display, window, &title) && title && strcmp(title, name) == 0;
    if (title)
        XFree(title);
    return match;
}

/* Windows that go before they are looked at are no concern of the watch. */
static int ignore_error(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const double start = now_ms();
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    XSetErrorHandler(ignore_error);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const double deadline = start + atof(argv[2]);
    while (now_ms() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            Window mapped = 0;
            if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display)) {
                /* The program's own window: watch it, and see whether it was
                 * mapped before the watch began. */
                XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xcreatewindow.window, &attributes)
                    && attributes.map_state != IsUnmapped)
                    mapped = event.xcreatewindow.window;
            } else if (event.type == MapNotify) {
                mapped = event.xmap.window;
            }
            if (mapped && has_name(display, mapped, argv[1])) {
                printf("%.1f\n", now_ms() - start);
                return 0;
            }
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        struct timeval wait = {0, 20000};
        select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &wait);
    }
    return 1;
}
