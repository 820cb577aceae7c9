/* The reference for the playback benchmark: libVLC alone, playing the disc's
 * title in a plain X window of the same size, with the same video and audio
 * output as Lumbrel, for as long as it is told. A window the size of the
 * screen covers it, past the window manager, as a full-screen window does.
 *
 *   bare-player MRL WIDTH HEIGHT SECONDS [libVLC option...]
 */
#include <X11/Xlib.h>
#include <vlc/vlc.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void pause_ms(long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: bare-player MRL WIDTH HEIGHT SECONDS [option...]\n");
        return 2;
    }
    XInitThreads();
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    const int width = atoi(argv[2]), height = atoi(argv[3]);
    XSetWindowAttributes attributes = {0};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.override_redirect = width == DisplayWidth(display, screen) && height == DisplayHeight(display, screen);
    Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);

    libvlc_instance_t *vlc = libvlc_new(argc - 5, (const char *const *)argv + 5);
    libvlc_media_t *media = libvlc_media_new_location(vlc, argv[1]);
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    libvlc_media_player_set_xwindow(player, (uint32_t)window);
    libvlc_video_set_key_input(player, 0);
    libvlc_media_player_play(player);
    /* Into the title from the disc's title menu, as a user would. */
    pause_ms(2000);
    libvlc_media_player_navigate(player, libvlc_navigate_activate);
    printf("playing\n");
    fflush(stdout);
    pause_ms(atol(argv[4]) * 1000);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_media_release(media);
    libvlc_release(vlc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
