#pragma once

#include "window/CommandSet.h"
#include "window/WindowLayout.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class DiscSession;
class DvdPlayer;
class Kernel;
class MessageBoxes;
class PopupPoll;
class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class StatusAnnouncer;
class StatusLine;

// The program's one window: the video panel with the DVD picture, the button
// bar, the status line and the command menu, which is shown only as a popup.
class FrmMain : public QWidget
{
    Q_OBJECT

public:
    // The window takes the DVD component in as its control MSWebDVD1; the
    // session is the disc it plays, whose reports the status line shows.
    FrmMain(std::unique_ptr<DvdPlayer> player, const DiscSession &session, MessageBoxes &boxes, Kernel &kernel,
            QWidget *parent = nullptr);
    ~FrmMain() override;

    // Initial client area, in twips: 311 × 258 pixels at 15 twips per pixel.
    static constexpr double kInitialClientWidthTwips = 4668.0;
    static constexpr double kInitialClientHeightTwips = 3876.0;
    static constexpr int kTimerInterval = 100;

    [[nodiscard]] DvdPlayer &player() const { return *MSWebDVD1; }
    [[nodiscard]] CommandSet &commands() const { return *m_commands; }
    [[nodiscard]] QMenu &menu() const { return *Mnu_File; }
    [[nodiscard]] const LayoutControls &layoutControls() const { return m_layout; }

    // Places the window in the centre of the screen it is on, by its frame.
    void centreOnScreen();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls(std::unique_ptr<DvdPlayer> player);
    void createMenu();
    void wireHandlers();
    void FrmMain_Load();
    void FrmMain_Resize();
    void Timer1_Timer();
    // The status line's handler of the component's event.
    void MSWebDVD1_DVDNotify(qint32 eventCode, const QVariant &param1, const QVariant &param2);
    void showPopupMenu();
    void showMenuFromKeyboard();
    // Opens the command menu at a place on the screen and waits until it closes.
    void execMenu(QPoint position);
    [[nodiscard]] QPoint keyboardMenuPosition() const;
    // A key pressed on one of the window's controls other than the picture;
    // true when it has been used.
    bool controlKeyPressed(QWidget &control, const QKeyEvent &key);

    QTimer *Timer1 = nullptr;
    QFrame *picScreen = nullptr;
    DvdPlayer *MSWebDVD1 = nullptr;
    QWidget *picPlayer = nullptr;
    std::array<QPushButton *, 9> cmdPlayer{};
    QLabel *Label1 = nullptr;
    QMenu *Mnu_File = nullptr;
    QAction *Mnu_File_Fullscreen = nullptr;

    const DiscSession &m_session;
    MessageBoxes &m_boxes;
    Kernel &m_kernel;
    LayoutControls m_layout;
    CommandSet *m_commands = nullptr;
    std::unique_ptr<PopupPoll> m_popupPoll;
    std::unique_ptr<StatusLine> m_statusLine;
    StatusAnnouncer *m_statusAnnouncer = nullptr; // a child of the status line
    // The control the disc's menu was last steered from with the arrows,
    // until the focus moves.
    QPointer<QWidget> m_menuSteeredFrom;
    // The control the focus came to with Tab, until it moves again.
    QPointer<QWidget> m_tabbedTo;
};
