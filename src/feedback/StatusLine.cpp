#include "feedback/StatusLine.h"

#include "player/DvdPlayer.h"

#include <QLabel>

#include <cmath>
#include <limits>

StatusLine::StatusLine(DvdPlayer &player, QLabel &label) : m_player(player), m_label(label) {}

void StatusLine::MSWebDVD1_DVDNotify(qint32 eventCode, const QVariant &param1, const QVariant & /*param2*/)
{
    if (eventCode != static_cast<qint32>(DvdEventCode::CurrentHmsfTime))
        return;
    // Any failure leaves the line as it was, without a word.
    try {
        const qint32 chapter = m_player.CurrentChapter();
        const std::optional<qint32> timeCode = toInt32(param1);
        if (!timeCode)
            return;
        const QString time = m_player.DVDTimeCode2bstr(*timeCode);
        m_label.setText(QStringLiteral(" [ Chapter.") + QString::number(chapter) + QStringLiteral(" - ")
                        + time.left(8) + QStringLiteral(" ]"));
    } catch (const DvdError &) {
    }
}

std::optional<qint32> StatusLine::toInt32(const QVariant &value)
{
    constexpr double kMin = std::numeric_limits<qint32>::min();
    constexpr double kMax = std::numeric_limits<qint32>::max();
    double number = 0.0;
    switch (value.metaType().id()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        bool ok = false;
        const qlonglong whole = value.toLongLong(&ok);
        if (!ok && value.metaType().id() == QMetaType::ULongLong)
            return std::nullopt;
        number = static_cast<double>(whole);
        if (value.metaType().id() == QMetaType::ULongLong && value.toULongLong() > static_cast<qulonglong>(kMax))
            return std::nullopt;
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    if (!std::isfinite(number))
        return std::nullopt;
    // Fractions round to the even neighbour, as numeric conversions do here.
    number = std::nearbyint(number);
    if (number < kMin || number > kMax)
        return std::nullopt;
    return static_cast<qint32>(number);
}
