#include "window/FrmMain.h"

#include "feedback/PopupPoll.h"
#include "feedback/StatusLine.h"
#include "session/CommandTable.h"
#include "window/CommandSet.h"
#include "player/DvdPlayer.h"
#include "session/DiscSession.h"
#include "window/AccessibleFactory.h"
#include "window/AppIcon.h"
#include "window/AppInfo.h"
#include "window/ControlProperties.h"
#include "window/FocusFrame.h"
#include "window/FocusOverlay.h"
#include "window/Fonts.h"
#include "window/ShortcutKeys.h"
#include "window/StatusAnnouncer.h"
#include "feedback/ScreenMetrics.h"
#include "x11/X11PopupStacking.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

// Buttons 7 and 8 have no font of their own and keep the toolkit's.
constexpr int kFirstButtonWithDefaultFont = 7;

constexpr char kHint[] = "右クリックでメニューが表示されます。";

// What a screen reader says for the controls that show no text of their own.
constexpr char kPanelName[] = "映像パネル";
constexpr char kPictureName[] = "映像";
constexpr char kBarName[] = "ボタンバー";
constexpr char kMenuName[] = "ファイル";

} // namespace

FrmMain::FrmMain(std::unique_ptr<DvdPlayer> player, const DiscSession &session, MessageBoxes &boxes, Kernel &kernel,
                 QWidget *parent)
    : QWidget(parent), m_session(session), m_boxes(boxes), m_kernel(kernel)
{
    // Before any control exists, so that every text of the program, from
    // the menu to the boxes, inherits the window's Japanese face.
    Fonts::useForApplication();
    AccessibleFactory::install();
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(AppInfo::title());
    setWindowIcon(AppIcon::icon());

    const double twipsX = ScreenMetrics::twipsPerPixelX(this);
    const double twipsY = ScreenMetrics::twipsPerPixelY(this);
    resize(qRound(kInitialClientWidthTwips / twipsX), qRound(kInitialClientHeightTwips / twipsY));

    createControls(std::move(player));
    createMenu();
    wireHandlers();
    FrmMain_Load();
}

FrmMain::~FrmMain()
{
    // The player lives until the widgets are deleted, after this window's own
    // parts have gone: what it still reports must reach none of them.
    Timer1->stop();
    disconnect(MSWebDVD1, nullptr, this, nullptr);
    disconnect(MSWebDVD1, nullptr, m_commands, nullptr);
}

void FrmMain::createControls(std::unique_ptr<DvdPlayer> player)
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerInterval);

    picScreen = new QFrame(this);
    picScreen->setObjectName(QStringLiteral("picScreen"));
    picScreen->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picScreen->setFocusPolicy(Qt::StrongFocus);
    picScreen->setAutoFillBackground(true);
    picScreen->setBackgroundRole(QPalette::Shadow);
    picScreen->setAccessibleName(QString::fromUtf8(kPanelName));
    // Designed size; the first Resize lays it out for real.
    picScreen->setGeometry(0, 0, width(), std::max(0, height() - WindowLayout::kBarHeight - 23));

    MSWebDVD1 = player.release();
    MSWebDVD1->setParent(picScreen);
    MSWebDVD1->setObjectName(QStringLiteral("MSWebDVD1"));
    MSWebDVD1->setGeometry(picScreen->contentsRect());
    ControlProperties::markFontless(MSWebDVD1);
    MSWebDVD1->setAccessibleName(QString::fromUtf8(kPictureName));

    picPlayer = new QWidget(this);
    picPlayer->setObjectName(QStringLiteral("picPlayer"));
    picPlayer->setFocusPolicy(Qt::StrongFocus);
    picPlayer->setAccessibleName(QString::fromUtf8(kBarName));

    const QFont pGothic = Fonts::pGothic();
    for (std::size_t index = 0; index < cmdPlayer.size(); ++index) {
        const CommandTable::Entry &command = CommandTable::entry(CommandTable::buttons()[index]);
        auto *button = new QPushButton(QString::fromUtf8(command.glyph), picPlayer);
        button->setObjectName(QStringLiteral("cmdPlayer_%1").arg(index));
        button->setProperty("index", static_cast<int>(index));
        button->setToolTip(QString::fromUtf8(command.toolTip));
        // The caption is a glyph; the tooltip says what the button does.
        button->setAccessibleName(button->toolTip());
        if (static_cast<int>(index) < kFirstButtonWithDefaultFont)
            button->setFont(pGothic);
        cmdPlayer[index] = button;
    }

    Label1 = new QLabel(QString::fromUtf8(kHint), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(false);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(pGothic);

    // Tab order: the status line, the video panel, the picture, the bar, then
    // the buttons from the title-menu side back to play, and the title menu last.
    const std::array<QWidget *, 13> tabOrder = {
        Label1,      picScreen,   MSWebDVD1,   picPlayer,   cmdPlayer[7], cmdPlayer[6], cmdPlayer[5],
        cmdPlayer[4], cmdPlayer[3], cmdPlayer[2], cmdPlayer[1], cmdPlayer[0], cmdPlayer[8],
    };
    for (std::size_t index = 1; index < tabOrder.size(); ++index)
        setTabOrder(tabOrder[index - 1], tabOrder[index]);
    // The panel, the picture and the bar show the focus as the buttons do.
    new FocusFrame(*picScreen);
    new FocusOverlay(*MSWebDVD1);
    new FocusFrame(*picPlayer);

    // Keys on the panel, the bar and the buttons: Enter clicks a button, and
    // the arrows steer a disc menu, or jump in a title, wherever the focus is.
    picScreen->installEventFilter(this);
    picPlayer->installEventFilter(this);
    for (QPushButton *button : cmdPlayer)
        button->installEventFilter(this);
    // The picture starts with the focus, so that the arrow keys and Enter
    // steer the disc's menus at once.
    MSWebDVD1->setFocus(Qt::OtherFocusReason);

    m_layout.form = this;
    m_layout.screen = picScreen;
    m_layout.player = MSWebDVD1;
    m_layout.buttonBar = picPlayer;
    m_layout.status = Label1;
    std::copy(cmdPlayer.begin(), cmdPlayer.end(), m_layout.buttons.begin());
}

void FrmMain::createMenu()
{
    Mnu_File = new QMenu(QStringLiteral("ファイル(&F)"), this);
    Mnu_File->setObjectName(QStringLiteral("Mnu_File"));
    Mnu_File->setAccessibleName(QString::fromUtf8(kMenuName));
    Mnu_File->installEventFilter(this);

    int separators = 0;
    for (const std::optional<CommandTable::Id> &id : CommandTable::menu()) {
        if (!id) {
            Mnu_File->addSeparator()->setObjectName(QStringLiteral("sep%1").arg(++separators, 2, 10, QLatin1Char('0')));
            continue;
        }
        const CommandTable::Entry &command = CommandTable::entry(*id);
        QAction *action = Mnu_File->addAction(QString::fromUtf8(command.caption));
        action->setObjectName(QString::fromLatin1(command.menuItem));
        action->setEnabled(command.enabled);
        action->setProperty("command", static_cast<int>(*id));
        if (*id == CommandTable::Id::FullScreen)
            Mnu_File_Fullscreen = action;
    }
    Mnu_File_Fullscreen->setCheckable(true);
    Mnu_File_Fullscreen->setChecked(false);

    // The window's control order, which the start-up font pass walks.
    m_layout.allControls = {Timer1, picScreen, MSWebDVD1, picPlayer};
    for (QPushButton *button : cmdPlayer)
        m_layout.allControls.append(button);
    m_layout.allControls.append(Label1);
    m_layout.allControls.append(Mnu_File);
    for (QAction *action : Mnu_File->actions())
        m_layout.allControls.append(action);
}

void FrmMain::wireHandlers()
{
    m_commands = new CommandSet(*MSWebDVD1, m_boxes, *Mnu_File_Fullscreen,
                                [this] {
                                    close();
                                    QCoreApplication::quit();
                                },
                                this);
    m_popupPoll = std::make_unique<PopupPoll>(m_kernel, *this, *Mnu_File_Fullscreen, [this] { showPopupMenu(); });
    m_statusLine = std::make_unique<StatusLine>(*Label1);
    m_statusAnnouncer = new StatusAnnouncer(*Label1);

    for (QPushButton *button : cmdPlayer) {
        const auto index = static_cast<qint16>(button->property("index").toInt());
        connect(button, &QPushButton::clicked, m_commands, [this, index] { m_commands->cmdPlayer_Click(index); });
    }

    for (QAction *action : Mnu_File->actions()) {
        if (action->isSeparator())
            continue;
        const auto id = static_cast<CommandTable::Id>(action->property("command").toInt());
        connect(action, &QAction::triggered, m_commands, [this, action, id] {
            // Qt switches a checkable item's mark before it reports the click;
            // the full-screen command switches it itself, in its own order.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            m_commands->run(id);
        });
    }

    connect(MSWebDVD1, &DvdPlayer::DVDNotify, this, &FrmMain::MSWebDVD1_DVDNotify);
    connect(MSWebDVD1, &DvdPlayer::CommandFailed, m_commands, &CommandSet::ReportCommandError);
    connect(MSWebDVD1, &DvdPlayer::PanelTold, m_statusAnnouncer, &StatusAnnouncer::announce);
    // The mouse on the picture: a double click is the full-screen command,
    // the wheel the volume. Esc and a double click in full screen leave it by
    // the same command, so that its check mark follows every way in and out.
    connect(MSWebDVD1, &DvdPlayer::DblClick, m_commands, [this] {
        if (!MSWebDVD1->FullScreenMode())
            m_commands->Mnu_File_Fullscreen_Click();
    });
    connect(MSWebDVD1, &DvdPlayer::LeaveFullScreenAsked, m_commands, [this] {
        if (MSWebDVD1->FullScreenMode())
            m_commands->Mnu_File_Fullscreen_Click();
    });
    connect(MSWebDVD1, &DvdPlayer::WheelTurned, m_commands, [this](int notches) {
        for (int notch = 0; notch < std::abs(notches); ++notch)
            notches > 0 ? m_commands->RaiseVolume() : m_commands->LowerVolume();
    });
    new ShortcutKeys(*this, *m_commands, *Mnu_File);

    // The keyboard's way to the command menu, in this window and in full screen.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, &FrmMain::showMenuFromKeyboard);
    }

    connect(Timer1, &QTimer::timeout, this, &FrmMain::Timer1_Timer);
    Timer1->start();
}

void FrmMain::MSWebDVD1_DVDNotify(qint32 eventCode, const QVariant & /*param1*/, const QVariant & /*param2*/)
{
    // The component tells that the time or the place has moved; what it
    // moved to is the session's, as values.
    switch (static_cast<DvdEventCode>(eventCode)) {
    case DvdEventCode::CurrentHmsfTime:
        if (const std::optional<EngineProtocol::TimeReport> &time = m_session.lastTime()) {
            m_statusLine->show(*time);
            m_statusAnnouncer->timeShown(*time);
        }
        return;
    case DvdEventCode::DomainChange:
        m_statusAnnouncer->domainChanged(m_session.state());
        return;
    }
}

void FrmMain::FrmMain_Load()
{
    WindowLayout::InitLayout(m_layout, ScreenMetrics::twipsPerPixelX(this));
}

void FrmMain::FrmMain_Resize()
{
    WindowLayout::ResizeLayout(m_layout);
}

void FrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FrmMain_Resize();
}

void FrmMain::Timer1_Timer()
{
    m_popupPoll->PopupPoll_Tick();
}

bool FrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // How the focus came to a control, for Enter in a disc menu.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_tabbedTo = qobject_cast<QWidget *>(watched);
    } else if (event->type() == QEvent::FocusOut) {
        // A popup or another window takes it only for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return QWidget::eventFilter(watched, event);
        if (watched == m_tabbedTo)
            m_tabbedTo = nullptr;
        if (watched == m_menuSteeredFrom)
            m_menuSteeredFrom = nullptr;
    }
    if (event->type() == QEvent::KeyPress && watched != Mnu_File && watched->isWidgetType()
        && controlKeyPressed(*static_cast<QWidget *>(watched), *static_cast<QKeyEvent *>(event)))
        return true;
    // The command menu's items are chosen with the left button; the right
    // one only asks for the menu.
    if (watched == Mnu_File
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && Mnu_File->rect().contains(mouse->position().toPoint()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool FrmMain::controlKeyPressed(QWidget &control, const QKeyEvent &key)
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In a title they jump in time; with neither a menu nor a title
        // they keep moving the focus along the bar.
        if (MSWebDVD1->navigateWithKey(key.key())) {
            m_menuSteeredFrom = &control;
            return true;
        }
        return MSWebDVD1->jumpWithKey(key.key(), key.isAutoRepeat());
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While the disc shows a menu, Enter takes its highlighted button, as
        // the arrows steer it, wherever the focus is; a control reached with
        // Tab takes Enter itself, until the arrows steer the menu from it.
        if ((&control != m_tabbedTo || &control == m_menuSteeredFrom) && !key.isAutoRepeat()
            && MSWebDVD1->navigateWithKey(key.key()))
            return true;
        if (auto *button = qobject_cast<QPushButton *>(&control)) {
            if (!key.isAutoRepeat())
                button->animateClick();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void FrmMain::showMenuFromKeyboard()
{
    if (Mnu_File->isVisible())
        return;
    execMenu(keyboardMenuPosition());
}

void FrmMain::execMenu(QPoint position)
{
    // Over the window it is opened from, the full-screen picture too.
    QWidget *active = QApplication::activeWindow();
    QWidget *owner = active && active != Mnu_File ? active : this;
    Mnu_File->winId();
    QWindow *menuWindow = Mnu_File->windowHandle();
    QWindow *ownerWindow = owner->windowHandle();
    const bool inside = menuWindow && ownerWindow && X11PopupStacking::mustBeInside(*ownerWindow);
    // Once it shows where Qt puts it, into the owner's window.
    if (inside)
        QTimer::singleShot(0, Mnu_File, [menuWindow, ownerWindow] { X11PopupStacking::moveInside(*menuWindow, *ownerWindow); });
    Mnu_File->exec(position);
    if (inside)
        X11PopupStacking::release(*menuWindow);
}

QPoint FrmMain::keyboardMenuPosition() const
{
    // In full screen, the middle of the picture there.
    QWidget *active = QApplication::activeWindow();
    if (Mnu_File_Fullscreen->isChecked() && active && active != this)
        return active->mapToGlobal(active->rect().center());
    const QWidget *anchor = focusWidget() ? focusWidget() : MSWebDVD1;
    return anchor->mapToGlobal(anchor->rect().center());
}

void FrmMain::showPopupMenu()
{
    // Already open: the menu moves to the cursor rather than opening a
    // second time inside itself.
    if (Mnu_File->isVisible()) {
        Mnu_File->move(QCursor::pos());
        return;
    }
    // The click that asked for the menu may still wait in the queue; it goes
    // where it was made, not to the open menu, which would take it for a
    // click outside and close at once.
    QCoreApplication::processEvents();
    execMenu(QCursor::pos());
}

void FrmMain::centreOnScreen()
{
    const QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    const QRect available = target->availableGeometry();
    const QRect frame = frameGeometry();
    move(available.center() - QPoint(frame.width(), frame.height()) / 2);
}
