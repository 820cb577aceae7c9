#include "player/PicturePanel.h"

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

const QString kPausedMark = QStringLiteral("‖");

QString speedText(double rate)
{
    return QStringLiteral("×") + QString::number(std::fabs(rate), 'g', 3);
}

} // namespace

PicturePanel::PicturePanel(DiscSession &session, QWidget *holder) : QWidget(holder), m_session(session)
{
    setObjectName(QStringLiteral("MSWebDVD1_Panel"));
    // A window of its own above the picture's once it is in a holder that has
    // one (moveTo), without making the holder's ancestors native.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShownMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &PicturePanel::onMomentOver);
    connect(&m_session, &DiscSession::stateChanged, this, &PicturePanel::onSessionState);
    connect(&m_session, &DiscSession::timeReported, this, [this] {
        if (isVisible())
            refresh();
    });
    // However it was asked, the desktop's media controls too.
    connect(&m_session, &DiscSession::soundAsked, this, &PicturePanel::showVolume);
    connect(&m_session, &DiscSession::noticed, this, &PicturePanel::showWords);
    connect(&m_session, &DiscSession::jumpAsked, this, &PicturePanel::showJump);
    m_title = m_session.state().title;
    m_chapter = m_session.state().chapter;
    m_pace = paceOf(m_session.state());
}

void PicturePanel::moveTo(QWidget &holder, QRect picture, bool fullScreen)
{
    dismiss();
    m_fullScreen = fullScreen;
    m_picture = picture;
    if (parentWidget() != &holder)
        setParent(&holder);
    // Clicks pass through its window, to the picture's and the disc's menu
    // buttons there, which libVLC takes.
    if (holder.internalWinId() != 0) {
        setAttribute(Qt::WA_NativeWindow);
        winId();
        if (QWindow *handle = windowHandle())
            handle->setFlag(Qt::WindowTransparentForInput);
    }
    hide();
    // Paused, the ‖ goes along.
    if (titlePaused())
        showPausedMark();
}

bool PicturePanel::titlePaused() const
{
    const EngineState &state = m_session.state();
    return state.inTitle() && state.phase == Phase::Paused;
}

void PicturePanel::showPausedMark()
{
    m_volumeChanged = false;
    m_words.clear();
    m_pausedMark = true;
    refresh();
    if (!isVisible() && parentWidget() && parentWidget()->isVisible()) {
        show();
        if (QWindow *handle = windowHandle())
            handle->raise();
    }
}

void PicturePanel::placeIn(QRect picture)
{
    m_picture = picture;
    if (isVisible())
        refresh();
}

void PicturePanel::showForAMoment()
{
    if (!parentWidget() || !parentWidget()->isVisible())
        return;
    m_pausedMark = false;
    refresh();
    show();
    // Above the picture's window, which may have come into the holder after
    // this one was made. Asked of the X window itself: Qt, which knows
    // nothing of the picture's, takes this widget for the topmost already.
    if (QWindow *handle = windowHandle())
        handle->raise();
    m_hideTimer.start();
}

QString PicturePanel::volumeLine() const
{
    const EngineState &state = m_session.state();
    return state.muted ? QStringLiteral("音量 ミュート") : QStringLiteral("音量 %1%").arg(state.volume);
}

void PicturePanel::showVolume()
{
    m_volumeChanged = true;
    showForAMoment();
    emit told(volumeLine());
}

void PicturePanel::showWords(const QString &words)
{
    m_words = words;
    showForAMoment();
    emit told(words);
}

void PicturePanel::showJump(const QString &whereTo)
{
    showForAMoment();
    emit told(whereTo);
}

void PicturePanel::dismiss()
{
    m_hideTimer.stop();
    hide();
    m_volumeChanged = false;
    m_pausedMark = false;
    m_words.clear();
}

void PicturePanel::onMomentOver()
{
    // Paused in a title: the ‖ stays, small, until the disc goes on.
    if (titlePaused())
        showPausedMark();
    else
        dismiss();
}

void PicturePanel::onPointerMoved()
{
    // Over a menu the pointer is choosing buttons: the panel stays away.
    if (m_session.state().inMenu())
        return;
    // Shown already, it is kept up to date: it only stays longer.
    if (isVisible() && !m_pausedMark)
        m_hideTimer.start();
    else
        showForAMoment();
}

std::optional<PicturePanel::Pace> PicturePanel::paceOf(const EngineState &state)
{
    if (!state.inTitle() && !state.inMenu())
        return std::nullopt;
    return Pace{.paused = state.phase == Phase::Paused, .rewinding = state.rewinding, .rate = state.rate};
}

QString PicturePanel::paceWords(const Pace &pace)
{
    if (pace.paused)
        return QStringLiteral("一時停止");
    if (pace.rewinding)
        return QStringLiteral("巻き戻し ") + speedText(pace.rate);
    if (pace.rate > 1.0)
        return QStringLiteral("早送り ") + speedText(pace.rate);
    return QStringLiteral("再生");
}

void PicturePanel::onSessionState()
{
    const EngineState &state = m_session.state();
    const bool chapterChanged = state.title != m_title || state.chapter != m_chapter;
    m_title = state.title;
    m_chapter = state.chapter;
    const std::optional<Pace> pace = paceOf(state);
    // Paused, played on, fast or backwards, by whichever way it was asked:
    // in the window as in full screen, and told.
    const bool paceChanged = pace && m_pace && *pace != *m_pace;
    m_pace = pace;
    if (paceChanged) {
        showForAMoment();
        emit told(paceWords(*pace));
    } else if (chapterChanged && state.inTitle() && m_fullScreen) {
        showForAMoment();
    } else if (m_pausedMark && !titlePaused()) {
        dismiss();
    } else if (isVisible()) {
        refresh();
    }
}

QStringList PicturePanel::lines() const
{
    if (m_pausedMark)
        return {kPausedMark};
    const EngineState &state = m_session.state();
    QString pace;
    if (const std::optional<Pace> now = paceOf(state)) {
        if (now->paused)
            pace = QStringLiteral("　") + kPausedMark + QStringLiteral(" 一時停止");
        else if (now->rewinding)
            pace = QStringLiteral("　◀◀ ") + speedText(now->rate);
        else if (now->rate > 1.0)
            pace = QStringLiteral("　▶▶ ") + speedText(now->rate);
    }
    QStringList shown;
    if (state.inTitle()) {
        const int chapters = state.disc ? state.disc->chapterCount(state.title) : 0;
        QString chapter = QStringLiteral("チャプター %1").arg(std::max(state.chapter + 1, 1));
        if (chapters > 0)
            chapter += QStringLiteral(" / %1").arg(chapters);
        shown.append(chapter + pace);
        QString time = TimeCode::toClockText(m_session.lastTimeCode().value_or(0));
        const qint64 length = state.disc ? state.disc->titleLengthMs(state.title) : -1;
        if (length > 0)
            time += QStringLiteral(" / ") + TimeCode::clockText(length);
        shown.append(time);
    } else if (state.inMenu()) {
        shown.append(QStringLiteral("ディスクのメニュー") + pace);
    } else if (state.phase == Phase::Opening) {
        shown.append(QStringLiteral("ディスクを開いています"));
    } else {
        shown.append(QStringLiteral("停止"));
    }
    if (m_volumeChanged)
        shown.append(volumeLine());
    if (!m_words.isEmpty())
        shown.append(m_words);
    return shown;
}

QFont PicturePanel::textFont() const
{
    // The program's own face (its Japanese Gothic), sized to the picture.
    QFont font = QApplication::font();
    const int pictureHeight = m_picture.isValid() ? m_picture.height() : parentWidget()->height();
    font.setPixelSize(std::max(14, pictureHeight / 24));
    return font;
}

void PicturePanel::refresh()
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

void PicturePanel::paintEvent(QPaintEvent * /*event*/)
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
