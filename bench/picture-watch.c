/* Watches the screen for a picture and says how long after a trigger it came:
 * the benchmark's eye for first pictures and chapter skips. It reads two
 * small blocks of the screen every couple of milliseconds: one in the middle
 * of the picture, which must show the wanted colour, and one where the
 * benchmark disc's white square lies in a picture scaled to its window, which
 * must be white (a picture shown uncut or cropped has no square there).
 *
 *   picture-watch TRIGGER X Y SX SY COLOUR TIMEOUT_MS
 *
 * TRIGGER is "click:X,Y" (a left click there, made through XTest, at the
 * moment the watch starts), "write:PATH:TEXT" (TEXT written to PATH) or
 * "none". X Y and SX SY are screen coordinates of the two blocks; COLOUR is
 * RRGGBB, or several of them separated by commas, any of which will do.
 * Prints two times in ms from the trigger, when the middle first showed the
 * colour and when the picture was whole (the colour and the square), and
 * which of the colours it was, counted from 0. Exit status 1 when the
 * picture was not whole within the time, with what the screen showed instead
 * on standard error.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kBlock = 4, kPollMicroseconds = 2000, kTolerance = 90 };

struct rgb {
    int r, g, b;
};

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

/* The mean colour of a small block of the screen; the disc's grain averages out. */
static int sample(Display *display, int x, int y, struct rgb *out)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), x - kBlock / 2, y - kBlock / 2, kBlock, kBlock,
                              AllPlanes, ZPixmap);
    if (!image)
        return 0;
    long r = 0, g = 0, b = 0;
    for (int j = 0; j < kBlock; ++j) {
        for (int i = 0; i < kBlock; ++i) {
            const unsigned long pixel = XGetPixel(image, i, j);
            r += (pixel >> 16) & 0xff;
            g += (pixel >> 8) & 0xff;
            b += pixel & 0xff;
        }
    }
    XDestroyImage(image);
    out->r = (int)(r / (kBlock * kBlock));
    out->g = (int)(g / (kBlock * kBlock));
    out->b = (int)(b / (kBlock * kBlock));
    return 1;
}

static int near(struct rgb a, struct rgb b)
{
    return abs(a.r - b.r) + abs(a.g - b.g) + abs(a.b - b.b) < kTolerance;
}

static int ignore_error(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

static int trigger(Display *display, const char *what)
{
    int x, y;
    if (sscanf(what, "click:%d,%d", &x, &y) == 2) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        return 1;
    }
    if (strncmp(what, "write:", 6) == 0) {
        char path[4096];
        const char *text = strchr(what + 6, ':');
        if (!text || (size_t)(text - what - 6) >= sizeof path)
            return 0;
        memcpy(path, what + 6, (size_t)(text - what - 6));
        path[text - what - 6] = '\0';
        ++text;
        const int fd = open(path, O_WRONLY);
        if (fd < 0)
            return 0;
        const ssize_t written = write(fd, text, strlen(text));
        (void)!write(fd, "\n", 1);
        close(fd);
        return written == (ssize_t)strlen(text);
    }
    return strcmp(what, "none") == 0;
}

int main(int argc, char **argv)
{
    if (argc != 8) {
        fprintf(stderr, "usage: picture-watch TRIGGER X Y SX SY RRGGBB TIMEOUT_MS\n");
        return 2;
    }
    const int x = atoi(argv[2]), y = atoi(argv[3]), squareX = atoi(argv[4]), squareY = atoi(argv[5]);
    enum { kMaxColours = 16 };
    struct rgb colours[kMaxColours];
    int count = 0;
    for (const char *next = argv[6]; *next && count < kMaxColours; ++count) {
        char *end = NULL;
        const unsigned long value = strtoul(next, &end, 16);
        colours[count] = (struct rgb){(int)(value >> 16) & 0xff, (int)(value >> 8) & 0xff, (int)value & 0xff};
        next = *end == ',' ? end + 1 : end;
    }
    const struct rgb white = {255, 255, 255};
    const double timeout = atof(argv[7]);

    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 2;
    XSetErrorHandler(ignore_error);
    const double start = now_ms();
    if (!trigger(display, argv[1])) {
        fprintf(stderr, "picture-watch: cannot trigger %s\n", argv[1]);
        return 2;
    }
    double coloured = -1;
    struct rgb middle = {0, 0, 0}, corner = {0, 0, 0};
    while (now_ms() - start < timeout) {
        int found = -1;
        if (sample(display, x, y, &middle))
            for (int index = 0; index < count && found < 0; ++index)
                if (near(middle, colours[index]))
                    found = index;
        if (found >= 0) {
            const double at = now_ms() - start;
            if (coloured < 0)
                coloured = at;
            if (sample(display, squareX, squareY, &corner) && near(corner, white)) {
                printf("%.1f %.1f %d\n", coloured, at, found);
                XCloseDisplay(display);
                return 0;
            }
        }
        usleep(kPollMicroseconds);
    }
    fprintf(stderr, "picture-watch: no whole %s picture within %.0f ms: the middle shows %02x%02x%02x, "
                    "the square's place %02x%02x%02x\n",
            argv[6], timeout, middle.r, middle.g, middle.b, corner.r, corner.g, corner.b);
    XCloseDisplay(display);
    return 1;
}
