#pragma once

#include <QVariant>

#include <optional>

class DvdPlayer;
class QLabel;

// The status line: the chapter that is playing and the time, rewritten on every
// time report of the DVD component.
class StatusLine
{
public:
    StatusLine(DvdPlayer &player, QLabel &label);

    void MSWebDVD1_DVDNotify(qint32 eventCode, const QVariant &param1, const QVariant &param2);

    // A variant as a 32-bit integer, or nothing when it does not convert.
    [[nodiscard]] static std::optional<qint32> toInt32(const QVariant &value);

private:
    DvdPlayer &m_player;
    QLabel &m_label;
};
