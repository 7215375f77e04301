#pragma once
// How Qt texts appear in test failure messages. Every test file of this directory
// includes it, so that all of them print QString the same way.

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
