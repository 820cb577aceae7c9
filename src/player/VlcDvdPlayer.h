#pragma once

#include "player/DvdPlayer.h"
#include "engine/EngineState.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QStringList>

#include <memory>

class EngineHost;
class FullScreenWindow;
class VideoSurface;
class X11InputWatcher;

// The DVD component over libVLC: the picture, the commands and the events of
// the disc. Commands are checked here against what the engine last reported
// and then handed to the engine's thread; they never wait on the disc.
class VlcDvdPlayer final : public DvdPlayer
{
    Q_OBJECT

public:
    struct Settings {
        // libVLC options beyond the engine's own (tests choose dummy audio, for one).
        QStringList engineArguments;
        // The drive, image or folder to play; empty: find the disc.
        QString discPath;
        // The engine's helper program; empty: the engine runs on a thread here.
        QString engineProgram;
    };

    explicit VlcDvdPlayer(Settings settings, QWidget *parent = nullptr);
    ~VlcDvdPlayer() override;

    void Play() override;
    void Pause() override;
    void Stop() override;
    void PlayBackwards(double speed, bool flag) override;
    void PlayForwards(double speed, bool flag) override;
    void ShowMenu(qint32 menuId) override;
    [[nodiscard]] bool FullScreenMode() const override;
    void setFullScreenMode(bool fullScreen) override;
    void PlayNextChapter() override;
    void PlayPrevChapter() override;
    [[nodiscard]] qint32 CurrentChapter() const override;
    [[nodiscard]] QString DVDTimeCode2bstr(qint32 timeCode) const override;
    bool navigateWithKey(int key) override;

    [[nodiscard]] const EngineState &engineState() const { return m_state; }
    // The X window the picture is drawn into, 0 before the first showing.
    [[nodiscard]] unsigned long videoWindow() const;
    [[nodiscard]] QWidget *fullScreenWindow() const;

    // Where the picture's window lies in an area: the largest 16:9 or 4:3
    // rectangle, centred.
    [[nodiscard]] static QRect pictureArea(QSize area, bool wide);

signals:
    void engineStateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureSurface();
    // The picture's window in its holder (this, or the full-screen window).
    [[nodiscard]] QRect surfaceGeometry(const QWidget *holder) const;
    void requireDisc() const;
    void enterFullScreen();
    void leaveFullScreen();
    void onPointerPressed(int button);
    void onEngineState(const EngineState &state);
    void onTimeReported(qint32 timeCode, int title, int chapter);

    QString m_discPath;
    std::unique_ptr<EngineHost> m_engine;
    std::unique_ptr<VideoSurface> m_surface;
    std::unique_ptr<FullScreenWindow> m_fullScreen;
    std::shared_ptr<X11InputWatcher> m_buttons;
    QElapsedTimer m_lastLeftPress;
    QPoint m_lastLeftPressPosition;
    EngineState m_state;
    bool m_fullScreenMode = false;
    bool m_prepared = false;
};
