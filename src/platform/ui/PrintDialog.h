#pragma once
// The print dialog service: asks for a printer (or takes the default one without
// asking) and hands back a job to paint pages on. Tests install a double that prints
// to a PDF file.

#include "platform/os/Service.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QWidget;

namespace platform::ui {

struct PrintRequest {
    QString documentName;  // the job's name
    QPageLayout layout;    // paper, orientation and margins the pages were laid out for
    int pageCount = 0;
    bool showDialog = true;  // false: the default printer without asking
};

// One print job. Paint the pages on device() (its coordinates start at the paper's
// corner), calling newPage() between them, then finish().
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPagedPaintDevice* device() = 0;
    // The pages chosen, from 1; toPage 0 means to the last.
    int fromPage = 1;
    int toPage = 0;
    // False with the reason when the printer failed.
    virtual bool finish(QString* error) = 0;
};

class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // nullptr when the user cancelled.
    virtual std::unique_ptr<PrintJob> choose(QWidget* parent, const PrintRequest& request) = 0;
};

class QtPrintDialog : public PrintDialog {
public:
    std::unique_ptr<PrintJob> choose(QWidget* parent, const PrintRequest& request) override;
};

}  // namespace platform::ui

namespace platform {
template <>
struct ServiceDefault<ui::PrintDialog> {
    static ui::PrintDialog& instance();
};
}  // namespace platform

namespace platform::ui {
inline PrintDialog& printDialog() { return ServiceSlot<PrintDialog>::get(); }
}  // namespace platform::ui
