// Starts a program and prints, in milliseconds, how long it took until a top-level window at
// least WIDTH x HEIGHT, and smaller than the screen (so a full-screen cover does not count), was
// mapped on the X display. Both programs measured go through the same path, so the ratio
// between them is what counts.
//   first_frame WIDTH HEIGHT PROGRAM [ARGS...]   (prints "<ms> <pid>"; the program keeps running)
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: first_frame WIDTH HEIGHT PROGRAM [ARGS...]\n");
        return 2;
    }
    const int want_w = std::atoi(argv[1]);
    const int want_h = std::atoi(argv[2]);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The measured program must not hold our output open, or a caller reading it would wait
        // for the program to end.
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != MapNotify)
            continue;
        XWindowAttributes attr;
        if (!XGetWindowAttributes(dpy, ev.xmap.window, &attr))
            continue;
        const bool full_screen = attr.width >= DisplayWidth(dpy, DefaultScreen(dpy)) &&
                                 attr.height >= DisplayHeight(dpy, DefaultScreen(dpy));
        if (attr.width >= want_w && attr.height >= want_h && !full_screen) {
            const auto ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            std::printf("%.1f %d\n", ms, static_cast<int>(pid));
            return 0;
        }
    }
}
