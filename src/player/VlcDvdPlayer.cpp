#include "player/VlcDvdPlayer.h"

#include "player/FullScreenWindow.h"
#include "player/PicturePanel.h"
#include "player/VideoSurface.h"
#include "protocol/TimeCode.h"
#include "session/CommandText.h"
#include "session/DiscSession.h"
#include "x11/X11FocusByMapping.h"
#include "x11/X11InputWatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>

VlcDvdPlayer::VlcDvdPlayer(DiscSession &session, QWidget *parent) : DvdPlayer(parent), m_session(session)
{
    // A native window of its own for libVLC's picture, made with the picture's
    // own window after the window's first frame (ensureSurface), without
    // making the window's other widgets native.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_OpaquePaintEvent);

    connect(&m_session, &DiscSession::stateChanged, this, &VlcDvdPlayer::onSessionState);
    connect(&m_session, &DiscSession::timeReported, this, [this](qint32 timeCode) {
        emit DVDNotify(static_cast<qint32>(DvdEventCode::CurrentHmsfTime), QVariant(timeCode), QVariant());
    });
    connect(&m_session, &DiscSession::failed, this, &DvdPlayer::CommandFailed);
    m_panel = new PicturePanel(m_session, this);
    connect(m_panel, &PicturePanel::told, this, &DvdPlayer::PanelTold);

    m_doubleClickInMenu = new QTimer(this);
    m_doubleClickInMenu->setSingleShot(true);
    connect(m_doubleClickInMenu, &QTimer::timeout, this, [this] {
        if (!m_fullScreenMode)
            emit DblClick();
    });

    // Where the window manager never gives the window the keys, the
    // full-screen window goes all the same.
    m_keysBackTimeout = new QTimer(this);
    m_keysBackTimeout->setSingleShot(true);
    m_keysBackTimeout->setInterval(2000);
    connect(m_keysBackTimeout, &QTimer::timeout, this, &VlcDvdPlayer::endKeysHandBack);
}

VlcDvdPlayer::~VlcDvdPlayer()
{
    // Nothing the disc still says reaches this widget, or the window around
    // it, while they go.
    disconnect(&m_session, nullptr, this, nullptr);
    // The watcher is the process's; it may outlive the picture.
    if (m_buttons)
        disconnect(m_buttons.get(), nullptr, this, nullptr);
    m_buttons.reset();
    m_surface.reset();
}

QRect VlcDvdPlayer::pictureArea(QSize area, bool wide)
{
    // The largest rectangle of the picture's shape, in the middle of the area.
    const int across = wide ? 16 : 4;
    const int down = wide ? 9 : 3;
    QSize picture(area.width(), area.width() * down / across);
    if (picture.height() > area.height())
        picture = QSize(area.height() * across / down, area.height());
    return QRect(QPoint((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2), picture);
}

QRect VlcDvdPlayer::surfaceGeometry(const QWidget *holder) const
{
    return pictureArea(holder->size() * holder->devicePixelRatio(), m_wide);
}

void VlcDvdPlayer::ensureSurface()
{
    if (m_surface || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    setAttribute(Qt::WA_NativeWindow);
    m_surface = VideoSurface::create(static_cast<unsigned long>(winId()), surfaceGeometry(this));
    if (QWindow *handle = windowHandle())
        handle->installEventFilter(this);
    if (!m_surface)
        return;
    // libVLC takes the clicks on the picture; the X server tells them here
    // too, for the focus and for a double click in full screen.
    m_buttons = X11InputWatcher::shared();
    if (m_buttons)
        connect(m_buttons.get(), &X11InputWatcher::pressed, this, &VlcDvdPlayer::onPointerPressed);
    m_session.setVideoWindow(static_cast<quint32>(m_surface->window()));
    m_panel->moveTo(*this, pictureArea(size(), m_wide), false);
}

unsigned long VlcDvdPlayer::videoWindow() const
{
    return m_surface ? m_surface->window() : 0;
}

QWidget *VlcDvdPlayer::fullScreenWindow() const
{
    return m_fullScreen.get();
}

void VlcDvdPlayer::onPointerPressed(int button)
{
    constexpr int kLeftButton = 1;
    constexpr int kWheelAway = 4;
    constexpr int kWheelTowards = 5;
    if (!m_buttons || (button != kLeftButton && button != kWheelAway && button != kWheelTowards))
        return;
    const auto pointer = m_buttons->pointer();
    if (!pointer)
        return;
    const QPoint position = pointer->position;

    // The wheel turns the volume over the picture, in the window or in full
    // screen, also while another program's window has the keyboard.
    if (button != kLeftButton) {
        if (pointerOnPicture(position))
            emit WheelTurned(button == kWheelAway ? 1 : -1);
        return;
    }

    // In full screen a double click anywhere on its window, the picture or
    // the black beside it, asks to leave: counted here only, from the X
    // server's presses, which the picture's own window does not pass on.
    if (m_fullScreenMode && m_fullScreen && m_fullScreen->isActiveWindow()
        && m_fullScreen->geometry().contains(position)) {
        const bool doubleClick = isDoubleClick(position);
        m_lastLeftPress.start();
        m_lastLeftPressPosition = position;
        if (doubleClick) {
            m_lastLeftPress.invalidate();
            emit LeaveFullScreenAsked();
        }
        return;
    }
    if (m_fullScreenMode || !pointerOnPicture(position))
        return;
    // A click on the picture gives it the focus, for the keys.
    if (window()->isActiveWindow() && isVisible())
        setFocus(Qt::MouseFocusReason);
    onPressInWindow(position);
}

bool VlcDvdPlayer::isDoubleClick(QPoint position) const
{
    return m_lastLeftPress.isValid() && m_lastLeftPress.elapsed() <= QApplication::doubleClickInterval()
           && (position - m_lastLeftPressPosition).manhattanLength() <= QApplication::startDragDistance();
}

void VlcDvdPlayer::onPressInWindow(QPoint position)
{
    const bool doubleClick = isDoubleClick(position);
    m_lastLeftPressPosition = position;
    if (!doubleClick) {
        m_lastLeftPress.start();
        m_pressInMenu = m_session.state().inMenu();
        m_discMovedSincePress = false;
        m_doubleClickInMenu->stop();
        return;
    }
    m_lastLeftPress.invalidate();
    // In a title, at once. In a disc's menu libVLC has taken the first click:
    // on a button the disc jumps, which tells itself by a new state, at once
    // from an image and later from a slow drive. Full screen only when none
    // came, within a double click's time.
    if (!m_pressInMenu && !m_session.state().inMenu())
        emit DblClick();
    else if (!m_discMovedSincePress)
        m_doubleClickInMenu->start(QApplication::doubleClickInterval());
}

bool VlcDvdPlayer::pointerOnPicture(QPoint position) const
{
    const QWidget *holder = m_fullScreenMode && m_fullScreen ? static_cast<const QWidget *>(m_fullScreen.get()) : this;
    if (!holder->isVisible() || !QRect(holder->mapToGlobal(QPoint(0, 0)), holder->size()).contains(position))
        return false;
    const WId topLevel = holder->window()->internalWinId();
    return topLevel != 0 && m_buttons && m_buttons->pointerOver(static_cast<unsigned long>(topLevel));
}

void VlcDvdPlayer::showEvent(QShowEvent *event)
{
    DvdPlayer::showEvent(event);
    // Shown again after its X window was destroyed: the picture comes back in.
    if (m_surface && m_surface->parked() && !m_fullScreenMode)
        m_surface->reparent(static_cast<unsigned long>(winId()), surfaceGeometry(this));
    if (QWindow *handle = windowHandle())
        handle->installEventFilter(this);
}

bool VlcDvdPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // The X window that holds the picture is about to go (the window closes,
    // the program ends): the picture's own window leaves it first.
    if (event->type() == QEvent::PlatformSurface && m_surface) {
        const QWindow *holder = m_fullScreenMode && m_fullScreen ? m_fullScreen->windowHandle() : windowHandle();
        const auto change = static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType();
        if (watched == holder && change == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            m_surface->park();
        // Made again (Qt remakes native windows now and then): back in it.
        else if (watched == holder && change == QPlatformSurfaceEvent::SurfaceCreated && m_surface->parked()
                 && !m_fullScreenMode)
            m_surface->reparent(static_cast<unsigned long>(winId()), surfaceGeometry(this));
    }
    return DvdPlayer::eventFilter(watched, event);
}

void VlcDvdPlayer::resizeEvent(QResizeEvent *event)
{
    DvdPlayer::resizeEvent(event);
    if (m_surface && !m_fullScreenMode)
        m_surface->setGeometry(surfaceGeometry(this));
    placePanel();
}

void VlcDvdPlayer::paintEvent(QPaintEvent * /*event*/)
{
    QPainter(this).fillRect(rect(), Qt::black);
    // The window is on the screen: now the picture's own X window and the
    // engine, which the window's first frame did not need.
    if (!m_surface && !m_prepared) {
        m_prepared = true;
        QTimer::singleShot(0, this, [this] {
            ensureSurface();
            m_session.prepare();
        });
    }
}

void VlcDvdPlayer::keyPressEvent(QKeyEvent *event)
{
    if (!navigateWithKey(event->key()) && !jumpWithKey(event->key(), event->isAutoRepeat()))
        DvdPlayer::keyPressEvent(event);
}

bool VlcDvdPlayer::navigateWithKey(int key)
{
    using Navigation = MenuNavigation;
    Navigation direction{};
    switch (key) {
    case Qt::Key_Up:
        direction = Navigation::Up;
        break;
    case Qt::Key_Down:
        direction = Navigation::Down;
        break;
    case Qt::Key_Left:
        direction = Navigation::Left;
        break;
    case Qt::Key_Right:
        direction = Navigation::Right;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        direction = Navigation::Activate;
        break;
    default:
        return false;
    }
    return m_session.navigate(direction);
}

void VlcDvdPlayer::JumpBy(qint64 deltaMs)
{
    noteCommand();
    m_session.jumpBy(deltaMs);
}

bool VlcDvdPlayer::InTitle() const
{
    return m_session.state().inTitle();
}

void VlcDvdPlayer::Play()
{
    noteCommand();
    ensureSurface();
    m_session.play();
}

void VlcDvdPlayer::Pause()
{
    showPanel();
    m_session.pause();
}

void VlcDvdPlayer::Stop()
{
    noteCommand();
    m_session.stop();
}

void VlcDvdPlayer::Eject()
{
    noteCommand();
    m_session.eject();
}

void VlcDvdPlayer::PlayBackwards(double speed, bool /*flag*/)
{
    showPanel();
    m_session.playBackwards(speed);
}

void VlcDvdPlayer::PlayForwards(double speed, bool /*flag*/)
{
    showPanel();
    m_session.playForwards(speed);
}

void VlcDvdPlayer::ShowMenu(qint32 menuId)
{
    noteCommand();
    m_session.showMenu(menuId);
}

bool VlcDvdPlayer::FullScreenMode() const
{
    return m_fullScreenMode;
}

void VlcDvdPlayer::setFullScreenMode(bool fullScreen)
{
    if (fullScreen == m_fullScreenMode)
        return;
    if (fullScreen)
        enterFullScreen();
    else
        leaveFullScreen();
}

void VlcDvdPlayer::enterFullScreen()
{
    ensureSurface();
    if (!m_surface)
        throw DvdError(CommandText::fullScreenUnavailable());
    if (!m_fullScreen) {
        m_fullScreen = std::make_unique<FullScreenWindow>();
        // Named as the window whose picture it shows, for the window manager
        // and screen readers.
        m_fullScreen->setWindowTitle(window()->windowTitle());
        m_fullScreen->setWindowIcon(window()->windowIcon());
        // The viewer's way out is the window's full-screen command, which
        // keeps its check mark; the window manager's is the picture's own.
        connect(m_fullScreen.get(), &FullScreenWindow::leaveRequested, this, &DvdPlayer::LeaveFullScreenAsked);
        connect(m_fullScreen.get(), &FullScreenWindow::closeRequested, this, &VlcDvdPlayer::leaveFullScreen);
        connect(m_fullScreen.get(), &FullScreenWindow::keyForDisc, this,
                [this](int key, bool repeated) { navigateWithKey(key) || jumpWithKey(key, repeated); });
        connect(m_fullScreen.get(), &FullScreenWindow::resized, this, [this](QSize pixels) {
            if (m_fullScreenMode && m_surface)
                m_surface->setGeometry(pictureArea(pixels, m_wide));
            placePanel();
        });
        connect(m_fullScreen.get(), &FullScreenWindow::pointerMoved, this, [this] {
            if (m_fullScreenMode)
                m_panel->onPointerMoved();
        });
    }
    m_fullScreenMode = true;
    if (m_keysBackTimeout->isActive()) {
        // Back before the window had the keys: the full-screen window shows
        // still, and is mapped afresh to have them again.
        disconnect(m_keysBack);
        m_keysBackTimeout->stop();
        m_fullScreen->hide();
    }
    m_fullScreen->showOn(window()->screen());
    m_surface->reparent(static_cast<unsigned long>(m_fullScreen->winId()), surfaceGeometry(m_fullScreen.get()));
    if (QWindow *handle = m_fullScreen->windowHandle())
        handle->installEventFilter(this);
    m_panel->moveTo(*m_fullScreen, pictureArea(m_fullScreen->size(), m_wide), true);
    m_panel->showForAMoment();
}

void VlcDvdPlayer::placePanel()
{
    const QWidget *holder = m_fullScreenMode && m_fullScreen ? static_cast<const QWidget *>(m_fullScreen.get()) : this;
    m_panel->placeIn(pictureArea(holder->size(), m_wide));
}

void VlcDvdPlayer::noteCommand()
{
    if (m_fullScreenMode)
        m_panel->showForAMoment();
}

void VlcDvdPlayer::showPanel()
{
    m_panel->showForAMoment();
}

void VlcDvdPlayer::leaveFullScreen()
{
    if (!m_fullScreenMode)
        return;
    m_fullScreenMode = false;
    m_panel->dismiss();
    // While the program ends the picture's own X window may be gone already;
    // asking for it then would make a new one.
    if (m_surface && internalWinId() != 0) {
        m_surface->reparent(static_cast<unsigned long>(winId()), surfaceGeometry(this));
        m_panel->moveTo(*this, pictureArea(size(), m_wide), false);
    } else if (m_surface) {
        m_surface->park();
    }
    if (m_fullScreen && m_fullScreen->isVisible() && window()->isVisible()
        && X11FocusByMapping::windowManagerNeedsIt()) {
        handKeysBackToWindow();
        return;
    }
    if (m_fullScreen)
        m_fullScreen->hide();
    window()->activateWindow();
}

void VlcDvdPlayer::handKeysBackToWindow()
{
    // The window is mapped afresh under the full-screen window, which goes
    // once the window has the keys: without it they would be nobody's until
    // weston's animation of the full-screen window's closing had ended, and
    // every key typed until then lost.
    if (QWindow *handle = window()->windowHandle())
        X11FocusByMapping::remapInPlace(*handle);
    disconnect(m_keysBack);
    m_keysBack = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (focus && focus == window()->windowHandle())
            endKeysHandBack();
    });
    m_keysBackTimeout->start();
}

void VlcDvdPlayer::endKeysHandBack()
{
    disconnect(m_keysBack);
    m_keysBackTimeout->stop();
    if (!m_fullScreenMode && m_fullScreen)
        m_fullScreen->hide();
}

void VlcDvdPlayer::PlayNextChapter()
{
    showPanel();
    m_session.nextChapter();
}

void VlcDvdPlayer::PlayPrevChapter()
{
    showPanel();
    m_session.previousChapter();
}

qint32 VlcDvdPlayer::CurrentChapter() const
{
    return m_session.currentChapter();
}

void VlcDvdPlayer::tellDomain(const EngineState &state)
{
    std::optional<DvdDomain> domain;
    if (state.inTitle())
        domain = DvdDomain::Title;
    else if (state.inMenu())
        domain = DvdDomain::Menu;
    else if (state.phase == EngineState::Phase::Stopped && m_domain)
        domain = DvdDomain::Stopped;
    if (!domain || domain == m_domain)
        return;
    m_domain = domain;
    emit DVDNotify(static_cast<qint32>(DvdEventCode::DomainChange), QVariant(static_cast<qint32>(*domain)), QVariant());
}

QString VlcDvdPlayer::DVDTimeCode2bstr(qint32 timeCode) const
{
    return TimeCode::toText(timeCode);
}

DvdPlayState VlcDvdPlayer::PlayState() const
{
    switch (m_session.state().phase) {
    case EngineState::Phase::Opening:
    case EngineState::Phase::Playing:
        return DvdPlayState::Running;
    case EngineState::Phase::Paused:
        return DvdPlayState::Paused;
    case EngineState::Phase::Idle:
    case EngineState::Phase::Stopped:
        break;
    }
    return DvdPlayState::Stopped;
}

int VlcDvdPlayer::Volume() const
{
    return m_session.state().volume;
}

void VlcDvdPlayer::setVolume(int volume)
{
    m_session.setVolume(volume);
}

void VlcDvdPlayer::ChangeVolume(int steps)
{
    m_session.changeVolume(steps);
}

void VlcDvdPlayer::NextStream(DiscSession::Stream stream)
{
    m_session.nextStream(stream);
}

bool VlcDvdPlayer::Mute() const
{
    return m_session.state().muted;
}

void VlcDvdPlayer::setMute(bool mute)
{
    m_session.setMuted(mute);
}

void VlcDvdPlayer::onSessionState()
{
    const EngineState &state = m_session.state();
    tellDomain(state);
    // The disc has answered a click: a double click of it chose a button.
    m_discMovedSincePress = true;
    m_doubleClickInMenu->stop();
    const bool reshaped = state.wide != m_wide;
    m_wide = state.wide;
    if (!m_surface)
        return;
    // libVLC's output shows its first pictures filling the whole window it
    // is given, whatever their shape: the window has the disc's shape.
    if (reshaped) {
        m_surface->setGeometry(surfaceGeometry(m_fullScreenMode && m_fullScreen ? static_cast<QWidget *>(m_fullScreen.get()) : this));
        placePanel();
    }
    // What the output drew last stays until something else is drawn.
    if (!state.hasDisc() && state.phase != EngineState::Phase::Opening)
        m_surface->clear();
}
