/*
 * Shows the platform print dialog over a high-resolution QPrinter and hands back a job that owns
 * that printer. The caller paints on device() and then calls finish(), which turns an Error or
 * Aborted printer state into false with a message. ServiceDefault makes one function-local
 * QtPrintDialog the service's default.
 */
#include "platform/ui/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace platform::ui {

namespace {

class PrinterJob : public PrintJob {
public:
    PrinterJob() : printer_(QPrinter::HighResolution) {}
    QPagedPaintDevice* device() override { return &printer_; }
    bool finish(QString* error) override
    {
        // Only these two states count as failure; any other state after painting returns true.
        if (printer_.printerState() == QPrinter::Error || printer_.printerState() == QPrinter::Aborted) {
            if (error)
                *error = QStringLiteral("The printer reported an error");
            return false;
        }
        return true;
    }
    QPrinter printer_;
};

}  // namespace

std::unique_ptr<PrintJob> QtPrintDialog::choose(QWidget* parent, const PrintRequest& request)
{
    auto job = std::make_unique<PrinterJob>();
    QPrinter& printer = job->printer_;
    printer.setDocName(request.documentName);
    printer.setFullPage(true);
    printer.setPageLayout(request.layout);
    // Zero to zero means no range, so a printout with no range chosen keeps toPage 0, which
    // PrintJob reads as "to the last page".
    printer.setFromTo(0, 0);
    if (request.showDialog) {
        QPrintDialog dialog(&printer, parent);
        // A request with pageCount 0 still offers page 1 as the maximum.
        dialog.setMinMax(1, std::max(1, request.pageCount));
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
    }
    // fromPage is 0 when no range was chosen, and clamping it keeps the job's numbering starting
    // at 1.
    job->fromPage = std::max(1, printer.fromPage());
    job->toPage = printer.toPage();
    return job;
}

}  // namespace platform::ui

namespace platform {
ui::PrintDialog& ServiceDefault<ui::PrintDialog>::instance()
{
    static ui::QtPrintDialog dialog;
    return dialog;
}
}  // namespace platform
