#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class DvdPlayer;
class QLabel;

// What the status line says to a screen reader, and when. The line counts
// the seconds; a screen reader is told only what has changed in substance:
// the first time of a title, a new chapter, a disc menu that has appeared,
// the stop. Between those the line is read on request as it shows. The
// announcer lives on the line, where its screen-reader view finds it; it is
// itself the notification that screen readers are told by, without the
// focus moving.
class StatusAnnouncer final : public QObject
{
    Q_OBJECT

public:
    StatusAnnouncer(DvdPlayer &player, QLabel &line);

    // Follows the component's events, after the line has shown them.
    void MSWebDVD1_DVDNotify(qint32 eventCode, const QVariant &param1, const QVariant &param2);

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

    void tell();

    DvdPlayer &m_player;
    QLabel &m_line;
    Situation m_situation = Situation::Before;
    std::optional<qint32> m_chapterTold; // in a title, once its first time has been told
    int m_told = 0;
    QString m_lastTold;
};
