#include "player/VlcDvdPlayer.h"

#include "player/EngineProcess.h"
#include "player/EngineThread.h"
#include "engine/FailureText.h"
#include "player/FullScreenWindow.h"
#include "engine/TimeCode.h"
#include "player/VideoSurface.h"
#include "x11/X11InputWatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

using Phase = EngineState::Phase;

bool isValidSpeed(double speed)
{
    return std::isfinite(speed) && speed > 0.0 && speed <= 64.0;
}

} // namespace

VlcDvdPlayer::VlcDvdPlayer(Settings settings, QWidget *parent)
    : DvdPlayer(parent), m_discPath(std::move(settings.discPath))
{
    // A native window of its own, for libVLC's picture, without making the
    // window's other widgets native.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_OpaquePaintEvent);

    qRegisterMetaType<EngineState>();
    if (!settings.engineProgram.isEmpty())
        m_engine = std::make_unique<EngineProcess>(settings.engineProgram, settings.engineArguments);
    else
        m_engine = std::make_unique<EngineThread>(settings.engineArguments);
    connect(m_engine.get(), &EngineHost::stateChanged, this, &VlcDvdPlayer::onEngineState);
    connect(m_engine.get(), &EngineHost::timeReported, this, &VlcDvdPlayer::onTimeReported);
    connect(m_engine.get(), &EngineHost::failed, this, &DvdPlayer::CommandFailed);
}

VlcDvdPlayer::~VlcDvdPlayer()
{
    // Nothing the engine still says reaches this widget, or the window around
    // it, while they go.
    disconnect(m_engine.get(), nullptr, this, nullptr);
    // The engine stops drawing before its window goes.
    m_engine.reset();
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
    return pictureArea(holder->size() * holder->devicePixelRatio(), m_state.wide);
}

void VlcDvdPlayer::ensureSurface()
{
    if (m_surface || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_surface = VideoSurface::create(static_cast<unsigned long>(winId()), surfaceGeometry(this));
    if (!m_surface)
        return;
    // libVLC takes the clicks on the picture; the X server tells them here
    // too, for the focus and for a double click in full screen.
    m_buttons = X11InputWatcher::shared();
    if (m_buttons)
        connect(m_buttons.get(), &X11InputWatcher::pressed, this, &VlcDvdPlayer::onPointerPressed);
    m_engine->setVideoWindow(static_cast<quint32>(m_surface->window()));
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
    if (button != kLeftButton || !m_buttons)
        return;
    const auto pointer = m_buttons->pointer();
    if (!pointer)
        return;
    const QPoint position = pointer->position;

    if (m_fullScreenMode && m_fullScreen && m_fullScreen->isActiveWindow()
        && m_fullScreen->geometry().contains(position)) {
        const bool doubleClick = m_lastLeftPress.isValid()
                                 && m_lastLeftPress.elapsed() <= QApplication::doubleClickInterval()
                                 && (position - m_lastLeftPressPosition).manhattanLength()
                                        <= QApplication::startDragDistance();
        m_lastLeftPress.start();
        m_lastLeftPressPosition = position;
        if (doubleClick) {
            m_lastLeftPress.invalidate();
            leaveFullScreen();
        }
        return;
    }
    // A click on the picture gives it the focus, for the keys.
    if (!m_fullScreenMode && window()->isActiveWindow() && isVisible()
        && QRect(mapToGlobal(QPoint(0, 0)), size()).contains(position))
        setFocus(Qt::MouseFocusReason);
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
            m_engine->prepare();
        });
    }
}

void VlcDvdPlayer::keyPressEvent(QKeyEvent *event)
{
    if (!navigateWithKey(event->key()))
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
    if (!m_state.inMenu())
        return false;
    m_engine->navigate(direction);
    return true;
}

void VlcDvdPlayer::requireDisc() const
{
    if (!m_state.hasDisc())
        throw DvdError(FailureText::notPlaying());
}

void VlcDvdPlayer::Play()
{
    ensureSurface();
    switch (m_state.phase) {
    case Phase::Idle:
    case Phase::Stopped:
        m_state.phase = Phase::Opening;
        m_engine->open(m_discPath);
        break;
    case Phase::Opening:
        break;
    case Phase::Playing:
    case Phase::Paused:
        m_engine->resume();
        break;
    }
}

void VlcDvdPlayer::Pause()
{
    if (m_state.phase == Phase::Paused)
        return;
    if (m_state.phase != Phase::Playing && m_state.phase != Phase::Opening)
        throw DvdError(FailureText::notPlaying());
    m_engine->pause();
}

void VlcDvdPlayer::Stop()
{
    if (m_state.phase == Phase::Idle || m_state.phase == Phase::Stopped)
        return;
    m_state.phase = Phase::Stopped;
    m_engine->stop();
}

void VlcDvdPlayer::PlayBackwards(double speed, bool /*flag*/)
{
    if (!isValidSpeed(speed))
        throw DvdError(FailureText::badSpeed());
    requireDisc();
    if (!m_state.inTitle())
        throw DvdError(FailureText::speedInMenu());
    m_engine->playBackwards(speed);
}

void VlcDvdPlayer::PlayForwards(double speed, bool /*flag*/)
{
    if (!isValidSpeed(speed))
        throw DvdError(FailureText::badSpeed());
    requireDisc();
    if (!m_state.inTitle())
        throw DvdError(FailureText::speedInMenu());
    m_engine->playForwards(speed);
}

void VlcDvdPlayer::ShowMenu(qint32 menuId)
{
    const bool root = menuId == static_cast<qint32>(DvdMenuId::Root);
    if (!root && menuId != static_cast<qint32>(DvdMenuId::Title))
        throw DvdError(FailureText::unknownMenu(menuId));
    requireDisc();
    const DiscInfo &disc = *m_state.disc;
    // The root menu belongs to the title set in use; before any title has
    // played, that is the first.
    const int titleSet = m_state.inTitle() ? disc.titleSetOf(m_state.title) : std::max(m_state.titleSet, 1);
    if (root) {
        if (!disc.titleSetHasRootMenu(titleSet))
            throw DvdError(FailureText::noRootMenu());
        m_engine->showRootMenu();
        return;
    }
    if (!disc.hasTitleMenu)
        throw DvdError(FailureText::noTitleMenu());
    m_engine->showTitleMenu();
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
        throw DvdError(FailureText::fullScreenUnavailable());
    if (!m_fullScreen) {
        m_fullScreen = std::make_unique<FullScreenWindow>();
        connect(m_fullScreen.get(), &FullScreenWindow::leaveRequested, this, &VlcDvdPlayer::leaveFullScreen);
        connect(m_fullScreen.get(), &FullScreenWindow::keyForDisc, this, [this](int key) { navigateWithKey(key); });
        connect(m_fullScreen.get(), &FullScreenWindow::resized, this, [this](QSize pixels) {
            if (m_fullScreenMode && m_surface)
                m_surface->setGeometry(pictureArea(pixels, m_state.wide));
        });
    }
    m_fullScreenMode = true;
    m_fullScreen->showOn(window()->screen());
    m_surface->reparent(static_cast<unsigned long>(m_fullScreen->winId()), surfaceGeometry(m_fullScreen.get()));
    if (QWindow *handle = m_fullScreen->windowHandle())
        handle->installEventFilter(this);
}

void VlcDvdPlayer::leaveFullScreen()
{
    if (!m_fullScreenMode)
        return;
    m_fullScreenMode = false;
    // While the program ends the picture's own X window may be gone already;
    // asking for it then would make a new one.
    if (m_surface && internalWinId() != 0)
        m_surface->reparent(static_cast<unsigned long>(winId()), surfaceGeometry(this));
    else if (m_surface)
        m_surface->park();
    if (m_fullScreen)
        m_fullScreen->hide();
    window()->activateWindow();
}

void VlcDvdPlayer::PlayNextChapter()
{
    requireDisc();
    if (!m_state.inTitle())
        throw DvdError(FailureText::chapterInMenu());
    if (m_state.disc && m_state.chapter + 1 >= m_state.disc->chapterCount(m_state.title))
        throw DvdError(FailureText::lastChapter());
    m_engine->nextChapter();
}

void VlcDvdPlayer::PlayPrevChapter()
{
    requireDisc();
    if (!m_state.inTitle())
        throw DvdError(FailureText::chapterInMenu());
    m_engine->previousChapter();
}

qint32 VlcDvdPlayer::CurrentChapter() const
{
    requireDisc();
    if (!m_state.inTitle() || m_state.chapter < 0)
        throw DvdError(FailureText::noChapterInMenu());
    return m_state.chapter + 1;
}

QString VlcDvdPlayer::DVDTimeCode2bstr(qint32 timeCode) const
{
    return TimeCode::toText(timeCode);
}

void VlcDvdPlayer::onEngineState(const EngineState &state)
{
    // A stop asked for here holds until the engine has carried it out.
    if (m_state.phase == Phase::Stopped && state.phase != Phase::Stopped && state.phase != Phase::Opening)
        return;
    const bool reshaped = state.wide != m_state.wide;
    m_state = state;
    if (m_surface) {
        // libVLC's output shows its first pictures filling the whole window it
        // is given, whatever their shape: the window has the disc's shape.
        if (reshaped)
            m_surface->setGeometry(surfaceGeometry(m_fullScreenMode && m_fullScreen ? static_cast<QWidget *>(m_fullScreen.get()) : this));
        // What the output drew last stays until something else is drawn.
        if (!m_state.hasDisc() && m_state.phase != Phase::Opening)
            m_surface->clear();
    }
    emit engineStateChanged();
}

void VlcDvdPlayer::onTimeReported(qint32 timeCode, int title, int chapter)
{
    if (!m_state.hasDisc() || title < 1)
        return;
    m_state.title = title;
    m_state.chapter = chapter;
    emit DVDNotify(static_cast<qint32>(DvdEventCode::CurrentHmsfTime), QVariant(timeCode), QVariant());
}
