#include "grids/WindowHost.h"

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
}

QWidget* ShowMdiChild(const QString& name, const WindowFactory& make, const OpenOptions& options)
{
    if (host())
        return host()(name, make, options);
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
