/*
 * Gives GoogleTest readable text for Qt values. It finds PrintTo by argument-dependent lookup, so
 * these overloads must stay in the global namespace, where the Qt types live; a size prints as 720
 * x 480.
 */
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QStringList &value, std::ostream *out)
{
    *out << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QSize &value, std::ostream *out)
{
    *out << value.width() << " x " << value.height();
}

inline void PrintTo(const QRect &value, std::ostream *out)
{
    *out << '(' << value.x() << ", " << value.y() << ", " << value.width() << " x " << value.height() << ')';
}
