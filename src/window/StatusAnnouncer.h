#pragma once

#include "protocol/EngineProtocol.h"

#include <QObject>
#include <QString>

#include <optional>

struct EngineState;
class QLabel;

// What the status line says to a screen reader, and when. The line counts
// the seconds; a screen reader is told only what has changed in substance:
// the first time of a title, a new chapter, a disc menu that has appeared,
// the stop; and the words of the panel over the picture, as they show there
// (the volume, a pause, a choice made). Between those the line is read on
// request as it shows. The announcer lives on the line, where its
// screen-reader view finds it; it is itself the notification that screen
// readers are told by, without the focus moving.
class StatusAnnouncer final : public QObject
{
    Q_OBJECT

public:
    explicit StatusAnnouncer(QLabel &line);

    // The disc has gone into a menu, a title or the stop: where the state is.
    void domainChanged(const EngineState &state);
    // A time report, after the line has shown it.
    void timeShown(const EngineProtocol::TimeReport &time);

    // Words of the panel over the picture, told as they show there.
    void announce(const QString &words);

    // The status as a screen reader reads it now.
    [[nodiscard]] QString spoken() const;
    // How many times a screen reader has been told of a change.
    [[nodiscard]] int told() const { return m_told; }
    // The words a screen reader was told last; empty before the first.
    [[nodiscard]] const QString &lastTold() const { return m_lastTold; }
    [[nodiscard]] QLabel &line() const { return m_line; }

    [[nodiscard]] static QString menuText();
    [[nodiscard]] static QString stoppedText();

private:
    enum class Situation { Before, Menu, Title, Stopped };

    // Told as the status line's: its name has changed.
    void tell();
    // The notification alone.
    void notify(const QString &words);

    QLabel &m_line;
    Situation m_situation = Situation::Before;
    std::optional<int> m_chapterTold; // in a title, once its first time has been told
    int m_told = 0;
    QString m_lastTold;
};
