#pragma once
// The data library's text log (the .log file named after the executable), a service.

#include "platform/os/Service.h"

#include <QString>

namespace platform {

// The library's own text log: one timestamped line per entry, appended to a file.
// Nothing secret is ever handed to it. Without a file it writes nothing.
class TextLog {
public:
    virtual ~TextLog() = default;
    virtual void setFileName(const QString& path) = 0;
    virtual QString fileName() const = 0;
    virtual void write(const QString& line) = 0;
};

class FileTextLog : public TextLog {
public:
    void setFileName(const QString& path) override { path_ = path; }
    QString fileName() const override { return path_; }
    void write(const QString& line) override;

private:
    QString path_;
};

template <>
struct ServiceDefault<TextLog> {
    static TextLog& instance();
};

inline TextLog& log() { return ServiceSlot<TextLog>::get(); }

}  // namespace platform
