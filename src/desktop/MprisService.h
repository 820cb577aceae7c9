#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class CommandSet;
class QWidget;
class DiscSession;

// The player as the desktop's media controls see it: MPRIS 2 on the session
// bus, at /org/mpris/MediaPlayer2 under org.mpris.MediaPlayer2.lumbrel. The
// controls run the very commands of the window's buttons, queued so that a
// D-Bus call is answered at once even when a command shows a warning box.
class MprisService final : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    static constexpr const char *kPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *kBusName = "org.mpris.MediaPlayer2.lumbrel";
    static constexpr const char *kPlayerInterface = "org.mpris.MediaPlayer2.Player";

    // Registered on the bus, or nothing when the bus will not have it.
    [[nodiscard]] static std::unique_ptr<MprisService> create(const QDBusConnection &bus, DiscSession &session,
                                                              CommandSet &commands, QWidget &window);
    ~MprisService() override;

    [[nodiscard]] const QString &busName() const { return m_busName; }

    // What the interfaces tell.
    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] qint64 positionMicroseconds() const;
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canPause() const;
    // The volume as heard, 1.0 the disc's own level, 0.0 while muted.
    [[nodiscard]] double volume() const;

    // What they ask; each runs one of the window's commands.
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void quit();
    void raise();
    // Bounded to 0.0 to 1.0, as the window's keys and wheel are; ends a mute.
    void setVolume(double volume);
    // Refused: the player plays the disc it was given or finds, no address.
    void openUri(const QString &uri);

private:
    MprisService(const QDBusConnection &bus, DiscSession &session, CommandSet &commands, QWidget &window);
    void run(void (CommandSet::*command)());
    [[nodiscard]] QVariantMap announcedProperties() const;
    void announceChanges();
    void onTimeReported(qint32 timeCode);

    QDBusConnection m_bus;
    DiscSession &m_session;
    CommandSet &m_commands;
    QWidget &m_window;
    QString m_busName;
    QVariantMap m_announced;
    qint64 m_positionMs = 0;
};
