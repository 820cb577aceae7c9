#include "window/StatusAnnouncer.h"

#include "protocol/EngineState.h"

#include <QAccessible>
#include <QLabel>

StatusAnnouncer::StatusAnnouncer(QLabel &line) : QObject(&line), m_line(line)
{
    setObjectName(QStringLiteral("Label1_announcer"));
    // A name of its own keeps the label from telling every new text; what it
    // is read as comes from here.
    m_line.setAccessibleName(QStringLiteral("状態"));
}

QString StatusAnnouncer::menuText()
{
    return QStringLiteral("ディスクのメニューを表示しています。");
}

QString StatusAnnouncer::stoppedText()
{
    return QStringLiteral("停止しました。");
}

QString StatusAnnouncer::spoken() const
{
    switch (m_situation) {
    case Situation::Menu:
        return menuText();
    case Situation::Stopped:
        return stoppedText();
    case Situation::Before:
    case Situation::Title:
        break;
    }
    return m_line.text();
}

void StatusAnnouncer::domainChanged(const EngineState &state)
{
    if (state.inTitle()) {
        // Told with the title's first time, which the line shows then.
        m_situation = Situation::Title;
        m_chapterTold.reset();
        return;
    }
    m_situation = state.inMenu() ? Situation::Menu : Situation::Stopped;
    tell();
}

void StatusAnnouncer::timeShown(const EngineProtocol::TimeReport &time)
{
    if (m_situation != Situation::Title || time.chapter < 0 || m_chapterTold == time.chapter)
        return;
    m_chapterTold = time.chapter;
    tell();
}

void StatusAnnouncer::announce(const QString &words)
{
    // The status bar's name stays the line's.
    notify(words);
}

void StatusAnnouncer::tell()
{
    // The status bar's name, for whoever reads it on request, then the
    // notification with the same words: the name first, so that a reader
    // caching it has the new one.
    QAccessibleEvent lineNamed(&m_line, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&lineNamed);
    notify(spoken());
}

void StatusAnnouncer::notify(const QString &words)
{
    ++m_told;
    m_lastTold = words;
    // Screen readers speak the notification as it shows.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
