/*
 * Builds the fixed layout of a two-column product list: a group header with bold, bordered,
 * centred captions over name and code, and a detail band whose two word-wrapped boxes sit under
 * them. Page header and footer have zero height, so only those two bands print.
 */
#include "printing/DsrKalaName/DsrKalaName.h"

namespace printing {

using platform::report::Band;
using platform::report::ControlKind;

DsrKalaName::DsrKalaName(QObject* parent) : Report(parent)
{
    name = QStringLiteral("DsrKalaName");
    setObjectName(name);
    // The columns fill the print width exactly: 90 + 2700 = 2790 where the code starts, and 2790 +
    // 1080 = 3870.
    PrintWidth = 3870;
    PageHeader().height = 0;
    Band& header = AddGroup(QString(), 630, 0);
    auto& name = header.Add(ControlKind::Label, QStringLiteral("Label1"), 90, 90, 2700, 540);
    name.text = QStringLiteral("نام كالا");
    auto& code = header.Add(ControlKind::Label, QStringLiteral("Label2"), 2790, 90, 1080, 540);
    code.text = QStringLiteral("كد كالا");
    for (auto* label : {&name, &code}) {
        label->bold = true;
        label->border = true;
        label->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    }
    Detail().height = 810;
    auto& kalaName = Detail().Add(ControlKind::TextBox, QStringLiteral("F_KalaName"), 90, 0, 2700, 810);
    auto& kalaCode = Detail().Add(ControlKind::TextBox, QStringLiteral("F_KalaCode"), 2790, 0, 1080, 810);
    for (auto* box : {&kalaName, &kalaCode}) {
        box->border = true;
        box->wordWrap = true;
    }
    PageFooter().height = 0;
    // The design-time source; the caller replaces connection and statement.
    DataControl1.SetSource(nullptr, QStringLiteral("select 1,1"));
}

}  // namespace printing
