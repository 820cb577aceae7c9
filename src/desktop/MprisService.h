#pragma once

#include "session/CommandTable.h"
#include "session/DiscSession.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class CommandRunner;
class QWidget;

// The player as the desktop's media controls see it: MPRIS 2 on the session
// bus, at /org/mpris/MediaPlayer2 under org.mpris.MediaPlayer2.lumbrel. The
// bus reaches it through adaptors generated from the interface files beside
// this one, by the properties and slots named as the interfaces name them.
// The controls run the very commands of the window's buttons, queued so that
// a D-Bus call is answered at once; a call the player cannot take now has no
// effect, as the interface asks, instead of the box the button would show.
// Seek and SetPosition jump within the title as the arrow keys do; a Rate
// written is fast forward, rewind, play or pause.
class MprisService final : public QObject, protected QDBusContext
{
    Q_OBJECT
    // org.mpris.MediaPlayer2
    Q_PROPERTY(bool CanQuit READ canQuit CONSTANT)
    Q_PROPERTY(bool CanRaise READ canRaise CONSTANT)
    Q_PROPERTY(bool HasTrackList READ hasTrackList CONSTANT)
    Q_PROPERTY(QString Identity READ identity CONSTANT)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry CONSTANT)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes CONSTANT)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes CONSTANT)
    // org.mpris.MediaPlayer2.Player
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ positionMicroseconds)
    Q_PROPERTY(double MinimumRate READ minimumRate CONSTANT)
    Q_PROPERTY(double MaximumRate READ maximumRate CONSTANT)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl CONSTANT)

public:
    static constexpr const char *kPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *kBusName = "org.mpris.MediaPlayer2.lumbrel";
    static constexpr const char *kPlayerInterface = "org.mpris.MediaPlayer2.Player";

    // Registered on the bus, or nothing when the bus will not have it.
    [[nodiscard]] static std::unique_ptr<MprisService> create(const QDBusConnection &bus, DiscSession &session,
                                                              CommandRunner &commands, QWidget &window);
    ~MprisService() override;

    [[nodiscard]] const QString &busName() const { return m_busName; }

    // What the interfaces tell.
    [[nodiscard]] bool canQuit() const { return true; }
    [[nodiscard]] bool canRaise() const { return true; }
    [[nodiscard]] bool hasTrackList() const { return false; }
    [[nodiscard]] QString identity() const;
    // The desktop file's name without .desktop, as the program declares it.
    [[nodiscard]] QString desktopEntry() const;
    // The disc is the one the program was given or found: nothing to open by address.
    [[nodiscard]] QStringList supportedUriSchemes() const { return {}; }
    [[nodiscard]] QStringList supportedMimeTypes() const { return {}; }

    [[nodiscard]] QString playbackStatus() const;
    // The rate the title plays at: above 1 in fast forward, below 0 while it
    // runs back; 1 in the menus.
    [[nodiscard]] double rate() const;
    // Within MinimumRate to MaximumRate: above 1 (or below) fast forward at
    // that speed, below 0 rewind, 1 play on at normal speed, 0 pause.
    void setRate(double rate);
    [[nodiscard]] double minimumRate() const;
    [[nodiscard]] double maximumRate() const;
    [[nodiscard]] QVariantMap metadata() const;
    // The volume as heard, 1.0 the disc's own level, 0.0 while muted.
    [[nodiscard]] double volume() const;
    // Bounded to 0.0 to 1.0, as the window's keys and wheel are; ends a mute.
    void setVolume(double volume);
    // The time of the picture on the screen within the title, in microseconds,
    // as the session runs it on.
    [[nodiscard]] qint64 positionMicroseconds() const;
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrevious() const;
    // False where Play is sure to find no disc (none named that exists, no
    // drive that holds one); the window's own button still says why.
    [[nodiscard]] bool canPlay() const;
    [[nodiscard]] bool canPause() const;
    // In a title, playing or paused.
    [[nodiscard]] bool canSeek() const;
    [[nodiscard]] bool canControl() const { return true; }

public slots:
    // What the interfaces ask, by their own names; each runs one of the
    // window's commands.
    void Raise();
    void Quit();
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Jumps by offset microseconds, or to position within the track named,
    // as the arrow keys jump; nothing where no title plays, and nothing for
    // another track or a position outside the title, as the interface asks.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &track, qlonglong position);
    // Refused: the player plays the disc it was given or finds, no address.
    void OpenUri(const QString &uri);

signals:
    // The position has jumped (a chapter, a menu's way into a title, the end
    // of trick play): where it is now, in microseconds. A rewind is told as it
    // starts and as it ends, not at each of its steps back: the rate tells
    // the rest.
    void Seeked(qlonglong Position);

private:
    using Command = DiscSession::Command;
    using Id = CommandTable::Id;

    MprisService(const QDBusConnection &bus, DiscSession &session, CommandRunner &commands, QWidget &window);
    // Runs a command of the window's when it comes to run, unless the player
    // cannot take it then.
    void run(Id command);
    // Whether the controls may run the command now.
    [[nodiscard]] bool mayRun(Id command) const;
    [[nodiscard]] QVariantMap announcedProperties() const;
    void onStateChanged();
    void onTimeReported();
    void announceChanges();
    // Runs a call of the session's when it comes to run, where the player can
    // take it then.
    void whenRun(Command command, std::function<void()> call);
    // The disc's name and where it is: a title and chapter, or its menus.
    [[nodiscard]] QString title() const;

    QDBusConnection m_bus;
    DiscSession &m_session;
    QPointer<CommandRunner> m_commands;
    QWidget &m_window;
    QString m_busName;
    QVariantMap m_announced;
    // Seeked has told the rewind under way.
    bool m_rewindSeeked = false;
};
