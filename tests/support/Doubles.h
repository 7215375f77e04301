#pragma once
// Test doubles of the platform services. Each records what it was asked and answers
// from what the test set up; install one for a test's scope with ScopedService.

#include "platform/os/Clock.h"
#include "platform/os/CommandLine.h"
#include "platform/os/HostNetwork.h"
#include "platform/os/Interaction.h"
#include "platform/os/ProcessLauncher.h"
#include "platform/os/SettingsStore.h"
#include "platform/os/TextLog.h"
#include "platform/os/UserAccount.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PrintDialog.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace testing_support {

class FakeClock : public platform::Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0))) : now_(std::move(now)) {}
    QDateTime now() const override { return now_; }
    platform::SetClockResult setSystemDateTime(const QDateTime& local) override;

    void setNow(const QDateTime& now) { now_ = now; }
    void setToday(const QDate& date) { now_.setDate(date); }
    // When set, setting the clock is refused with this reason (and the clock stays).
    QString refuseWith;
    QList<QDateTime> setCalls;

private:
    QDateTime now_;
};

struct MessageCall {
    QString prompt;
    int flags = 0;
    QString title;
};

class ScriptedMessageBox : public platform::MessageBox {
public:
    int show(const QString& prompt, int flags, const QString& title) override;
    // Answers given in order; when none is left, the default button's answer.
    std::deque<int> answers;
    QList<MessageCall> calls;
    // Runs inside show(), e.g. to check state while the message is up.
    std::function<void(const MessageCall&)> onShow;
    // As a real message box: while "open" for this long, the event loop runs (timers
    // fire, posted events are delivered) before the answer comes back. 0: at once.
    int openMilliseconds = 0;
};

class RecordingProgramExit : public platform::ProgramExit {
public:
    void exit(int code) override
    {
        requested_ = true;
        code_ = code;
        ++calls;
    }
    bool exitRequested() const override { return requested_; }
    int exitCode() const override { return code_; }
    int calls = 0;

private:
    bool requested_ = false;
    int code_ = 0;
};

class FakeProcessLauncher : public platform::ProcessLauncher {
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        started << (QStringList{program} + arguments);
        return result;
    }
    bool result = true;
    QList<QStringList> started;
};

class MemorySettingsStore : public platform::SettingsStore {
public:
    QString value(const QString& application, const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const override
    {
        return values.value(path(application, section, key), defaultValue);
    }
    void setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override
    {
        values.insert(path(application, section, key), value);
    }
    QHash<QString, QString> section(const QString& application, const QString& section) const override
    {
        ++sectionReads;
        QHash<QString, QString> found;
        const QString prefix = application + QLatin1Char('|') + section + QLatin1Char('|');
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (it.key().startsWith(prefix))
                found.insert(it.key().mid(prefix.size()), it.value());
        return found;
    }
    bool setValues(const QString& application, const QString& section,
                   const QList<std::pair<QString, QString>>& pairs, QString* error = nullptr) override
    {
        if (!writeError.isEmpty()) {
            if (error)
                *error = writeError;
            return false;
        }
        for (const auto& [key, value] : pairs)
            values.insert(path(application, section, key), value);
        return true;
    }
    static QString path(const QString& application, const QString& section, const QString& key)
    {
        return application + QLatin1Char('|') + section + QLatin1Char('|') + key;
    }
    QMap<QString, QString> values;
    mutable int sectionReads = 0;
    QString writeError;  // set: every write of a section fails with it
};

class FakeUserAccount : public platform::UserAccount {
public:
    explicit FakeUserAccount(QString name = QStringLiteral("tester")) : name_(std::move(name)) {}
    QString loginName() const override { return name_; }

private:
    QString name_;
};

class FakeHostNetwork : public platform::HostNetwork {
public:
    Startup startup() override { return startupResult; }
    int cleanup() override { return cleanupError; }
    bool hostName(QString& name, int& error) override
    {
        name = host;
        error = hostNameError;
        return hostNameError == 0;
    }
    QString firstIPv4Address(const QString& name) override
    {
        lookedUp << name;
        return address;
    }

    Startup startupResult;
    int cleanupError = 0;
    QString host = QStringLiteral("station-7");
    int hostNameError = 0;
    QString address = QStringLiteral("192.168.12.34");
    QStringList lookedUp;
};

class MemoryTextLog : public platform::TextLog {
public:
    void setFileName(const QString& path) override { path_ = path; }
    QString fileName() const override { return path_; }
    void write(const QString& line) override { lines << line; }
    QStringList lines;

private:
    QString path_;
};

class ScriptedFileDialogs : public platform::ui::FileDialogs {
public:
    QString openFileName(QWidget*, const platform::ui::FileDialogRequest& request) override
    {
        requests << request;
        return next();
    }
    QString saveFileName(QWidget*, const platform::ui::FileDialogRequest& request) override
    {
        requests << request;
        return next();
    }
    std::deque<QString> paths;  // an empty text is a cancel
    QList<platform::ui::FileDialogRequest> requests;

private:
    QString next()
    {
        if (paths.empty())
            return QString();
        QString path = paths.front();
        paths.pop_front();
        return path;
    }
};

class ScriptedColorDialog : public platform::ui::ColorDialog {
public:
    std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override
    {
        initials << initial;
        return answer;
    }
    std::optional<QColor> answer;
    QList<QColor> initials;
};

// The print dialog: records each request and prints to a PDF file (path), or cancels
// when path is empty. failWith makes the job's finish report a printer error.
class PdfPrintDialog : public platform::ui::PrintDialog {
public:
    std::unique_ptr<platform::ui::PrintJob> choose(QWidget* parent, const platform::ui::PrintRequest& request) override;
    QString path;
    QString failWith;
    QList<platform::ui::PrintRequest> requests;
    int finished = 0;
};

// Installs a double of every service for one test; each member may be adjusted.
struct ServiceDoubles {
    FakeClock clock;
    ScriptedMessageBox messages;
    RecordingProgramExit exit;
    FakeProcessLauncher processes;
    MemorySettingsStore settings;
    FakeUserAccount user;
    FakeHostNetwork network;
    MemoryTextLog log;
    platform::FixedCommandLine commandLine;
    ScriptedFileDialogs files;
    ScriptedColorDialog colors;
    PdfPrintDialog printer;

    ServiceDoubles();
    ~ServiceDoubles();
    ServiceDoubles(const ServiceDoubles&) = delete;
    ServiceDoubles& operator=(const ServiceDoubles&) = delete;

    void setCommandLine(const QString& text);

private:
    struct Previous;
    std::unique_ptr<Previous> previous_;
};

}  // namespace testing_support
