#include "player/FullScreenOverlay.h"

#include "protocol/TimeCode.h"
#include "session/DiscSession.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

using Phase = EngineState::Phase;

QString speedText(double rate)
{
    return QString::number(std::fabs(rate), 'g', 3);
}

} // namespace

FullScreenOverlay::FullScreenOverlay(DiscSession &session, QWidget &fullScreen)
    : QWidget(&fullScreen), m_session(session)
{
    setObjectName(QStringLiteral("MSWebDVD1_Overlay"));
    // A window of its own above the picture's, which libVLC draws into and
    // Qt knows nothing of; clicks pass through it, to the disc's menu buttons.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    winId();
    if (QWindow *handle = windowHandle())
        handle->setFlag(Qt::WindowTransparentForInput);
    hide();

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShownMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &FullScreenOverlay::dismiss);
    connect(&m_session, &DiscSession::stateChanged, this, &FullScreenOverlay::onSessionState);
    connect(&m_session, &DiscSession::timeReported, this, [this] {
        if (isVisible())
            refresh();
    });
    // Also when the desktop's media controls have set it.
    connect(&m_session, &DiscSession::volumeChanged, this, &FullScreenOverlay::showVolume);
    m_title = m_session.state().title;
    m_chapter = m_session.state().chapter;
}

void FullScreenOverlay::showForAMoment()
{
    if (!parentWidget()->isVisible())
        return;
    refresh();
    show();
    // Above the picture's window, which was put into the full-screen window
    // after this one was made. Asked of the X window itself: Qt, which knows
    // nothing of the picture's, takes this widget for the topmost already.
    if (QWindow *handle = windowHandle())
        handle->raise();
    m_hideTimer.start();
}

void FullScreenOverlay::showVolume()
{
    if (!parentWidget()->isVisible())
        return;
    m_volumeChanged = true;
    showForAMoment();
}

void FullScreenOverlay::dismiss()
{
    m_hideTimer.stop();
    hide();
    m_volumeChanged = false;
}

void FullScreenOverlay::onPointerMoved()
{
    // Over a menu the pointer is choosing buttons: the overlay stays away.
    if (m_session.state().inMenu())
        return;
    // Shown already, it is kept up to date: it only stays longer.
    if (isVisible())
        m_hideTimer.start();
    else
        showForAMoment();
}

void FullScreenOverlay::onSessionState()
{
    const EngineState &state = m_session.state();
    const bool chapterChanged = state.title != m_title || state.chapter != m_chapter;
    m_title = state.title;
    m_chapter = state.chapter;
    if (chapterChanged && state.inTitle())
        showForAMoment();
    else if (isVisible())
        refresh();
}

void FullScreenOverlay::placeIn(QRect picture)
{
    m_picture = picture;
    if (isVisible())
        refresh();
}

QStringList FullScreenOverlay::lines() const
{
    const EngineState &state = m_session.state();
    QStringList shown;
    if (state.inTitle()) {
        const int chapters = state.disc ? state.disc->chapterCount(state.title) : 0;
        QString chapter = QStringLiteral("チャプター %1").arg(std::max(state.chapter + 1, 1));
        if (chapters > 0)
            chapter += QStringLiteral(" / %1").arg(chapters);
        if (state.phase == Phase::Paused)
            chapter += QStringLiteral("　一時停止");
        else if (state.rewinding)
            chapter += QStringLiteral("　巻き戻し ×") + speedText(state.rate);
        else if (state.rate > 1.0)
            chapter += QStringLiteral("　早送り ×") + speedText(state.rate);
        shown.append(chapter);
        QString time = TimeCode::toClockText(m_session.lastTimeCode().value_or(0));
        const qint64 length = state.disc ? state.disc->titleLengthMs(state.title) : -1;
        if (length > 0)
            time += QStringLiteral(" / ") + TimeCode::clockText(length);
        shown.append(time);
    } else if (state.inMenu()) {
        shown.append(state.phase == Phase::Paused ? QStringLiteral("ディスクのメニュー　一時停止")
                                                  : QStringLiteral("ディスクのメニュー"));
    } else if (state.phase == Phase::Opening) {
        shown.append(QStringLiteral("ディスクを開いています"));
    } else {
        shown.append(QStringLiteral("停止"));
    }
    if (m_volumeChanged)
        shown.append(state.muted ? QStringLiteral("音量 ミュート") : QStringLiteral("音量 %1%").arg(state.volume));
    return shown;
}

QFont FullScreenOverlay::textFont() const
{
    // The program's own face (its Japanese Gothic), sized to the picture.
    QFont font = QApplication::font();
    const int pictureHeight = m_picture.isValid() ? m_picture.height() : parentWidget()->height();
    font.setPixelSize(std::max(14, pictureHeight / 24));
    return font;
}

void FullScreenOverlay::refresh()
{
    const QFontMetrics metrics(textFont());
    const QStringList shown = lines();
    int width = 0;
    for (const QString &line : shown)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int padding = metrics.height() / 2;
    const QSize size(width + 2 * padding, static_cast<int>(shown.size()) * metrics.lineSpacing() + 2 * padding);
    const QRect picture = m_picture.isValid() ? m_picture : parentWidget()->rect();
    const int margin = metrics.height();
    setGeometry(QRect(QPoint(picture.left() + margin, picture.bottom() + 1 - margin - size.height()), size));
    update();
}

void FullScreenOverlay::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(16, 16, 16)); // the tests look for this ground
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    const QFontMetrics metrics(painter.font());
    const int padding = metrics.height() / 2;
    int baseline = padding + metrics.ascent();
    for (const QString &line : lines()) {
        painter.drawText(padding, baseline, line);
        baseline += metrics.lineSpacing();
    }
}
