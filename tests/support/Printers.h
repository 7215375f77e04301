#pragma once
// How Qt texts appear in test failure messages: QString as its text (Persian included),
// so that a failed comparison of captions, messages or SQL can be read.

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
