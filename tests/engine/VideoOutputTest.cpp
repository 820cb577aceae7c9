#include "EngineFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// Sets an environment variable for the fixtures made while it lives: the
// helper is started with the window's environment.
struct ScopedEnvironment {
    QByteArray name;
    explicit ScopedEnvironment(const char *variable, const char *value) : name(variable)
    {
        if (value)
            qputenv(variable, value);
        else
            qunsetenv(variable);
    }
    ~ScopedEnvironment() { qunsetenv(name.constData()); }
};

// The libVLC modules the engine helper (this process's child) has loaded.
QStringList helperModules()
{
    QStringList modules;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().simplified().split(' ')) {
            QFile name(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child)));
            if (child.isEmpty() || !name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "lumbrel-engine")
                continue;
            QFile maps(QStringLiteral("/proc/%1/maps").arg(QString::fromLatin1(child)));
            if (maps.open(QIODevice::ReadOnly))
                for (const QByteArray &line : maps.readAll().split('\n'))
                    if (line.contains("/vlc/plugins/"))
                        modules << QString::fromLatin1(line.mid(line.lastIndexOf('/') + 1));
        }
    }
    modules.removeDuplicates();
    return modules;
}

TEST(VideoOutput, ASoftwareDisplayGetsTheX11OutputAndTheSettingSwitchesIt)
{
    struct Row {
        const char *setting;
        QStringList modules;
    };
    const QStringList x11 = {QStringLiteral("xcb_x11"), QStringLiteral("xcb_xv")};
    const Row rows[] = {{nullptr, x11}, {"x11", x11}, {"gl", {QStringLiteral("gl")}}};
    for (const Row &row : rows) {
        const ScopedEnvironment setting("LUMBREL_VIDEO_OUTPUT", row.setting);
        EngineFixture fixture;
        fixture.click(0);
        ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs)) << row.setting;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.state().videoOutput.isEmpty(); },
                                    kStepTimeoutMs));
        EXPECT_TRUE(row.modules.contains(fixture.state().videoOutput))
            << (row.setting ? row.setting : "(unset)") << ": " << fixture.state().videoOutput.toStdString();
        // The X11 outputs show pictures decoded in main memory: no hardware
        // decoder is tried, and none stays loaded.
        if (row.modules == x11) {
            const QStringList loaded = helperModules();
            ASSERT_TRUE(loaded.contains(QStringLiteral("libavcodec_plugin.so"))) << loaded.join(' ').toStdString();
            for (const char *decoder : {"libvaapi_plugin.so", "libvdpau_avcodec_plugin.so"})
                EXPECT_FALSE(loaded.contains(QString::fromLatin1(decoder)))
                    << (row.setting ? row.setting : "(unset)") << ": " << decoder;
        }
    }
}

// The extent of the picture along the middle row and column of an image:
// the first and last pixels that are not black.
QRect paintedRect(const QImage &image)
{
    const auto lit = [&](int x, int y) { return qGray(image.pixel(x, y)) > 24; };
    int left = -1, right = -1, top = -1, bottom = -1;
    const int middleY = image.height() / 2, middleX = image.width() / 2;
    for (int x = 0; x < image.width(); ++x)
        if (lit(x, middleY)) {
            if (left < 0)
                left = x;
            right = x;
        }
    for (int y = 0; y < image.height(); ++y)
        if (lit(middleX, y)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    if (left < 0 || top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

TEST(VideoOutput, FullScreenPictureKeepsTheDiscsShapeWithTheX11Output)
{
    const ScopedEnvironment setting("LUMBREL_VIDEO_OUTPUT", "x11");
    EngineFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    fixture.player->setFullScreenMode(true);
    QWidget *fullScreen = fixture.player->fullScreenWindow();
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fullScreen));
    const QSize screen = fullScreen->screen()->size();
    // The 4:3 title menu, as high as the screen and centred across it.
    const int width = screen.height() * 4 / 3;
    const QRect expected((screen.width() - width) / 2, 0, width, screen.height());
    QRect painted;
    const bool shaped = QTest::qWaitFor([&] {
        painted = paintedRect(fullScreen->screen()->grabWindow(fullScreen->winId()).toImage());
        return std::abs(painted.left() - expected.left()) <= 4 && std::abs(painted.right() - expected.right()) <= 4
               && std::abs(painted.height() - expected.height()) <= 4;
    }, kStepTimeoutMs);
    EXPECT_TRUE(shaped) << "painted " << painted.x() << "," << painted.y() << " " << painted.width() << " x "
                        << painted.height() << " on a " << screen.width() << " x " << screen.height() << " screen";
    EXPECT_EQ(fixture.state().videoOutput.left(4), QStringLiteral("xcb_"));
}

} // namespace
