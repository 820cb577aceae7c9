#pragma once

#include "player/DvdPlayer.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>

#include <memory>
#include <optional>

class DiscSession;
class PicturePanel;
struct EngineState;
class FullScreenWindow;
class VideoSurface;
class X11InputWatcher;

// The DVD component as a widget: the picture's own X window that the engine
// draws into, full screen, the pointer and the keys. The commands and the
// disc's events go through the session, which decides what a command may do;
// they never wait on the disc.
class VlcDvdPlayer final : public DvdPlayer
{
    Q_OBJECT

public:
    explicit VlcDvdPlayer(DiscSession &session, QWidget *parent = nullptr);
    ~VlcDvdPlayer() override;

    void Play() override;
    void Pause() override;
    void Stop() override;
    void Eject() override;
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
    void JumpBy(qint64 deltaMs) override;
    [[nodiscard]] bool InTitle() const override;
    [[nodiscard]] DvdPlayState PlayState() const override;
    [[nodiscard]] int Volume() const override;
    void setVolume(int volume) override;
    void ChangeVolume(int steps) override;
    [[nodiscard]] bool Mute() const override;
    void setMute(bool mute) override;
    void NextStream(DiscSession::Stream stream) override;

    [[nodiscard]] DiscSession &session() const { return m_session; }
    // The X window the picture is drawn into, 0 before the first showing.
    [[nodiscard]] unsigned long videoWindow() const;
    [[nodiscard]] QWidget *fullScreenWindow() const;
    // What shows over the picture for a moment, in the window and in full screen.
    [[nodiscard]] PicturePanel &panel() const { return *m_panel; }

    // Where the picture's window lies in an area: the largest 16:9 or 4:3
    // rectangle, centred.
    [[nodiscard]] static QRect pictureArea(QSize area, bool wide);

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
    void enterFullScreen();
    void leaveFullScreen();
    // Under weston: maps the window afresh, which is how its window manager
    // gives it the keys, and ends the full-screen window once it has them.
    void handKeysBackToWindow();
    void endKeysHandBack();
    void onPointerPressed(int button);
    // A left press on the picture in the window: a double click of two asks
    // for full screen, unless the first chose a button of a disc menu.
    void onPressInWindow(QPoint position);
    // Whether a left press at position makes a double click with the last.
    [[nodiscard]] bool isDoubleClick(QPoint position) const;
    // Whether the pointer is on the picture: in its holder, with no other
    // window over it.
    [[nodiscard]] bool pointerOnPicture(QPoint position) const;
    void onSessionState();
    // Tells the disc's move into a menu, a title or the stop, once each time.
    void tellDomain(const EngineState &state);
    // A command has been given: in full screen the panel tells where the disc is.
    void noteCommand();
    // A command the panel tells of in the window as well.
    void showPanel();
    void placePanel();

    DiscSession &m_session;
    std::unique_ptr<VideoSurface> m_surface;
    std::unique_ptr<FullScreenWindow> m_fullScreen;
    PicturePanel *m_panel = nullptr; // a child of the picture's holder
    std::shared_ptr<X11InputWatcher> m_buttons;
    QElapsedTimer m_lastLeftPress;
    QPoint m_lastLeftPressPosition;
    // Of the first press of a double click in the window: whether a disc
    // menu showed, and whether the disc has moved since (a button chosen).
    bool m_pressInMenu = false;
    bool m_discMovedSincePress = false;
    // A double click in a menu waits a moment for the disc to answer the click.
    QTimer *m_doubleClickInMenu = nullptr;
    bool m_wide = false; // the shape the picture's window has
    bool m_fullScreenMode = false;
    // While the window waits for the keys after full screen (handKeysBackToWindow).
    QMetaObject::Connection m_keysBack;
    QTimer *m_keysBackTimeout = nullptr;
    bool m_prepared = false;
    std::optional<DvdDomain> m_domain; // as last told
};
