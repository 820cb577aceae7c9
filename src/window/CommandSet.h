#pragma once

#include "session/CommandRunner.h"

#include <QString>
#include <QStringList>

#include <functional>

class DvdPlayer;
class MessageBoxes;
class QAction;

// The handlers of the program's commands (CommandTable). Each playback
// command makes one call on the DVD component; a button of the bar runs the
// very same handler as its menu item. Failures are shown in a warning box
// captioned with the program's name. The keys, the mouse and the desktop's
// media controls run these same handlers.
class CommandSet : public CommandRunner
{
    Q_OBJECT

public:
    CommandSet(DvdPlayer &player, MessageBoxes &boxes, QAction &fullScreenItem,
               std::function<void()> exitProgram, QObject *parent = nullptr);

    // The handler of a command.
    void run(CommandTable::Id command) override;

    // The button bar: index 0 to 8 runs the matching playback command.
    void cmdPlayer_Click(qint16 index);

    void Mnu_File_Play_Click();
    void Mnu_File_Pause_Click();
    void Mnu_File_Stop_Click();
    void Mnu_File_Eject_Click();
    void Mnu_File_Prev_Chapter_Click();
    void Mnu_File_Next_Chapter_Click();
    void Mnu_File_Back_Click();
    void Mnu_File_Skip_Click();
    void Mnu_File_Root_Menu_Click();
    void Mnu_File_Menu_Click();
    void Mnu_File_Fullscreen_Click();
    void Mnu_File_About_Click();
    void Mnu_File_Exit_Click();

    // Beside the menu, for the keys and the mouse: play or pause by what the
    // disc is doing, and the sound.
    void PlayPause();
    void RaiseVolume();
    void LowerVolume();
    void ToggleMute();

    // Shows a failure's text; also the way a late failure of the component is
    // told. A text that an open box already shows is not shown again over it.
    void ReportCommandError(const QString &description);

    [[nodiscard]] static QString aboutText();

private:
    template <typename Call>
    void runPlaybackCommand(Call call);

    DvdPlayer &m_player;
    MessageBoxes &m_boxes;
    QAction &m_fullScreenItem;
    std::function<void()> m_exitProgram;
    QStringList m_openWarnings; // the texts of the warning boxes open now
};
