// Readable QString and QByteArray values in GoogleTest failure messages.
#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Global, beside QString itself, so GoogleTest's printer finds them by argument lookup.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Lets a test append a QString to a failure message with <<.
inline std::ostream &operator<<(std::ostream &os, const QString &text)
{
    return os << text.toStdString();
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}
