/*
 * Builds the plan-against-actuals window and drives one report run per click. The constructor only
 * lays out widgets and connects buttons; Form_Load must run next. It finds the connection, fills
 * the year, month, brand and range lists, attaches the date control and creates the data view.
 * Inputs reads the widgets into EstimateInputs and shows the shared Problem messages.
 * CmdTaj2_Click then queries through EstimateToHamlRun and dresses the view's grid with both
 * dressing steps.
 */
#include "reports/estimate/Frm_Rpt_EstimateuntilHaml.h"

#include "calendar/ui/CalendarCombos.h"
#include "datalib/CConnection.h"
#include "datalib/CDateCtrl.h"
#include "datalib/CSystem.h"
#include "datalib/DataCombo.h"
#include "grids/Context.h"
#include "grids/GridExport.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/grid/FlexGrid.h"
#include "platform/os/Interaction.h"
#include "reports/estimate/EstimateToHamlDress.h"
#include "reports/estimate/EstimateToHamlRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

namespace {

const QString kWindowName = QStringLiteral("Frm_Rpt_EstimateuntilHaml");
const QString kNotice = QStringLiteral("توجه");

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one statement.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* caption(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// Uses the information icon by default, always right aligned and right-to-left, under the notice
// title.
void notice(const QString& prompt, int icon = platform::mb::Information)
{
    platform::MsgBox(prompt, icon | platform::mb::RightAligned | platform::mb::RtlReading, kNotice);
}

}  // namespace

Frm_Rpt_EstimateuntilHaml::Frm_Rpt_EstimateuntilHaml(datalib::CConnection* connection, QWidget* parent)
    : grids::FormBase(parent), connection_(connection)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("گزارش مقايسه اي برنامه هاي فروش و حمل با عملكرد واقعي"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    auto* choices = new QGridLayout;
    cmbSal = named(new QComboBox(this), "cmbSal");
    // The year combo is editable, so its text may name a year not in the list. Inputs and
    // cmbMah_Validate accept only listed years.
    cmbSal->setEditable(true);
    cmbMah = named(new QComboBox(this), "cmbMah");
    TxtTdate = named(new QLineEdit(this), "TxtTdate");
    choices->addWidget(caption(this, "سال "), 0, 0);
    choices->addWidget(cmbSal, 0, 1);
    choices->addWidget(caption(this, " ماه "), 1, 0);
    choices->addWidget(cmbMah, 1, 1);
    choices->addWidget(caption(this, "تا تاريخ"), 2, 0);
    choices->addWidget(TxtTdate, 2, 1);
    Dcb_FGKala = named(new datalib::DataCombo(this), "Dcb_FGKala");
    Dcb_TGKala = named(new datalib::DataCombo(this), "Dcb_TGKala");
    Dcb_FKala = named(new datalib::DataCombo(this), "Dcb_FKala");
    Dcb_TKala = named(new datalib::DataCombo(this), "Dcb_TKala");
    choices->addWidget(caption(this, "از گروه كالا"), 0, 2);
    choices->addWidget(Dcb_FGKala, 0, 3);
    choices->addWidget(caption(this, "تا گروه كالا"), 1, 2);
    choices->addWidget(Dcb_TGKala, 1, 3);
    choices->addWidget(caption(this, "از كالا"), 2, 2);
    choices->addWidget(Dcb_FKala, 2, 3);
    choices->addWidget(caption(this, "تا كالا"), 3, 2);
    choices->addWidget(Dcb_TKala, 3, 3);
    top->addLayout(choices);

    Frame1 = named(new QGroupBox(QStringLiteral(" تفكيك شركتهاي پخش"), this), "Frame1");
    auto* companies = new QVBoxLayout(Frame1);
    Opt_Mirtash = named(new QRadioButton(QStringLiteral("ميرتاش پخش"), Frame1), "Opt_Mirtash");
    Opt_Nosar = named(new QRadioButton(QStringLiteral("پخش نوسار"), Frame1), "Opt_Nosar");
    Opt_Both = named(new QRadioButton(QStringLiteral("هر دو"), Frame1), "Opt_Both");
    // Opt_Both and OptKaroon start checked, matching EstimateInputs' defaults of both companies
    // and cartons.
    Opt_Both->setChecked(true);
    for (QRadioButton* b : {Opt_Mirtash, Opt_Nosar, Opt_Both})
        companies->addWidget(b);
    top->addWidget(Frame1);

    auto* flags = new QVBoxLayout;
    ChkOnlyVeslan = named(new QCheckBox(QStringLiteral("فقط وسلان"), this), "ChkOnlyVeslan");
    ChkAdamDisplayWithoutSalAndHaml = named(
        new QCheckBox(QStringLiteral("عدم نمايش محصولات بدون برنامه فروش  و  برنامه توليد"), this),
        "ChkAdamDisplayWithoutSalAndHaml");
    flags->addWidget(ChkOnlyVeslan);
    flags->addWidget(ChkAdamDisplayWithoutSalAndHaml);
    Frame2 = named(new QGroupBox(QStringLiteral("واحد سنجش : "), this), "Frame2");
    auto* units = new QVBoxLayout(Frame2);
    OptKaroon = named(new QRadioButton(QStringLiteral("كارتن"), Frame2), "OptKaroon");
    OptVazn = named(new QRadioButton(QStringLiteral("وزن"), Frame2), "OptVazn");
    OptKaroon->setChecked(true);
    units->addWidget(OptKaroon);
    units->addWidget(OptVazn);
    units->addWidget(new QLabel(QStringLiteral("مقادير وزني بر اساس تن ميباشد."), Frame2));
    flags->addWidget(Frame2);
    top->addLayout(flags);

    auto* brands = new QVBoxLayout;
    brands->addWidget(caption(this, "برند"));
    LstBrand = named(new QListWidget(this), "LstBrand");
    LstBrand->setMaximumHeight(110);
    brands->addWidget(LstBrand);
    auto* brandButtons = new QHBoxLayout;
    CmdSelect_0 = named(new QPushButton(QStringLiteral("+"), this), "CmdSelect_0");
    CmdSelect_0->setToolTip(QStringLiteral("انتخاب همه"));
    CmdSelect_1 = named(new QPushButton(QStringLiteral("-"), this), "CmdSelect_1");
    CmdSelect_1->setToolTip(QStringLiteral("حذف انتخابها"));
    brandButtons->addWidget(CmdSelect_0);
    brandButtons->addWidget(CmdSelect_1);
    brands->addLayout(brandButtons);
    top->addLayout(brands);

    auto* commands = new QVBoxLayout;
    CmdTaj2 = named(new QPushButton(QStringLiteral("گزارش جامع  2"), this), "CmdTaj2");
    cmdExcel = named(new QPushButton(QStringLiteral("EXCEL"), this), "cmdExcel");
    commands->addWidget(CmdTaj2);
    commands->addWidget(cmdExcel);
    commands->addStretch();
    top->addLayout(commands);
    top->addStretch();
    layout->addLayout(top);

    // The label stays hidden except while CmdTaj2_Click's query is running.
    lblWait = named(new QLabel(QStringLiteral("سيستم در حال جمع آوري اطلاعات ميباشد"), this), "lblWait");
    lblWait->hide();
    layout->addWidget(lblWait);
    auto* middle = new QHBoxLayout;
    PicG = named(new QWidget(this), "PicG");
    PicN = named(new QWidget(this), "PicN");
    middle->addWidget(PicG, 1);
    middle->addWidget(PicN);
    layout->addLayout(middle, 1);
    resize(1000, 680);

    // The filter lets eventFilter see the month combo lose focus, which sets the date to that
    // month's last day.
    cmbMah->installEventFilter(this);
    connect(CmdTaj2, &QPushButton::clicked, this, [this] { CmdTaj2_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(CmdSelect_0, &QPushButton::clicked, this, [this] { CmdSelect_Click(0); });
    connect(CmdSelect_1, &QPushButton::clicked, this, [this] { CmdSelect_Click(1); });
}

Frm_Rpt_EstimateuntilHaml::~Frm_Rpt_EstimateuntilHaml()
{
    // Form_Unload resets view_, so after a normal unload Done is not called twice. The destructor
    // covers a window destroyed without unloading.
    if (view_)
        view_->Done();
}

void Frm_Rpt_EstimateuntilHaml::Form_Load()
{
    // The connection is resolved first, since every list below queries it. With none at all,
    // loading stops with db::Error before any widget is filled.
    if (!connection_)
        connection_ = grids::ReportConnection();
    if (!connection_)
        throw db::Error(QStringLiteral("There is no reporting connection."));
    calendar::FillYearCombo(cmbSal);
    calendar::JalaliMonthNumber(cmbMah, QString(), true);
    // The system object's date control is preferred; otherwise a plain CDateCtrl is made. It must
    // exist before Attach, and before cmbMah_Validate or Inputs use it.
    if (datalib::CSystem* system = datalib::SystemObject())
        dateCtrl_ = system->NewDateCtrl();
    else
        dateCtrl_ = std::make_unique<datalib::CDateCtrl>();
    dateCtrl_->Attach(TxtTdate, EstimateToHamlRun::JalaliTodaySix());
    FillBrandList();
    view_ = grids::CreateDataView(connection_);
    view_->Init(PicG, nullptr, nullptr, PicN, 127);
    view_->SetAccessRight(8);
    FillCombo();
}

void Frm_Rpt_EstimateuntilHaml::Form_Unload(bool& cancel)
{
    // Unloading is never cancelled; it only releases the data view.
    Q_UNUSED(cancel);
    if (view_)
        view_->Done();
    view_.reset();
}

void Frm_Rpt_EstimateuntilHaml::FillBrandList()
{
    LstBrand->clear();
    brandIds_.clear();
    // brandIds_ holds each row's id at the same index as its list item, which Inputs relies on to
    // map checked items back to ids.
    db::Recordset rows = connection_->Connection().Execute(EstimateToHamlQuery::BrandsStatement());
    for (; !rows.atEOF(); rows.MoveNext()) {
        auto* item = new QListWidgetItem(rows.value(1).toString().trimmed(), LstBrand);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        brandIds_.push_back(rows.value(0).toInt64());
    }
    if (LstBrand->count() > 0)
        LstBrand->setCurrentRow(0);
}

void Frm_Rpt_EstimateuntilHaml::FillCombo()
{
    const QString groups = EstimateToHamlQuery::GroupsStatement();
    const QString products = EstimateToHamlQuery::ProductsStatement();
    // Each from and to pair shares one statement, bound with the code column and the Name column
    // that the statement selects.
    for (datalib::DataCombo* combo : {Dcb_FGKala, Dcb_TGKala})
        connection_->BindComponent(combo, groups, QStringLiteral("GorooheKalaCode"), QStringLiteral("Name"));
    for (datalib::DataCombo* combo : {Dcb_FKala, Dcb_TKala})
        connection_->BindComponent(combo, products, QStringLiteral("KalaCode"), QStringLiteral("Name"));
    // No entry is chosen at first. Inputs gives 0, no bound, to a combo whose bound text is null
    // or not a positive number.
    for (datalib::DataCombo* combo : {Dcb_FGKala, Dcb_TGKala, Dcb_FKala, Dcb_TKala})
        combo->setCurrentIndex(-1);
}

bool Frm_Rpt_EstimateuntilHaml::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmbMah && event->type() == QEvent::FocusOut)
        cmbMah_Validate();
    // After validating, the event is always passed on to the base form's filter.
    return grids::FormBase::eventFilter(watched, event);
}

void Frm_Rpt_EstimateuntilHaml::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // When a key press reaches the window, Return and Enter move focus forward instead of
        // going to the base form.
        focusNextChild();
        return;
    }
    grids::FormBase::keyPressEvent(event);
}

void Frm_Rpt_EstimateuntilHaml::cmbMah_Validate()
{
    const int month = calendar::JalaliMonthNumber(static_cast<QComboBox*>(nullptr), cmbMah->currentText(), false);
    // A typed year not in the list counts as 0, and then the date is left alone; an unrecognised
    // month does the same.
    const int year = cmbSal->findText(cmbSal->currentText().trimmed(), Qt::MatchExactly) >= 0
                         ? cmbSal->currentText().trimmed().toInt()
                         : 0;
    // The month's real length in the chosen year: 30 Esfand only in a leap year.
    if (month >= 1 && year > 0 && dateCtrl_)
        dateCtrl_->SetValue(EstimateToHamlQuery::MonthLastDay(year, month));
}

void Frm_Rpt_EstimateuntilHaml::CmdSelect_Click(int index)
{
    // Index 0 checks every brand and any other index clears them all; the current row goes back to
    // the first.
    for (int i = 0; i < LstBrand->count(); ++i)
        LstBrand->item(i)->setCheckState(index == 0 ? Qt::Checked : Qt::Unchecked);
    if (LstBrand->count() > 0)
        LstBrand->setCurrentRow(0);
}

std::optional<EstimateInputs> Frm_Rpt_EstimateuntilHaml::Inputs()
{
    EstimateInputs inputs;
    // Only a listed year: the combo can be typed into.
    const QString yearText = cmbSal->currentText().trimmed();
    // A typed year not in the list becomes 0. The Problem of a default EstimateInputs, whose year
    // is 0, then gives the year and month message.
    inputs.year = cmbSal->findText(yearText, Qt::MatchExactly) >= 0 ? yearText.toInt() : 0;
    inputs.month = calendar::JalaliMonthNumber(static_cast<QComboBox*>(nullptr), cmbMah->currentText(), false);
    const int currentYear = EstimateToHamlRun::CurrentJalaliYear();
    if (inputs.year == 0 || inputs.month == 0) {
        notice(EstimateToHamlQuery::Problem(EstimateInputs{}, currentYear));
        return std::nullopt;
    }
    // A refused date says why; an empty one that it is missing.
    if (!dateCtrl_ || !dateCtrl_->commit()) {
        // A failed commit with no error text falls through. The value read next is then checked by
        // Problem, which reports a missing date unless it is six digits.
        const QString reason = dateCtrl_ ? dateCtrl_->errorText() : QString();
        if (!reason.isEmpty()) {
            platform::MsgBox(reason, platform::mb::Critical | platform::mb::RightAligned | platform::mb::RtlReading,
                             QStringLiteral("خطا"));
            return std::nullopt;
        }
    }
    inputs.toDate = dateCtrl_ ? dateCtrl_->Value() : QString();
    // Year range and date are checked with the shared rules, so the window and the headless run
    // refuse the same inputs.
    const QString problem = EstimateToHamlQuery::Problem(inputs, currentYear);
    if (!problem.isEmpty()) {
        notice(problem);
        return std::nullopt;
    }
    inputs.onlyVeslan = ChkOnlyVeslan->isChecked();
    inputs.hideWithoutPlans = ChkAdamDisplayWithoutSalAndHaml->isChecked();
    // Mirtash takes precedence over Nosar, and Both is used when neither is checked.
    inputs.company = Opt_Mirtash->isChecked()  ? EstimateCompany::Mirtash
                     : Opt_Nosar->isChecked() ? EstimateCompany::Nosar
                                              : EstimateCompany::Both;
    // No brand checked is every brand.
    for (int i = 0; i < LstBrand->count() && i < static_cast<int>(brandIds_.size()); ++i)
        if (LstBrand->item(i)->checkState() == Qt::Checked)
            inputs.brands.push_back(brandIds_[static_cast<std::size_t>(i)]);
    // Here every id is sent when none is checked, whereas in the headless run an empty brands
    // input sends an empty list.
    if (inputs.brands.empty())
        inputs.brands = brandIds_;
    // A bound is the combo's bound text when it parses as a number above zero; null, non-numeric
    // text or zero give 0.
    const auto bound = [](datalib::DataCombo* combo) -> qint64 {
        const db::Value value = combo->BoundText();
        bool ok = false;
        const qint64 number = value.isNull() ? 0 : value.toString().trimmed().toLongLong(&ok);
        return ok && number > 0 ? number : 0;
    };
    inputs.fromGroup = bound(Dcb_FGKala);
    inputs.toGroup = bound(Dcb_TGKala);
    inputs.fromProduct = bound(Dcb_FKala);
    inputs.toProduct = bound(Dcb_TKala);
    inputs.unit = OptVazn->isChecked() ? EstimateUnit::Tonnes : EstimateUnit::Cartons;
    return inputs;
}

void Frm_Rpt_EstimateuntilHaml::CmdTaj2_Click()
{
    // Nothing happens unless Load returns true and a data view exists. When Inputs returns nothing
    // it has already shown its message.
    if (!Load() || !view_)
        return;
    const std::optional<EstimateInputs> inputs = Inputs();
    if (!inputs)
        return;
    bool empty = false;
    {
        // The hourglass lives only in this block, so it is gone before the empty-report notice
        // appears.
        grids::WaitCursor hourglass;
        lblWait->show();
        // repaint draws the label at once, since the query blocks the event loop until it returns.
        lblWait->repaint();
        try {
            db::Recordset rows = EstimateToHamlRun::Query(*connection_, *inputs);
            empty = rows.RecordCount() == 0;
            if (!empty) {
                // Only a non-empty result replaces the view's data, so an empty one leaves the
                // previous grid on screen.
                view_->SetDataSource(rows);
                platform::grid::FlexGrid* g = view_->Grid();
                EstimateToHamlDress::ShowPlanGrid(*g);
                // Screen dressing comes after ShowPlanGrid, once the data source has filled the
                // grid.
                EstimateToHamlDress::DressScreen(*g);
            }
        } catch (const db::Error& error) {
            // A database error hides the label and is reported here; other exceptions are not
            // caught.
            lblWait->hide();
            datalib::ReportError(error);
            return;
        }
        lblWait->hide();
    }
    if (empty)
        notice(EstimateToHamlRun::EmptyMessage());
}

void Frm_Rpt_EstimateuntilHaml::cmdExcel_Click()
{
    // Exports whatever the view's grid holds at that moment, so the file follows the last run.
    if (view_ && view_->Grid())
        grids::SaveGridAsTabText(*view_->Grid());
}

}  // namespace reports
