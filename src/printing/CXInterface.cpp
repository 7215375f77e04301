/*
 * Maps the library's command names to picture names and dresses SarCommand buttons with the
 * matching CommandIcon and a tooltip. It also makes the printout and design windows for a report
 * controller. SetCommandProperties goes from command name to CommandResource to CommandIcon. A
 * command missing from the first table is left as it is, while a resource with no drawing throws.
 */
#include "printing/CXInterface.h"

#include "datalib/SarCommand.h"
#include "printing/CommandIcons.h"
#include "printing/frmDesign/frmDesign.h"
#include "printing/rptPublic/rptPublic.h"

#include <QToolButton>

#include <stdexcept>

namespace printing {

namespace {

// Only these two keep their text next to the picture; every other dressed button shows the picture
// alone.
bool keepsCaption(const QString& commandName)
{
    return commandName == QLatin1String("BatchSave") || commandName == QLatin1String("BatchAbort");
}

// A caption as the tooltip shows it: without the "&" that marks its access key.
QString withoutAccessKey(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    // Each & is dropped and the character after it is kept as it is, so "&Save" gives "Save" and
    // "A&&B" gives "A&B". A trailing & is dropped as well.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 >= caption.size())
                break;
            ++i;
        }
        text += caption[i];
    }
    return text;
}

}  // namespace

QString CXInterface::CommandResource(const QString& aCommandName)
{
    static const struct {
        const char* command;
        const char* resource;
    } table[] = {
        {"Next", "BACKOVER"},  {"Last", "SkipTop1"},  {"Prev", "NextOver"},  {"First", "SkipTop2"},
        {"New", "mNew"},       {"Edit", "mEdit"},     {"Delete", "XDel3"},   {"Find", "mFind"},
        {"Filter", "mFilter"}, {"Refresh", "mDataeX"}, {"Print", "mPrint"},  {"Close", "mClose"},
        {"Save", "mSave"},     {"Abort", "F1"},       {"BatchSave", "mSave"}, {"BatchAbort", "F1"},
    };
    // The match is exact and case-sensitive; a name not in the table gives an empty string.
    for (const auto& entry : table) {
        if (aCommandName == QLatin1String(entry.command))
            return QString::fromLatin1(entry.resource);
    }
    return QString();
}

void CXInterface::SetCommandProperties(QObject* aDataView, QAbstractButton* aCommand, const QString& aCommandName,
                                       bool aVertical)
{
    Q_UNUSED(aDataView);
    Q_UNUSED(aVertical);
    // The check goes by type name, so any other kind of button is left untouched even when its
    // command name is known.
    if (!aCommand || datalib::TypeName(aCommand) != QLatin1String("SarCommand"))
        return;
    const QString resource = CommandResource(aCommandName);
    if (resource.isEmpty())
        return;

    const QIcon icon = CommandIcon(resource);
    // A resource name that has no drawing is treated as an error rather than skipped.
    if (icon.isNull())
        throw std::runtime_error("no picture for the command " + aCommandName.toStdString());
    aCommand->setIcon(icon);

    const bool keepCaption = keepsCaption(aCommandName);
    if (auto* button = qobject_cast<QToolButton*>(aCommand))
        button->setToolButtonStyle(keepCaption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // Delete and Refresh need no extra display switch here: every picture is drawn
    // on a transparent ground already.

    if (aCommand->toolTip().isEmpty())
        aCommand->setToolTip(withoutAccessKey(aCommand->text()));
    // The text is cleared only after the tooltip has been built from it.
    if (!keepCaption)
        aCommand->setText(QString());
}

platform::report::Report* CXInterface::GetReportForm(datalib::CReportCtrl* aReportCtrl)
{
    // The report is made without a parent, so whoever receives the pointer must delete it.
    auto* report = new rptPublic();
    report->SetReportCtrl(aReportCtrl);
    return report;
}

QWidget* CXInterface::GetDesignForm(datalib::CReportCtrl* aReportCtrl, QString& apicDetailName,
                                    QString& apicHeaderName)
{
    auto* form = new frmDesign();
    form->SetReportCtrl(aReportCtrl);
    // These fixed names are handed back through the out parameters for the caller to find the
    // form's containers.
    apicDetailName = QStringLiteral("picDetail");
    apicHeaderName = QStringLiteral("picHeader");
    return form;
}

}  // namespace printing
