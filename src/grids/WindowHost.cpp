/*
 * Keeps one process-wide window host and sends every window opening through it. With no host set,
 * ShowMdiChild makes, names, captions and shows the window itself, then runs beforeLog and
 * afterShow in that order.
 */
#include "grids/WindowHost.h"

#include "grids/mdlReportSetting.h"
#include "platform/report/ReportViewer.h"

#include <QWidget>

namespace grids {

namespace {

WindowHost& host()
{
    static WindowHost value;
    return value;
}

}  // namespace

void SetWindowHost(WindowHost value)
{
    host() = std::move(value);
    // Report previews open through the same host, a new window per print request.
    if (host())
        InstallPreviewHost();
    else
        platform::report::SetPreviewHost({});
}

QWidget* ShowMdiChild(const QString& name, const WindowFactory& make, const OpenOptions& options)
{
    if (host())
        return host()(name, make, options);
    // Without a host only caption, beforeLog and afterShow are honoured; kind, centring, focus,
    // logging and newInstance are left to the host.
    QWidget* window = make ? make() : nullptr;
    if (!window)
        return nullptr;
    if (window->objectName().isEmpty())
        window->setObjectName(name);
    if (!options.caption.isEmpty())
        window->setWindowTitle(options.caption);
    window->show();
    if (options.beforeLog)
        options.beforeLog(window);
    if (options.afterShow)
        options.afterShow(window);
    return window;
}

}  // namespace grids
