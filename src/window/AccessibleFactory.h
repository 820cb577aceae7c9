#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// What screen readers are told of the window's own controls, where the
// toolkit's own view does not fit them: the window, its status line.
namespace AccessibleFactory {

// Installed once, before the window is made.
void install();

// The interface for one object, or nothing where the toolkit's serves.
[[nodiscard]] QAccessibleInterface *create(const QString &className, QObject *object);

} // namespace AccessibleFactory
