#pragma once

#include "FakeKernel.h"
#include "QtPrinters.h"
#include "RecordingMessageBoxes.h"

#include "client/EngineProcess.h"
#include "player/VlcDvdPlayer.h"
#include "session/DiscSession.h"
#include "window/FrmMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>


inline const QString kDiscs = QStringLiteral(LUMBREL_TEST_DISCS);
constexpr int kOpenTimeoutMs = 15000;
constexpr int kStepTimeoutMs = 8000;

// What the authored disc shows, told apart by the colour of the picture's
// lower edge, where neither menu has buttons.
enum class Picture { Unknown, Black, TitleMenu, RootMenu, Chapter1, Chapter2, Chapter3, Chapter4 };

inline const char *name(Picture picture)
{
    static const char *names[] = {"unknown", "black", "title menu", "root menu",
                                  "chapter 1", "chapter 2", "chapter 3", "chapter 4"};
    return names[static_cast<int>(picture)];
}

inline Picture classify(QColor colour)
{
    struct Known {
        Picture picture;
        QRgb rgb;
    };
    static const Known known[] = {
        {Picture::Black, 0x000000},    {Picture::TitleMenu, 0x1040a0}, {Picture::RootMenu, 0x108040},
        {Picture::Chapter1, 0x803030}, {Picture::Chapter2, 0x306030},  {Picture::Chapter3, 0x303080},
        {Picture::Chapter4, 0x807020},
    };
    Picture best = Picture::Unknown;
    int bestDistance = 40 * 40 * 3;
    for (const Known &candidate : known) {
        const QColor c(candidate.rgb);
        const int dr = c.red() - colour.red(), dg = c.green() - colour.green(), db = c.blue() - colour.blue();
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate.picture;
        }
    }
    return best;
}

// Lets the window's timer tick a few times: the poll has looked by then.
inline void waitForTicks(FrmMain &window, int ticks)
{
    auto *timer = window.findChild<QTimer *>(QStringLiteral("Timer1"));
    QSignalSpy spy(timer, &QTimer::timeout);
    while (spy.count() < ticks && spy.wait(1000)) {
    }
}

struct EngineFixture {
    RecordingMessageBoxes boxes;
    // By default a kernel that never has the window in front, so that the
    // right-click poll stays out of the way.
    std::unique_ptr<Kernel> kernel;
    // Put together as the program's main does: the helper process, the disc
    // session, the picture, the window.
    std::unique_ptr<EngineProcess> engine;
    std::unique_ptr<DiscSession> session;
    VlcDvdPlayer *player = nullptr;
    std::unique_ptr<FrmMain> window;
    std::optional<qint32> lastTime;
    int timeReports = 0;

    explicit EngineFixture(const QString &disc = kDiscs + "/folder", std::unique_ptr<Kernel> systemQueries = {},
                           const QStringList &engineArguments = {},
                           const QString &engineProgram = QStringLiteral(LUMBREL_ENGINE_PROGRAM))
        : kernel(systemQueries ? std::move(systemQueries) : std::make_unique<FakeKernel>()),
          engine(std::make_unique<EngineProcess>(engineProgram,
                                                 QStringList{QStringLiteral("--aout=adummy")} + engineArguments)),
          session(std::make_unique<DiscSession>(*engine, disc))
    {
        auto real = std::make_unique<VlcDvdPlayer>(*session);
        player = real.get();
        window = std::make_unique<FrmMain>(std::move(real), *session, boxes, *kernel);
        window->resize(480, 420);
        window->show();
        QObject::connect(player, &DvdPlayer::DVDNotify, [this](qint32 code, const QVariant &param1, const QVariant &) {
            if (code == 282) {
                lastTime = param1.toInt();
                ++timeReports;
            }
        });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    ~EngineFixture() { endProgram(); }

    // As the program's main ends once its event loop has returned: the helper
    // first, then the window it draws into.
    void endProgram()
    {
        if (engine)
            engine->shutDown();
        window.reset();
        session.reset();
        engine.reset();
    }

    [[nodiscard]] const EngineState &state() const { return session->state(); }

    // The colour of the picture at a point given in fractions of its width and height.
    [[nodiscard]] std::optional<QColor> colourAt(double x, double y) const
    {
        if (!player->videoWindow())
            return std::nullopt;
        // The picture's own window has the disc's shape, in the middle of the widget.
        const QSize size =
            VlcDvdPlayer::pictureArea(player->size() * player->devicePixelRatio(), session->state().wide).size();
        const QPoint sample(static_cast<int>(size.width() * x), static_cast<int>(size.height() * y));
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(player->videoWindow(), sample.x() - 2, sample.y() - 2, 5, 5)
                                 .toImage();
        if (image.isNull())
            return std::nullopt;
        return image.pixelColor(2, 2);
    }

    [[nodiscard]] Picture picture() const
    {
        const std::optional<QColor> colour = colourAt(0.5, 0.96);
        return colour ? classify(*colour) : Picture::Unknown;
    }

    [[nodiscard]] bool waitForPicture(Picture expected, int timeout = kStepTimeoutMs) const
    {
        const bool shown = QTest::qWaitFor([&] { return picture() == expected; }, timeout);
        if (!shown)
            ADD_FAILURE() << "expected " << name(expected) << ", picture shows " << name(picture());
        return shown;
    }

    [[nodiscard]] int seconds() const
    {
        if (!lastTime)
            return -1;
        const auto code = static_cast<quint32>(*lastTime);
        return static_cast<int>((code & 0xFF) * 3600 + ((code >> 8) & 0xFF) * 60 + ((code >> 16) & 0xFF));
    }

    [[nodiscard]] QString status() const { return window->findChild<QLabel *>(QStringLiteral("Label1"))->text(); }

    void click(int index) { window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_%1").arg(index))->click(); }

    // Plays the disc and goes from its title menu into the title.
    void playIntoTitle()
    {
        click(0);
        ASSERT_TRUE(waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
        player->setFocus();
        QTest::keyClick(player, Qt::Key_Return);
        ASSERT_TRUE(waitForPicture(Picture::Chapter1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return timeReports > 0; }, kStepTimeoutMs));
    }
};

