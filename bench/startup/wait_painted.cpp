// Starts a program and prints two figures in milliseconds: until it maps its first top-level window
// (the X server's own notification, not a poll), and until that window's first pixels are on the
// screen (the first pixel in its rectangle that is not the black of a `-br` root). Then ends it.
// Qt leaves a window's background to the program (no server fill), so what shows there was painted.
// Usage: wait_painted <program> [arguments...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool anyPixelLit(Display *display, Window root, int x, int y, unsigned width, unsigned height)
{
    XImage *image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool lit = false;
    for (unsigned row = 0; row < height && !lit; ++row)
        for (unsigned column = 0; column < width && !lit; ++column)
            lit = (XGetPixel(image, int(column), int(row)) & 0xffffff) != 0;
    XDestroyImage(image);
    return lit;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wait_painted program [arguments...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wait_painted: no display\n");
        return 2;
    }
    // The window may be gone by the time we ask about it; that is the program's business.
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const auto ms = [&](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - started).count();
    };
    const auto fail = [&](const char *what) {
        std::fprintf(stderr, "wait_painted: %s %s\n", argv[1], what);
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        return 1;
    };

    int status = 0;
    Window mappedWindow = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root) {
            mappedWindow = event.xmap.window;
            break;
        }
        if (waitpid(child, &status, WNOHANG) == child)
            return fail("ended before mapping a window");
    }
    const double mapped = ms(Clock::now());

    // Polled: a window manager's frame gets the map, the program's own window inside it the
    // drawing, and nothing in core X tells when pixels reach the screen.
    XWindowAttributes where = {};
    XGetWindowAttributes(display, mappedWindow, &where);
    const int x = std::max(where.x, 0);
    const int y = std::max(where.y, 0);
    const unsigned width = unsigned(std::max(std::min(where.x + where.width, screenWidth) - x, 1));
    const unsigned height = unsigned(std::max(std::min(where.y + where.height, screenHeight) - y, 1));
    const auto deadline = started + std::chrono::seconds(10);
    while (!anyPixelLit(display, root, x, y, width, height)) {
        if (Clock::now() > deadline)
            return fail("painted nothing within 10 s");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double painted = ms(Clock::now());
    std::printf("%.1f %.1f\n", mapped, painted);
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
