/* The reference for the playback benchmark: libVLC alone, playing a disc in
 * a plain X window of the given size, with the libVLC options it is given
 * (the benchmark passes Lumbrel's own; those that begin with ':' go to the
 * disc's media, as Lumbrel gives them), until told to end. A window the size
 * of the screen covers it, past the window manager, as a full-screen window
 * does. It prints its window's id once playing, and takes one command a line
 * on standard input: "next" (the next chapter), "quit" (also end of input).
 *
 *   bare-player MRL WIDTH HEIGHT [libVLC option...]
 */
#include <X11/Xlib.h>
#include <vlc/vlc.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: bare-player MRL WIDTH HEIGHT [option...]\n");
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
    XStoreName(display, window, "bare-player");
    XMapWindow(display, window);
    XSync(display, False);

    const char *options[argc];
    int option_count = 0;
    for (int i = 4; i < argc; ++i)
        if (argv[i][0] != ':')
            options[option_count++] = argv[i];
    libvlc_instance_t *vlc = libvlc_new(option_count, options);
    if (!vlc)
        return 1;
    libvlc_media_t *media = libvlc_media_new_location(vlc, argv[1]);
    for (int i = 4; i < argc; ++i)
        if (argv[i][0] == ':')
            libvlc_media_add_option(media, argv[i]);
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    libvlc_media_player_set_xwindow(player, (uint32_t)window);
    libvlc_video_set_key_input(player, 0);
    libvlc_media_player_play(player);
    printf("playing 0x%lx\n", (unsigned long)window);
    fflush(stdout);

    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        if (strncmp(line, "next", 4) == 0)
            libvlc_media_player_next_chapter(player);
        else if (strncmp(line, "quit", 4) == 0)
            break;
    }
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_media_release(media);
    libvlc_release(vlc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
