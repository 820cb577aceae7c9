/*
 * Presents a status label to screen readers as one object with two sides: a widget with a name and
 * children, and a read-only text with character positions. The name comes from the announcer when
 * the label has one, while the text calls read the label afresh, so nothing is cached here. The
 * announcer is placed after the label's widget children, and childCount(), child() and
 * indexOfChild() have to agree on that place.
 */
#include "window/AccessibleStatusLine.h"

#include "window/StatusAnnouncer.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

AccessibleStatusLine::AccessibleStatusLine(QLabel *line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

QLabel *AccessibleStatusLine::line() const
{
    // The cast holds because the constructor accepts nothing but a QLabel.
    return static_cast<QLabel *>(widget());
}

StatusAnnouncer *AccessibleStatusLine::announcer() const
{
    // Searched for on each call and null when the label has no announcer, so callers check the
    // result.
    return widget()->findChild<StatusAnnouncer *>(QString(), Qt::FindDirectChildrenOnly);
}

QString AccessibleStatusLine::shown() const
{
    return line()->text();
}

void *AccessibleStatusLine::interface_cast(QAccessible::InterfaceType type)
{
    // The result is a void pointer, so the cast must first select the text base; a plain this
    // would point at the wrong part of the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleStatusLine::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name) {
        if (const StatusAnnouncer *told = announcer())
            return told->spoken();
        return shown();
    }
    return QAccessibleWidget::text(kind);
}

int AccessibleStatusLine::childCount() const
{
    return QAccessibleWidget::childCount() + (announcer() ? 1 : 0);
}

QAccessibleInterface *AccessibleStatusLine::child(int index) const
{
    const int widgets = QAccessibleWidget::childCount();
    // With two widget children, 0 and 1 go to the base class, 2 is the announcer and 3 gives null.
    if (index < widgets)
        return QAccessibleWidget::child(index);
    StatusAnnouncer *told = announcer();
    return index == widgets && told ? QAccessible::queryAccessibleInterface(told) : nullptr;
}

int AccessibleStatusLine::indexOfChild(const QAccessibleInterface *child) const
{
    // Without the test for an object, an interface that has none would match a missing announcer,
    // null being equal to null.
    if (child && child->object() && child->object() == announcer())
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}

void AccessibleStatusLine::selection(int /*selectionIndex*/, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString AccessibleStatusLine::text(int startOffset, int endOffset) const
{
    const QString all = shown();
    const int start = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    // A negative end means the end of the text, and an end before the start gives an empty string:
    // on "abcde", (2, -1) returns "cde" and (3, 1) returns "".
    const int end = endOffset < 0 ? static_cast<int>(all.size()) : std::clamp(endOffset, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
}

int AccessibleStatusLine::characterCount() const
{
    return static_cast<int>(shown().size());
}

QRect AccessibleStatusLine::characterRect(int offset) const
{
    // On the line's one line, from its left: the status line holds one line of
    // text at most.
    const QString all = shown();
    if (offset < 0 || offset >= all.size())
        return {};
    const QFontMetrics metrics(line()->font());
    const QRect contents = line()->contentsRect();
    const int left = contents.left() + metrics.horizontalAdvance(all.left(offset));
    const QRect local(left, contents.top(), metrics.horizontalAdvance(all.at(offset)), metrics.height());
    return QRect(line()->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleStatusLine::offsetAtPoint(const QPoint &point) const
{
    // The point is in screen coordinates, like the rectangles from characterRect(); a point
    // outside them all gives -1.
    for (int offset = 0; offset < characterCount(); ++offset) {
        if (characterRect(offset).contains(point))
            return offset;
    }
    return -1;
}

QString AccessibleStatusLine::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One run without attributes: the whole line.
    *startOffset = offset < 0 ? -1 : 0;
    *endOffset = offset < 0 ? -1 : characterCount();
    return {};
}
