// engine-driver: drives the engine helper as the window does, through the
// window's own EngineProcess, with an X window of its own for the picture.
// For the memory benchmark and the damaged-disc corpus.
//
//   engine-driver memory HELPER DISC CYCLES
//       Stop/Play cycles, then root-menu/title-menu cycles; prints the
//       helper's resident memory along the way.
//   engine-driver play HELPER DISC
//       Plays the disc once and prints one line: what the user would get.
//       Exit status 0 when the user is shown a picture or told why not,
//       1 when the disc leaves the user with nothing (or a wrong state).
//   engine-driver lose-window HELPER DISC
//       Plays the disc and destroys the picture's window under the helper
//       while it draws: the helper must live on, answer, stop and end cleanly.
#include "client/EngineProcess.h"
#include "client/HelperFailureText.h"
#include "client/ProcessProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kPictureWidth = 720;
constexpr int kPictureHeight = 480;
// Longer than the engine's own wait for a picture, and its stop after it.
constexpr int kOutcomeLimitMs = 20000;
constexpr int kStepLimitMs = 10000;
// How long a wait for what must come goes on past its limit while the helper
// visibly gets on: a loaded machine is slow, not broken.
constexpr int kSlowLimitMs = 60000;
// How long a disc that shows a picture is watched playing on.
constexpr int kWatchMs = 3000;

enum class Shown { Nothing, Black, TitleMenu, RootMenu, Other };

const char *name(Shown shown)
{
    static const char *names[] = {"nothing", "black", "title menu", "root menu", "other"};
    return names[static_cast<int>(shown)];
}

// A picture read while libVLC's window inside it comes or goes can fail;
// that is a picture not there, not a reason to end.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

struct DisplayCloser {
    void operator()(Display *display) const { XCloseDisplay(display); }
};

// The helper as the window has it (started, greeted, pinged, ended when it
// stops answering, by the window's own EngineProcess), drawing into an X
// window of the driver's.
class Driver : public QObject
{
public:
    Driver(const QString &helper, Display *display)
        : m_display(display), m_engine(helper, {QStringLiteral("--aout=adummy")})
    {
        const int screen = DefaultScreen(display);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(display, screen);
        m_window = XCreateWindow(display, RootWindow(display, screen), 0, 0, kPictureWidth, kPictureHeight, 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
        XMapWindow(display, m_window);
        XSync(display, False);

        connect(&m_engine, &EngineHost::stateChanged, this, &Driver::onState);
        connect(&m_engine, &EngineHost::failed, this, [this](const QString &text) { m_failures.append(text); });
        connect(&m_engine, &EngineHost::refused, this, [this] { m_failures.append(QStringLiteral("refused")); });
        connect(&m_engine, &EngineHost::unavailable, this,
                [this] { m_failures.append(QStringLiteral("the engine is unavailable")); });
        m_engine.setVideoWindow(static_cast<quint32>(m_window));
        m_engine.prepare();
    }

    ~Driver() override
    {
        finish();
        if (m_window != 0)
            destroyWindow();
    }

    [[nodiscard]] EngineProcess &engine() { return m_engine; }

    // Runs the event loop until done() holds, the helper ends or keeps quiet
    // too long, or the time is up.
    bool waitFor(const std::function<bool()> &done, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > limitMs || ended() || hung())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QCoreApplication::processEvents();
        }
        return true;
    }

    // As waitFor, and on past limitMs while the helper gets on (uses the
    // processor, or has a thread running or waiting for one), up to kSlowLimitMs.
    bool waitForUnlessSlow(const std::function<bool()> &done, int limitMs)
    {
        if (waitFor(done, limitMs))
            return true;
        QElapsedTimer clock;
        clock.start();
        std::optional<ProcessProgress> earlier = ProcessProgress::of(m_engine.processId());
        while (earlier && clock.elapsed() < kSlowLimitMs - limitMs) {
            if (waitFor(done, EngineProcess::kPingIntervalMs))
                return true;
            const std::optional<ProcessProgress> now = ProcessProgress::of(m_engine.processId());
            if (!now || !now->gotOnSince(*earlier) || ended() || hung())
                return false;
            earlier = now;
        }
        return false;
    }

    // Ends the helper as the window does; its exit code, -1 when it had to
    // be killed or crashed.
    int finish() { return m_engine.shutDown().value_or(-1); }

    [[nodiscard]] bool ended() const { return !m_engine.isRunning(); }
    [[nodiscard]] bool hung() const { return m_failures.contains(HelperFailureText::engineNotAnswering()); }
    // The helper went away by itself: crashed, or ended with a code.
    [[nodiscard]] bool helperEnded() const
    {
        const QString ended = HelperFailureText::engineEnded(true, 0);
        return std::any_of(m_failures.cbegin(), m_failures.cend(),
                           [&](const QString &text) { return text.startsWith(ended); });
    }
    [[nodiscard]] const EngineState &state() const { return m_state; }
    [[nodiscard]] const QStringList &failures() const { return m_failures; }

    // What the picture shows at its lower edge, where the authored menus
    // have no buttons.
    [[nodiscard]] Shown shown() const
    {
        XImage *image = XGetImage(m_display, m_window, kPictureWidth / 2, kPictureHeight * 96 / 100, 1, 1,
                                  AllPlanes, ZPixmap);
        if (!image)
            return Shown::Nothing;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int red = static_cast<int>((pixel >> 16) & 0xff), green = static_cast<int>((pixel >> 8) & 0xff),
                  blue = static_cast<int>(pixel & 0xff);
        const auto near = [&](int r, int g, int b) {
            return std::abs(red - r) + std::abs(green - g) + std::abs(blue - b) < 60;
        };
        if (red + green + blue < 24)
            return Shown::Black;
        if (near(0x10, 0x40, 0xa0))
            return Shown::TitleMenu;
        if (near(0x10, 0x80, 0x40))
            return Shown::RootMenu;
        return Shown::Other;
    }

    void destroyWindow()
    {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        m_window = 0;
    }

    [[nodiscard]] long residentKb() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_engine.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        return -1;
    }

private:
    void onState(const EngineState &state)
    {
        m_state = state;
        // As the window does: libVLC leaves its last picture drawn.
        if (m_state.phase == EngineState::Phase::Stopped && m_window != 0) {
            XClearWindow(m_display, m_window);
            XFlush(m_display);
        }
    }

    Display *m_display;
    Window m_window = 0;
    EngineProcess m_engine;
    EngineState m_state;
    QStringList m_failures;
};

bool playing(const EngineState &state)
{
    return state.hasDisc() && state.picture;
}

int memory(Driver &driver, const QString &disc, int cycles)
{
    const auto open = [&] {
        driver.engine().open(disc);
        return driver.waitFor([&] { return playing(driver.state()) && driver.shown() == Shown::TitleMenu; },
                              kStepLimitMs);
    };
    const auto stop = [&] {
        driver.engine().stop();
        return driver.waitFor([&] { return driver.state().phase == EngineState::Phase::Stopped; }, kStepLimitMs);
    };
    if (!open()) {
        std::fprintf(stderr, "engine-driver: the disc does not play\n");
        return 1;
    }
    const long start = driver.residentKb();
    std::printf("stop-play  cycle %4d  %7ld kB\n", 0, start);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (!stop() || !open()) {
            std::fprintf(stderr, "engine-driver: stop/play cycle %d did not complete\n", cycle);
            return 1;
        }
        if (cycle % std::max(1, cycles / 8) == 0 || cycle == cycles)
            std::printf("stop-play  cycle %4d  %7ld kB\n", cycle, driver.residentKb());
        std::fflush(stdout);
    }
    const long afterStopPlay = driver.residentKb();

    const auto menu = [&](void (EngineHost::*show)(), Shown expected) {
        (driver.engine().*show)();
        return driver.waitFor([&] { return driver.shown() == expected; }, kStepLimitMs);
    };
    const long menusFirstShown = driver.residentKb();
    std::printf("menus      cycle %4d  %7ld kB\n", 0, menusFirstShown);
    long menuStart = menusFirstShown;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (!menu(&EngineHost::showRootMenu, Shown::RootMenu) || !menu(&EngineHost::showTitleMenu, Shown::TitleMenu)) {
            std::fprintf(stderr, "engine-driver: menu cycle %d did not complete (shows %s)\n", cycle,
                         name(driver.shown()));
            return 1;
        }
        // The first showing of the root menu sets up what every later one uses.
        if (cycle == 1)
            menuStart = driver.residentKb();
        if (cycle == 1 || cycle % std::max(1, cycles / 8) == 0 || cycle == cycles)
            std::printf("menus      cycle %4d  %7ld kB\n", cycle, driver.residentKb());
        std::fflush(stdout);
    }
    const long afterMenus = driver.residentKb();
    std::printf("growth: %d stop/play cycles %+ld kB; menus: first cycle %+ld kB, then %d cycles %+ld kB\n",
                cycles, afterStopPlay - start, menuStart - menusFirstShown, cycles - 1, afterMenus - menuStart);
    return 0;
}

// One disc, as the user would meet it: a picture that matches what the
// window is told, or a failure text; never nothing.
int play(Driver &driver, const QString &disc)
{
    driver.engine().open(disc);
    const auto told = [&] { return !driver.failures().isEmpty() && !driver.helperEnded() && !driver.hung(); };
    const auto pictured = [&] { return driver.state().picture; };
    driver.waitForUnlessSlow([&] { return told() || pictured(); }, kOutcomeLimitMs);

    const auto firstLine = [](const QString &text) { return text.section(QLatin1Char('\n'), 0, 0); };
    if (driver.helperEnded()) {
        std::printf("helper-ended\n");
        return 0; // the window reports this itself
    }
    if (driver.hung()) {
        std::printf("helper-not-answering\n");
        return 0; // the window ends it and says so
    }
    // Told that the disc failed: the disc is stopped, so whatever it showed
    // goes, or the picture would go on while the window believes nothing plays.
    const auto pictureGone = [&] {
        const Shown shown = driver.shown();
        return shown == Shown::Black || shown == Shown::Nothing;
    };
    if (told() && !driver.ended() && !driver.waitForUnlessSlow(pictureGone, kStepLimitMs) && !driver.hung()) {
        std::printf("mismatch: told of a failure while the picture still shows %s\n", name(driver.shown()));
        return 1;
    }
    if (told()) {
        // Once is enough: the same news twice is two boxes for the user.
        driver.waitFor([&] { return driver.failures().size() > 1; }, 2000);
        if (driver.failures().size() > 1) {
            std::printf("told twice: %s / %s\n", qPrintable(firstLine(driver.failures().at(0))),
                        qPrintable(firstLine(driver.failures().at(1))));
            return 1;
        }
        std::printf("failed: %s\n", qPrintable(firstLine(driver.failures().first())));
        return 0;
    }
    if (!pictured()) {
        std::printf("silent: no picture and no failure after %d s\n", kOutcomeLimitMs / 1000);
        return 1;
    }
    // A picture: give it a moment to show, then it must be one the window
    // knows about, or have been told about.
    driver.waitForUnlessSlow([&] { return told() || driver.shown() != Shown::Black; }, kStepLimitMs);
    const Shown shown = driver.shown();
    if (driver.hung()) {
        std::printf("helper-not-answering\n");
        return 0;
    }
    if (told()) {
        if (!driver.ended() && !driver.waitForUnlessSlow(pictureGone, kStepLimitMs) && !driver.hung()) {
            std::printf("mismatch: told of a failure while the picture still shows %s\n", name(driver.shown()));
            return 1;
        }
        std::printf("failed after a picture: %s\n", qPrintable(firstLine(driver.failures().first())));
        return 0;
    }
    if (!driver.state().hasDisc()) {
        std::printf("mismatch: the picture shows %s while the engine reports no disc playing\n", name(shown));
        return 1;
    }
    if (shown == Shown::Black) {
        std::printf("black: a video output that stays black for %d s (up to %d s while the helper gets on)\n",
                    kStepLimitMs / 1000, kSlowLimitMs / 1000);
        return 1;
    }
    // While it plays on, what it shows and what the engine reports agree: a
    // picture that stays after the engine said the disc stopped is a disc the
    // window takes for stopped while the user still sees it.
    QElapsedTimer watch;
    watch.start();
    const bool disagrees = driver.waitFor(
        [&] {
            const Shown now = driver.shown();
            return !driver.state().hasDisc() && driver.failures().isEmpty() && now != Shown::Black
                   && now != Shown::Nothing && watch.elapsed() > 500;
        },
        kWatchMs);
    if (disagrees) {
        std::printf("mismatch: the engine reports the disc stopped while the picture shows %s\n",
                    name(driver.shown()));
        return 1;
    }
    if (!driver.failures().isEmpty() && !driver.ended() && !driver.waitForUnlessSlow(pictureGone, kStepLimitMs)
        && !driver.hung()) {
        std::printf("mismatch: told the disc ended while the picture still shows %s\n", name(driver.shown()));
        return 1;
    }
    if (driver.ended() || driver.hung() || !driver.failures().isEmpty()) {
        std::printf("ended while playing: %s\n",
                    driver.failures().isEmpty() ? "helper ended" : qPrintable(firstLine(driver.failures().first())));
        return 0;
    }
    // The disc plays; stopping it and ending the helper must work too.
    driver.engine().stop();
    const bool stopped = driver.waitForUnlessSlow(
        [&] { return driver.state().phase == EngineState::Phase::Stopped; }, kStepLimitMs);
    if (!stopped && driver.hung()) {
        std::printf("helper-not-answering after stop\n");
        return 0;
    }
    if (stopped && !driver.waitForUnlessSlow(pictureGone, kStepLimitMs) && !driver.hung()) {
        std::printf("mismatch: stopped while the picture still shows %s\n", name(driver.shown()));
        return 1;
    }
    const int exitCode = driver.finish();
    if (!stopped || exitCode != 0) {
        std::printf("bad-end: %s, helper exit %d\n", stopped ? "stopped" : "not stopped", exitCode);
        return 1;
    }
    if (!driver.failures().isEmpty()) {
        std::printf("failed while playing: %s\n", qPrintable(firstLine(driver.failures().first())));
        return 0;
    }
    std::printf("picture: %s, title %d\n", name(shown), driver.state().title);
    return 0;
}

int loseWindow(Driver &driver, const QString &disc)
{
    driver.engine().open(disc);
    if (!driver.waitFor([&] { return playing(driver.state()) && driver.shown() == Shown::TitleMenu; }, kStepLimitMs)) {
        std::printf("the disc does not play\n");
        return 1;
    }
    driver.destroyWindow();
    // Pings keep going: the helper must answer them for a while.
    QElapsedTimer clock;
    clock.start();
    driver.waitFor([&] { return clock.elapsed() > 3000; }, 5000);
    if (driver.ended() || driver.hung()) {
        std::printf("the helper %s once its window had gone\n", driver.ended() ? "ended" : "stopped answering");
        return 1;
    }
    driver.engine().stop();
    const bool stopped =
        driver.waitFor([&] { return driver.state().phase == EngineState::Phase::Stopped; }, kStepLimitMs);
    const int exitCode = driver.finish();
    std::printf("window lost: helper %s, ended with %d\n", stopped ? "stopped" : "did not stop", exitCode);
    return stopped && exitCode == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    XInitThreads();
    XSetErrorHandler(&ignoreXError);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool memoryMode = arguments.size() == 5 && arguments[1] == QLatin1String("memory");
    const bool playMode = arguments.size() == 4 && arguments[1] == QLatin1String("play");
    const bool loseWindowMode = arguments.size() == 4 && arguments[1] == QLatin1String("lose-window");
    if (!memoryMode && !playMode && !loseWindowMode) {
        std::fprintf(stderr, "usage: engine-driver memory HELPER DISC CYCLES | play HELPER DISC | "
                             "lose-window HELPER DISC\n");
        return 2;
    }
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "engine-driver: no X display\n");
        return 2;
    }
    Driver driver(arguments[2], display.get());
    if (memoryMode)
        return memory(driver, arguments[3], arguments[4].toInt());
    return playMode ? play(driver, arguments[3]) : loseWindow(driver, arguments[3]);
}
