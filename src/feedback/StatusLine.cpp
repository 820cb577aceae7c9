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
    constexpr qlonglong kMin = std::numeric_limits<qint32>::min();
    constexpr qlonglong kMax = std::numeric_limits<qint32>::max();
    const auto inRange = [&](qlonglong whole) -> std::optional<qint32> {
        if (whole < kMin || whole > kMax)
            return std::nullopt;
        return static_cast<qint32>(whole);
    };
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return inRange(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong whole = value.toULongLong();
        return whole > static_cast<qulonglong>(kMax) ? std::nullopt : inRange(static_cast<qlonglong>(whole));
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString: {
        bool ok = true;
        const double number = value.metaType().id() == QMetaType::QString
                                  ? value.toString().trimmed().toDouble(&ok)
                                  : value.toDouble();
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        // Fractions round to the even neighbour, as numeric conversions do here.
        const double whole = std::nearbyint(number);
        if (whole < static_cast<double>(kMin) || whole > static_cast<double>(kMax))
            return std::nullopt;
        return static_cast<qint32>(whole);
    }
    default:
        return std::nullopt;
    }
}
