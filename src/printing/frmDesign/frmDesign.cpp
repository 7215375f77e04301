/*
 * Builds a right-to-left window with two empty containers above a button row, and sends the two
 * buttons' clicks to its own slots. The redesign button acts only through the controller given to
 * SetReportCtrl; the other button closes the window.
 */
#include "printing/frmDesign/frmDesign.h"

#include "datalib/CReportCtrl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace printing {

frmDesign::frmDesign(QWidget* parent) : FormBase(parent)
{
    setObjectName(QStringLiteral("frmDesign"));
    setWindowTitle(QStringLiteral("طراحي"));
    setLayoutDirection(Qt::RightToLeft);
    // With delete-on-close, closing through the cancel button also destroys the window and its
    // child widgets.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    picHeader = new QWidget(this);
    picHeader->setObjectName(QStringLiteral("picHeader"));
    picDetail = new QWidget(this);
    picDetail->setObjectName(QStringLiteral("picDetail"));
    layout->addWidget(picHeader);
    layout->addWidget(picDetail, 1);
    auto* buttons = new QHBoxLayout;
    cmdReDesign = new QPushButton(QStringLiteral("طراحي مجدد"), this);
    cmdReDesign->setObjectName(QStringLiteral("cmdReDesign"));
    cmdCancel = new QPushButton(QStringLiteral("بازگشت"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdReDesign);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cmdReDesign, &QPushButton::clicked, this, &frmDesign::cmdReDesign_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDesign::cmdCancel_Click);
    resize(460, 480);
}

void frmDesign::cmdReDesign_Click()
{
    // reportCtrl_ is a QPointer, so a controller destroyed in the meantime reads as null and the
    // click does nothing.
    if (reportCtrl_)
        reportCtrl_->Restart();
}

void frmDesign::cmdCancel_Click() { close(); }

}  // namespace printing
