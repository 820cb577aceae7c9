#include "window/StatusAnnouncer.h"

#include "player/DvdPlayer.h"

#include <QAccessible>
#include <QLabel>

StatusAnnouncer::StatusAnnouncer(DvdPlayer &player, QLabel &line) : QObject(&line), m_player(player), m_line(line)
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

void StatusAnnouncer::MSWebDVD1_DVDNotify(qint32 eventCode, const QVariant &param1, const QVariant & /*param2*/)
{
    if (eventCode == static_cast<qint32>(DvdEventCode::DomainChange)) {
        switch (static_cast<DvdDomain>(param1.toInt())) {
        case DvdDomain::Menu:
            m_situation = Situation::Menu;
            tell();
            break;
        case DvdDomain::Stopped:
            m_situation = Situation::Stopped;
            tell();
            break;
        case DvdDomain::Title:
            // Told with the title's first time, which the line shows then.
            m_situation = Situation::Title;
            m_chapterTold.reset();
            break;
        }
        return;
    }
    if (eventCode != static_cast<qint32>(DvdEventCode::CurrentHmsfTime) || m_situation != Situation::Title)
        return;
    try {
        const qint32 chapter = m_player.CurrentChapter();
        if (m_chapterTold == chapter)
            return;
        m_chapterTold = chapter;
        tell();
    } catch (const DvdError &) {
    }
}

void StatusAnnouncer::tell()
{
    ++m_told;
    m_lastTold = spoken();
    // The status bar's name, for whoever reads it on request, and the
    // notification with the same words, which screen readers speak as it
    // shows: the name first, so that a reader caching it has the new one.
    QAccessibleEvent lineNamed(&m_line, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&lineNamed);
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
