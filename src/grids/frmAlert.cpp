/*
 * Builds the fixed-size red alert dialog, which holds one read-only right-to-left text box, and
 * shows text in it on request. ShowAlert calls Load before it sets the text, shows the window and
 * raises it.
 */
#include "grids/frmAlert.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace grids {

frmAlert::frmAlert(QWidget* parent) : FormBase(parent)
{
    setObjectName(QStringLiteral("frmAlert"));
    setWindowTitle(QStringLiteral("هشدار"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    SetKeyPreview(true);
    // It keeps the place it opens at; centring would put it over the reports.
    SetSetupAtLoad(false);
    setAutoFillBackground(true);
    // With autofill on, this palette's Window role paints the form's background red.
    QPalette red = palette();
    red.setColor(QPalette::Window, QColor(192, 0, 0));
    setPalette(red);
    resize(230, 152);
    txtAlertMSG = new QPlainTextEdit(this);
    txtAlertMSG->setObjectName(QStringLiteral("txtAlertMSG"));
    txtAlertMSG->setReadOnly(true);
    txtAlertMSG->setFrameShape(QFrame::NoFrame);
    txtAlertMSG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAlertMSG->setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    txtAlertMSG->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtAlertMSG);
}

void frmAlert::Form_Load()
{
    // 70 / 15 is integer division, so the form moves to (4, 4): relative to its parent, or on the
    // screen when it has none.
    move(70 / 15, 70 / 15);
}

void frmAlert::ShowAlert(const QString& text)
{
    Load();
    txtAlertMSG->setPlainText(text);
    // The alignment goes into the document's default option after the text is set, so every
    // paragraph of the new text is right aligned.
    QTextOption option = txtAlertMSG->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight);
    txtAlertMSG->document()->setDefaultTextOption(option);
    txtAlertMSG->update();
    show();
    raise();
}

}  // namespace grids
