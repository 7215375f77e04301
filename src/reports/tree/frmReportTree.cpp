/*
 * Builds the comparison window by hand: option groups in a top strip, the data view's grid area in
 * the middle, and the colour legend and buttons at the bottom. Form_Load creates the data view on
 * the connection. cmdOk_Click reads the options into inputs, gives the view the fields and filter,
 * refreshes it, then dresses the grid, shows the counts, restores saved columns and sets the
 * caption. lastRun_ holds the inputs of the last successful run. A failed refresh puts the view
 * back to them, and the totals window opens on them together with the view's filter.
 */
#include "reports/tree/frmReportTree.h"

#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/GridExport.h"
#include "grids/Shape.h"
#include "grids/frmShowHideCols.h"
#include "platform/db/Error.h"
#include "platform/grid/FlexGrid.h"
#include "reports/tree/ReportTreeRun.h"
#include "reports/tree/frmReportTree_Sum.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

using namespace platform::grid;

namespace {

// Used both as the object name and as the key under which this window's column settings are loaded
// and saved. The totals window uses a key of its own.
const QString kWindowName = QStringLiteral("frmReportTree");

// Radio buttons that share a group box as parent are mutually exclusive under Qt's
// auto-exclusivity, so each frame holds one choice.
QRadioButton* option(QGroupBox* frame, QVBoxLayout* layout, const char* name, const char* caption, bool checked = false)
{
    auto* button = new QRadioButton(QString::fromUtf8(caption), frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setChecked(checked);
    layout->addWidget(button);
    return button;
}

// Hands the new box's layout back through layout, so the option calls that follow add to it. The
// same variable is reused for each frame, so every frame's options must come right after its frame
// call.
QGroupBox* frame(QWidget* parent, const char* name, const char* caption, QVBoxLayout*& layout)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Changes WindowText on a copy of the label's palette, so only the text colour changes.
void colourLabel(QLabel* label, WinColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(palette);
}

}  // namespace

frmReportTree::frmReportTree(datalib::CConnection* connection, QWidget* parent)
    : grids::FormBase(parent), connection_(connection)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("گزارش مقايسه  توليد و فروش"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The size is given in twips and divided down to pixels.
    resize(14910 / kTwipsPerPixel, 9315 / kTwipsPerPixel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    picFilter = new QWidget(this);
    picFilter->setObjectName(QStringLiteral("picFilter"));
    auto* filters = new QHBoxLayout(picFilter);
    filters->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* in = nullptr;
    fraCol = frame(picFilter, "fraCol", "ترتيب ستونها", in);
    optColSubject = option(fraCol, in, "optColSubject", "بر حسب موضوع", true);
    optColTime = option(fraCol, in, "optColTime", "بر حسب دوره");
    fraGroup = frame(picFilter, "fraGroup", "گروه بندي هر محصول", in);
    optGroup = option(fraGroup, in, "optGroup", "با گروه بندي", true);
    optGroupNo = option(fraGroup, in, "optGroupNo", "بدون گروه بندي");
    fraSal = frame(picFilter, "fraSal", "سال ", in);
    optSalAll = option(fraSal, in, "optSalAll", "سال جاري و گذشته", true);
    optOldSal = option(fraSal, in, "optOldSal", "سال گذشته");
    optNowSal = option(fraSal, in, "optNowSal", "سال جاري");
    fraAlert = frame(picFilter, "fraAlert", "وضعيت محصولات", in);
    optAlertAll = option(fraAlert, in, "optAlertAll", "كل محصولات", true);
    optAlertRed = option(fraAlert, in, "optAlertRed", "فقط قرمز - زير 40%");
    optAlertRedYellow = option(fraAlert, in, "optAlertRedYellow", "قرمز و زرد - زير 60%");
    optAlertBlue = option(fraAlert, in, "optAlertBlue", "فقط آبي - بالاي 130%");
    fraBrand = frame(picFilter, "fraBrand", "شركت پخش", in);
    optBrandAll = option(fraBrand, in, "optBrandAll", "هر دو", true);
    optBrandMirtash = option(fraBrand, in, "optBrandMirtash", "ميرتاش پخش");
    optBrandNosar = option(fraBrand, in, "optBrandNosar", "پخش نوسار");
    // Hidden: merging stays on.
    Frame1 = frame(picFilter, "Frame1", "ادغام مشخصات محصول", in);
    optMerge = option(Frame1, in, "optMerge", "ادغام مشخسات", true);
    optMergeNo = option(Frame1, in, "optMergeNo", "به تفكيك سطر");
    // Inputs never reads optMerge or optMergeNo.
    Frame1->hide();
    for (QWidget* w : {static_cast<QWidget*>(fraCol), static_cast<QWidget*>(fraGroup), static_cast<QWidget*>(fraSal),
                       static_cast<QWidget*>(fraAlert), static_cast<QWidget*>(fraBrand), static_cast<QWidget*>(Frame1)})
        filters->addWidget(w);
    cmdOk = button(picFilter, "cmdOk", "تاييد");
    cmdOk->setMinimumHeight(40);
    filters->addWidget(cmdOk, 0, Qt::AlignBottom);
    filters->addStretch();
    layout->addWidget(picFilter);

    auto* middle = new QHBoxLayout;
    PicG = new QWidget(this);
    PicG->setObjectName(QStringLiteral("PicG"));
    PicN = new QWidget(this);
    PicN->setObjectName(QStringLiteral("PicN"));
    middle->addWidget(PicG, 1);
    middle->addWidget(PicN);  // the left strip of a right-to-left window
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    Frame2 = new QGroupBox(QStringLiteral("تعداد رنگها - برحسب درصد موجودي مطلوب"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* legend = new QHBoxLayout(Frame2);
    legend->setContentsMargins(6, 2, 6, 2);
    // Each call adds a coloured circle and its label to the legend. showCounts later writes the
    // counts into the labels.
    const auto key = [&](grids::Shape*& shape, QLabel*& label, const char* shapeName, const char* labelName,
                         const char* caption, WinColor fill) {
        shape = new grids::Shape(grids::Shape::Circle, Frame2);
        shape->setObjectName(QString::fromLatin1(shapeName));
        shape->SetFillColor(fill);
        shape->setFixedSize(16, 16);
        label = new QLabel(QString::fromUtf8(caption), Frame2);
        label->setObjectName(QString::fromLatin1(labelName));
        legend->addWidget(shape);
        legend->addWidget(label);
        legend->addSpacing(12);
    };
    key(ShpRed, lblRed, "ShpRed", "lblRed", "قرمز", RGB(255, 0, 0));
    key(ShpYellow, lblYellow, "ShpYellow", "lblYellow", "زرد", RGB(255, 255, 0));
    key(ShpBlue, lblBlue, "ShpBlue", "lblBlue", "آبي", RGB(0, 0, 255));
    bottom->addWidget(Frame2);
    cmdShowSum = button(this, "cmdShowSum", "نمايش سرجمع");
    cmdShowHideCols = button(this, "cmdShowHideCols", "انتخاب ستونها");
    cmdExcel = button(this, "cmdExcel", "EXCEL");
    for (QPushButton* b : {cmdShowSum, cmdShowHideCols, cmdExcel})
        bottom->addWidget(b);
    bottom->addStretch();
    PicC = new QWidget(this);
    PicC->setObjectName(QStringLiteral("PicC"));
    bottom->addWidget(PicC);  // bottom left
    layout->addLayout(bottom);

    // Only clicked is connected, so setChecked calls made in code never run these handlers.
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(optSalAll, &QRadioButton::clicked, this, [this] { optSalAll_Click(); });
    // The clicked button is passed in, so the handler can check that it really ended up checked.
    connect(optOldSal, &QRadioButton::clicked, this, [this] { optOneYear_Click(optOldSal); });
    connect(optNowSal, &QRadioButton::clicked, this, [this] { optOneYear_Click(optNowSal); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdShowHideCols, &QPushButton::clicked, this, [this] { cmdShowHideCols_Click(); });
    connect(cmdShowSum, &QPushButton::clicked, this, [this] { cmdShowSum_Click(); });
}

frmReportTree::~frmReportTree()
{
    // Form_Unload resets view_, so Done runs here only when the window goes away without an
    // unload.
    if (view_)
        view_->Done();
}

// Must run before any report. cmdOk_Click and the totals reach it through Load().
void frmReportTree::Form_Load()
{
    // InitDataView
    if (!connection_)
        connection_ = grids::ReportConnection();
    // This throws when neither the constructor nor the session supplies a connection.
    if (!connection_)
        throw db::Error(QStringLiteral("There is no reporting connection."));
    view_ = grids::CreateDataView(connection_);
    view_->Init(PicG, nullptr, PicC, PicN, 208);
    view_->SetTableName(ReportTreeQuery::TableName());
    view_->SetSQLOrderBy(ReportTreeQuery::OrderBy());
    view_->SetAccessRight(8);
    view_->SetEditInGrid(false);
    view_->Grid()->SetSubtotalPosition(kSubtotalBelow);
    // Sets currentYear_ before any run, so CurrentYear() and PreviousYear() have values from the
    // start.
    currentYear_ = ReportTreeRun::CurrentJalaliYear();
}

void frmReportTree::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    if (view_)
        view_->Done();
    view_.reset();
}

// The radio buttons in a group are exclusive, so at most one test in each chain is true. The final
// branch catches the "all"/"both" button and also the case where nothing is checked.
ReportTreeInputs frmReportTree::Inputs() const
{
    ReportTreeInputs inputs = ReportTreeInputs::ForYear(ReportTreeRun::CurrentJalaliYear());
    inputs.columns = optColTime->isChecked() ? TreeColumns::Period : TreeColumns::Subject;
    inputs.group = optGroup->isChecked();
    inputs.years = optOldSal->isChecked()   ? TreeYears::Previous
                   : optNowSal->isChecked() ? TreeYears::Current
                                            : TreeYears::Both;
    inputs.alert = optAlertBlue->isChecked()        ? TreeAlert::Blue
                   : optAlertRed->isChecked()       ? TreeAlert::Red
                   : optAlertRedYellow->isChecked() ? TreeAlert::RedYellow
                                                    : TreeAlert::All;
    inputs.brand = optBrandNosar->isChecked()     ? TreeBrand::Nosar
                   : optBrandMirtash->isChecked() ? TreeBrand::Mirtash
                                                  : TreeBrand::Both;
    return inputs;
}

// Fields are cleared first and then added in the order that Fields returns for the column choice,
// which sets the column order of the grid.
void frmReportTree::setFields(TreeColumns columns)
{
    view_->Fields().Clear();
    for (const TreeField& field : ReportTreeQuery::Fields(columns))
        view_->Fields().Add(field.name, nullptr, 0, field.caption);
}

void frmReportTree::cmdOk_Click()
{
    // Load() makes sure Form_Load has created the view before the view is used.
    if (!Load() || !view_)
        return;
    // The years of today, at every run.
    const ReportTreeInputs inputs = Inputs();
    FlexGrid* g = view_->Grid();
    // The grid area is hidden while fields, filter and rows change, and shown again on both the
    // success path and the failure path.
    PicG->hide();
    try {
        setFields(inputs.columns);
        view_->SetSQLWhere(ReportTreeQuery::Filter(inputs));
        view_->Refresh();
    } catch (const db::Error& error) {
        // The grid keeps what it showed, and the view the statement of those rows.
        if (lastRun_) {
            setFields(lastRun_->columns);
            view_->SetSQLWhere(ReportTreeQuery::Filter(*lastRun_));
        } else {
            view_->Fields().Clear();
            view_->SetSQLWhere(QString());
        }
        PicG->show();
        datalib::ReportError(error);
        return;
    }
    // Year, lastRun_ and counts change only after a successful refresh.
    currentYear_ = inputs.currentYear;
    lastRun_ = inputs;
    counts_ = ReportTreeDress::FormatTree(*g, inputs);
    ReportTreeDress::DressScreen(*g);
    showCounts();
    // Saved column visibility is applied after dressing, so it acts on the final columns.
    grids::frmShowHideCols::LoadColsSetting(g, kWindowName);
    // This calls _sp_GetLastExec at every run, so the caption shows the build time as of this run.
    setWindowTitle(ReportTreeRun::Caption(ReportTreeRun::LastBuildText(*connection_)));
    PicG->show();
}

void frmReportTree::showCounts()
{
    lblBlue->setText(QStringLiteral("تعداد آبي : ") + QString::number(counts_.blue));
    lblRed->setText(QStringLiteral("تعداد قرمز : ") + QString::number(counts_.red));
    lblYellow->setText(QStringLiteral("تعداد زرد : ") + QString::number(counts_.yellow));
    colourLabel(lblBlue, RGB(0, 0, 255));
    colourLabel(lblRed, RGB(255, 0, 0));
    // The yellow label text is drawn in RGB(255, 100, 10), while its circle stays pure yellow.
    colourLabel(lblYellow, RGB(255, 100, 10));
    ShpBlue->SetFillColor(RGB(0, 0, 255));
    ShpRed->SetFillColor(RGB(255, 0, 0));
    ShpYellow->SetFillColor(RGB(255, 255, 0));
}

// Undoes optOneYear_Click: grouping is enabled again and switched on.
void frmReportTree::optSalAll_Click()
{
    optGroup->setChecked(true);
    fraGroup->setEnabled(true);
}

void frmReportTree::optOneYear_Click(QRadioButton* option)
{
    // One year has no growth.
    if (!option->isChecked())
        return;
    optGroupNo->setChecked(true);
    fraGroup->setEnabled(false);
}

void frmReportTree::cmdExcel_Click()
{
    // With no view or grid, nothing is exported.
    if (view_ && view_->Grid())
        grids::SaveGridAsTabText(*view_->Grid());
}

void frmReportTree::cmdShowHideCols_Click()
{
    if (!view_ || !view_->Grid())
        return;
    grids::frmShowHideCols columns(this);
    columns.Load();
    columns.ShowCols(view_->Grid());
    // This is modal. The settings are saved under kWindowName once the dialog closes, and the next
    // run's LoadColsSetting brings them back.
    columns.ShowModal(this);
    activateWindow();
    grids::frmShowHideCols::SaveColsSetting(view_->Grid(), kWindowName);
}

void frmReportTree::cmdShowSum_Click()
{
    // The totals of the last run's filter and order; before any run every row.
    const ReportTreeInputs inputs = lastRun_ ? *lastRun_ : Inputs();
    const QString filter = lastRun_ ? view_->SQLWhere() : QString();
    frmReportTree_Sum sum(connection_, this);
    // ShowGrid returns false when its load or statement fails, and it has already reported the
    // error, so no empty dialog opens.
    if (!sum.ShowGrid(ReportTreeQuery::SumStatement(inputs.columns, filter), ReportTreeQuery::SumHeader(inputs.columns),
                      inputs))
        return;
    sum.ShowModal(this);
}

}  // namespace reports
