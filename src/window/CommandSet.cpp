/*
 * Turns command ids and button indexes into calls on the player. Both ways in meet in run(), whose
 * switch picks the handler; playback handlers wrap their call in a lambda for
 * runPlaybackCommand(), which catches DvdError and passes its text to ReportCommandError() for a
 * warning box. Full screen does its own catching because it also has a check mark to put back. The
 * player, the boxes and the menu item are held by reference, so they must outlive this object.
 */
#include "window/CommandSet.h"

#include "player/DvdPlayer.h"
#include "window/AppInfo.h"
#include "window/MessageBoxes.h"

#include <QAction>
#include <QStringList>


CommandSet::CommandSet(DvdPlayer &player, MessageBoxes &boxes, QAction &fullScreenItem,
                       std::function<void()> exitProgram, QObject *parent)
    : CommandRunner(parent),
      m_player(player),
      m_boxes(boxes),
      m_fullScreenItem(fullScreenItem),
      m_exitProgram(std::move(exitProgram))
{
}

void CommandSet::run(CommandTable::Id command)
{
    using Id = CommandTable::Id;
    // There is no default case: an id that is not listed here falls through the switch and does
    // nothing.
    switch (command) {
    case Id::PlayPause:
        return PlayPause();
    case Id::FullScreen:
        return Mnu_File_Fullscreen_Click();
    case Id::NextChapter:
        return Mnu_File_Next_Chapter_Click();
    case Id::PreviousChapter:
        return Mnu_File_Prev_Chapter_Click();
    case Id::Stop:
        return Mnu_File_Stop_Click();
    case Id::Eject:
        return Mnu_File_Eject_Click();
    case Id::RootMenu:
        return Mnu_File_Root_Menu_Click();
    case Id::TitleMenu:
        return Mnu_File_Menu_Click();
    case Id::Rewind:
        return Mnu_File_Back_Click();
    case Id::FastForward:
        return Mnu_File_Skip_Click();
    case Id::JumpBack:
    case Id::JumpForward:
    case Id::JumpMinuteForward:
    case Id::JumpMinuteBack:
        // The four jumps share this code and differ only in the jumpMs of their table entry, so a
        // distance is changed in the table, not here.
        return runPlaybackCommand([this, command] { m_player.JumpBy(CommandTable::entry(command).jumpMs); });
    case Id::VolumeUp:
        return RaiseVolume();
    case Id::VolumeDown:
        return LowerVolume();
    case Id::Mute:
        return ToggleMute();
    case Id::AudioStream:
        return m_player.NextStream(DiscSession::Stream::Audio);
    case Id::Subtitles:
        return m_player.NextStream(DiscSession::Stream::Subtitles);
    case Id::Angle:
        return m_player.NextStream(DiscSession::Stream::Angle);
    case Id::Play:
        return Mnu_File_Play_Click();
    case Id::Pause:
        return Mnu_File_Pause_Click();
    case Id::Help:
        return;
    case Id::About:
        return Mnu_File_About_Click();
    case Id::Exit:
        return Mnu_File_Exit_Click();
    }
}

void CommandSet::cmdPlayer_Click(qint16 index)
{
    // The index is signed, so negative values must be turned away before the cast below: -1 as
    // std::size_t would be a huge index, far past the end of the table.
    if (index < 0 || index >= CommandTable::kButtonCount)
        return;
    run(CommandTable::buttons()[static_cast<std::size_t>(index)]);
}

// The template can be defined here rather than in the header because it is private and the lambdas
// it is used with are all in this file.
template <typename Call>
void CommandSet::runPlaybackCommand(Call call)
{
    // Only DvdError becomes a warning box; an exception of another type passes on to the caller.
    try {
        call();
    } catch (const DvdError &error) {
        ReportCommandError(error.description());
    }
}

void CommandSet::Mnu_File_Play_Click()
{
    runPlaybackCommand([this] { m_player.Play(); });
}

void CommandSet::Mnu_File_Pause_Click()
{
    runPlaybackCommand([this] { m_player.Pause(); });
}

void CommandSet::Mnu_File_Stop_Click()
{
    runPlaybackCommand([this] { m_player.Stop(); });
}

void CommandSet::Mnu_File_Eject_Click()
{
    runPlaybackCommand([this] { m_player.Eject(); });
}

void CommandSet::Mnu_File_Prev_Chapter_Click()
{
    runPlaybackCommand([this] { m_player.PlayPrevChapter(); });
}

void CommandSet::Mnu_File_Next_Chapter_Click()
{
    runPlaybackCommand([this] { m_player.PlayNextChapter(); });
}

void CommandSet::Mnu_File_Back_Click()
{
    runPlaybackCommand([this] { m_player.PlayBackwards(DiscSession::kTrickPlaySpeed, false); });
}

void CommandSet::Mnu_File_Skip_Click()
{
    runPlaybackCommand([this] { m_player.PlayForwards(DiscSession::kTrickPlaySpeed, false); });
}

void CommandSet::Mnu_File_Root_Menu_Click()
{
    runPlaybackCommand([this] { m_player.ShowMenu(static_cast<qint32>(DvdMenuId::Root)); });
}

void CommandSet::Mnu_File_Menu_Click()
{
    runPlaybackCommand([this] { m_player.ShowMenu(static_cast<qint32>(DvdMenuId::Title)); });
}

void CommandSet::Mnu_File_Fullscreen_Click()
{
    // The check mark follows the command, not the component: it is switched
    // first and only switched back when the component refuses.
    m_fullScreenItem.setChecked(!m_fullScreenItem.isChecked());
    // From windowed mode with the mark off, the mark is already on when the player is asked for
    // full screen; if that throws, the mark goes off again after the failure is reported. The mode
    // asked for is the opposite of the player's own, not read from the mark.
    try {
        m_player.setFullScreenMode(!m_player.FullScreenMode());
    } catch (const DvdError &error) {
        ReportCommandError(error.description());
        m_fullScreenItem.setChecked(!m_fullScreenItem.isChecked());
    }
}

void CommandSet::Mnu_File_About_Click()
{
    m_boxes.information(QStringLiteral("バージョン情報"), aboutText());
}

void CommandSet::Mnu_File_Exit_Click()
{
    // The function given to the constructor must not be empty, as calling an empty std::function
    // throws std::bad_function_call.
    m_exitProgram();
}

void CommandSet::PlayPause()
{
    // Only Running leads to a pause; any other state, paused or stopped alike, goes to Play.
    if (m_player.PlayState() == DvdPlayState::Running)
        Mnu_File_Pause_Click();
    else
        Mnu_File_Play_Click();
}

void CommandSet::RaiseVolume()
{
    runPlaybackCommand([this] { m_player.ChangeVolume(1); });
}

void CommandSet::LowerVolume()
{
    runPlaybackCommand([this] { m_player.ChangeVolume(-1); });
}

void CommandSet::ToggleMute()
{
    // The current state is read inside the lambda, so a DvdError from the reading is reported just
    // like one from the setting.
    runPlaybackCommand([this] { m_player.setMute(!m_player.Mute()); });
}

void CommandSet::ReportCommandError(const QString &description)
{
    // The box waits for its OK in an event loop of its own, where the same
    // failure can come again (Play from the desktop's media controls, over
    // and over, without a disc): one box says it.
    if (m_openWarnings.contains(description))
        return;
    // The text has to be listed before the box opens, since a repeat can arrive while warning() is
    // still waiting. It is taken out afterwards so that the same failure can be shown again later;
    // a different text is not held back and opens its own box.
    m_openWarnings.append(description);
    m_boxes.warning(AppInfo::title(), description);
    m_openWarnings.removeOne(description);
}

QString CommandSet::aboutText()
{
    // The empty entries become blank lines once the list is joined.
    const QStringList lines = {
        QStringLiteral("Lumbrel 0.0"),
        QStringLiteral("Copyright (C) 2026 Lumbrel の開発者"),
        QStringLiteral("再生エンジン libVLC Copyright (C) VideoLAN"),
        QString(),
        QStringLiteral("Email: ") + AppInfo::contactAddress(),
        QString(),
        QStringLiteral("DVDプレーヤー"),
    };
    return lines.join(QStringLiteral("\r\n"));
}
