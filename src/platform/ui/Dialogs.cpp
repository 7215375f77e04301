/*
 * Implements the file and colour dialog services with Qt's dialogs. run sets up one QFileDialog
 * from a request, using qtFilterOf to turn the program's bar-separated filter into Qt's form. The
 * ServiceDefault specialisations hand out function-static Qt implementations.
 */
#include "platform/ui/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

namespace platform::ui {
namespace {

QString run(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(mode);
    // Open accepts only an existing file; save accepts any name, including a new one.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setLayoutDirection(Qt::RightToLeft);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(qtFilterOf(request.filter));
    // QFileDialog takes the suffix without its dot, so ".txt" and "txt" both become "txt".
    QString extension = request.defaultExtension;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    if (!extension.isEmpty())
        dialog.setDefaultSuffix(extension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Cancel, or no selection, gives an empty string, which is the services' sign of a cancelled
    // dialog.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

QString qtFilterOf(const QString& programFilter)
{
    const QStringList parts = programFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts come in description and pattern pairs. For example, "Text|*.txt;*.log" becomes "Text
    // (*.txt *.log)", because Qt separates patterns with spaces.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        filters << description;
    }
    // An odd leftover, as in "All|*.*|Raw", keeps "Raw" as a filter of its own; an empty one from
    // a trailing bar is dropped.
    if (parts.size() % 2 == 1 && !parts.last().isEmpty())
        filters << parts.last();
    return filters.join(QStringLiteral(";;"));
}

QString QtFileDialogs::openFileName(QWidget* parent, const FileDialogRequest& request)
{
    return run(parent, request, QFileDialog::AcceptOpen);
}

QString QtFileDialogs::saveFileName(QWidget* parent, const FileDialogRequest& request)
{
    return run(parent, request, QFileDialog::AcceptSave);
}

std::optional<QColor> QtColorDialog::chooseColor(QWidget* parent, const QColor& initial)
{
    // getColor returns an invalid colour on cancel, which becomes nullopt.
    const QColor color = QColorDialog::getColor(initial, parent);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

}  // namespace platform::ui

namespace platform {
ui::FileDialogs& ServiceDefault<ui::FileDialogs>::instance()
{
    static ui::QtFileDialogs dialogs;
    return dialogs;
}
ui::ColorDialog& ServiceDefault<ui::ColorDialog>::instance()
{
    static ui::QtColorDialog dialog;
    return dialog;
}
}  // namespace platform
