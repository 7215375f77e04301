/*
 * Test doubles behind the platform service interfaces: each records the calls it gets and answers
 * from fields the test sets. ServiceDoubles owns one double per service and, for its lifetime,
 * installs all twelve into their ServiceSlots, giving back to each slot on destruction what its
 * install returned. PdfJob lets the print double render real pages into a PDF file.
 */
#include "support/Doubles.h"

#include <QPdfWriter>

#include <QEventLoop>
#include <QTimer>

namespace testing_support {

using platform::ServiceSlot;

platform::SetClockResult FakeClock::setSystemDateTime(const QDateTime& local)
{
    // Every attempt is recorded, refused ones too, so a test can check what was asked.
    setCalls << local;
    platform::SetClockResult result;
    if (!refuseWith.isEmpty()) {
        result.error = refuseWith;
        platform::log().write(QStringLiteral("Setting the system clock failed: ") + refuseWith);
        return result;
    }
    // Only an accepted setting moves the clock; later now() calls return this value.
    now_ = local;
    result.ok = true;
    return result;
}

int ScriptedMessageBox::show(const QString& prompt, int flags, const QString& title)
{
    calls << MessageCall{prompt, flags, title};
    if (onShow)
        onShow(calls.last());
    // A positive openMilliseconds runs a nested event loop for that long before answering, so
    // timers and posted events are handled while the message is up.
    if (openMilliseconds > 0) {
        // The nested loop of a modal window.
        QEventLoop loop;
        QTimer::singleShot(openMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // With no scripted answer left, the answer of the default button among those the flags allow;
    // a default index out of range falls back to the first answer.
    const QList<int> options = platform::mb::answersOf(flags);
    return options.value(platform::mb::defaultButtonIndex(flags), options.first());
}

struct ServiceDoubles::Previous {
    platform::Clock* clock;
    platform::MessageBox* messages;
    platform::ProgramExit* exit;
    platform::ProcessLauncher* processes;
    platform::SettingsStore* settings;
    platform::UserAccount* user;
    platform::HostNetwork* network;
    platform::TextLog* log;
    platform::CommandLine* commandLine;
    platform::ui::FileDialogs* files;
    platform::ui::ColorDialog* colors;
    platform::ui::PrintDialog* printer;
};

// previous_ is declared after all the doubles, so each double is constructed before its address is
// installed; the pointer each install returns is kept for the destructor.
ServiceDoubles::ServiceDoubles()
    : previous_(std::make_unique<Previous>(Previous{
          ServiceSlot<platform::Clock>::install(&clock),
          ServiceSlot<platform::MessageBox>::install(&messages),
          ServiceSlot<platform::ProgramExit>::install(&exit),
          ServiceSlot<platform::ProcessLauncher>::install(&processes),
          ServiceSlot<platform::SettingsStore>::install(&settings),
          ServiceSlot<platform::UserAccount>::install(&user),
          ServiceSlot<platform::HostNetwork>::install(&network),
          ServiceSlot<platform::TextLog>::install(&log),
          ServiceSlot<platform::CommandLine>::install(&commandLine),
          ServiceSlot<platform::ui::FileDialogs>::install(&files),
          ServiceSlot<platform::ui::ColorDialog>::install(&colors),
          ServiceSlot<platform::ui::PrintDialog>::install(&printer),
      }))
{
}

ServiceDoubles::~ServiceDoubles()
{
    // The destructor body runs before the members are destroyed, so every slot is handed back its
    // earlier pointer while the doubles still exist.
    ServiceSlot<platform::Clock>::install(previous_->clock);
    ServiceSlot<platform::MessageBox>::install(previous_->messages);
    ServiceSlot<platform::ProgramExit>::install(previous_->exit);
    ServiceSlot<platform::ProcessLauncher>::install(previous_->processes);
    ServiceSlot<platform::SettingsStore>::install(previous_->settings);
    ServiceSlot<platform::UserAccount>::install(previous_->user);
    ServiceSlot<platform::HostNetwork>::install(previous_->network);
    ServiceSlot<platform::TextLog>::install(previous_->log);
    ServiceSlot<platform::CommandLine>::install(previous_->commandLine);
    ServiceSlot<platform::ui::FileDialogs>::install(previous_->files);
    ServiceSlot<platform::ui::ColorDialog>::install(previous_->colors);
    ServiceSlot<platform::ui::PrintDialog>::install(previous_->printer);
}

namespace {

class PdfJob : public platform::ui::PrintJob {
public:
    PdfJob(PdfPrintDialog& dialog, const platform::ui::PrintRequest& request)
        : dialog_(dialog), writer_(dialog.path)
    {
        // Pages are written at 1200 dots per inch, titled with the request's document name.
        writer_.setResolution(1200);
        writer_.setTitle(request.documentName);
        QPageLayout layout = request.layout;
        // Pages are drawn from the paper's corner, as on a printer in full-page mode.
        layout.setMargins(QMarginsF());
        writer_.setPageLayout(layout);
    }
    QPagedPaintDevice* device() override { return &writer_; }
    bool finish(QString* error) override
    {
        // Counted whether or not the job fails, so a test sees how many jobs ended.
        ++dialog_.finished;
        if (!dialog_.failWith.isEmpty()) {
            if (error)
                *error = dialog_.failWith;
            return false;
        }
        return true;
    }

private:
    PdfPrintDialog& dialog_;
    QPdfWriter writer_;
};

}  // namespace

std::unique_ptr<platform::ui::PrintJob> PdfPrintDialog::choose(QWidget*, const platform::ui::PrintRequest& request)
{
    requests << request;
    // An empty path stands for the user cancelling: the request is still recorded, but no job is
    // returned.
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<PdfJob>(*this, request);
}

void ServiceDoubles::setCommandLine(const QString& text)
{
    // Assigns into the installed member itself, so the slot, which holds its address, sees the new
    // text without another install.
    commandLine = platform::FixedCommandLine(text);
}

}  // namespace testing_support
