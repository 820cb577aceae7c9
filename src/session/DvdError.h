#pragma once

#include <QString>

#include <stdexcept>

// A failed call on the DVD component. The description is the component's own
// text, written for the user; callers show it unchanged or drop it.
class DvdError : public std::runtime_error
{
public:
    explicit DvdError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }

    [[nodiscard]] const QString &description() const noexcept { return m_description; }

private:
    QString m_description;
};
