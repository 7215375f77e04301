/*
 * Builds and drives the sales monitoring window. The constructor lays out the company selector,
 * the grouped option radio buttons, the two check boxes and the command buttons, and wires each
 * one to a handler. Form_Load needs a reporting connection; it creates the grid view inside PicGR,
 * fills the selector and connects the chosen company. Every run then goes through ShowLayout,
 * which queries the connected company with the current inputs and hands the rows to
 * SalesMonitoringDress. The running_ flag keeps a run from starting inside another, and column
 * choices are saved and loaded per layout under that layout's settings key.
 */
#include "analytics/monitoring/Frm_SalesMonitoring.h"

#include "analytics/monitoring/SalesMonitoringDress.h"
#include "analytics/monitoring/SalesMonitoringRun.h"
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "datalib/DataCombo.h"
#include "grids/Context.h"
#include "grids/GridExport.h"
#include "grids/frmShowHideCols.h"
#include "platform/db/Error.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridCodes.h"
#include "platform/os/Interaction.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace analytics {

namespace {

const QString kWindowName = QStringLiteral("Frm_SalesMonitoring");

// Sets the Qt object name and returns the same pointer, so each widget can be created, named and
// stored in its member in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

// ConnectCompany puts this caption back on every connect, so an earlier company's run info never
// stays under a new choice.
QString Frm_SalesMonitoring::DateTimeCaption()
{
    return QStringLiteral("تاريخ و ساعت گزارش ");
}

// percent_ takes the percent picture once; that one pixmap goes to Image_Percent and to every
// dressing call that marks percentage cells.
Frm_SalesMonitoring::Frm_SalesMonitoring(datalib::CConnection* connection, QWidget* parent)
    : grids::FormBase(parent), connection_(connection), percent_(SalesMonitoringDress::PercentPicture())
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("گزارش به لحظه و آماري فروش"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(back);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* company = new QHBoxLayout;
    Label5 = named(new QLabel(QStringLiteral("انتخاب شركت "), this), "Label5");
    dcbCompany = named(new datalib::DataCombo(this), "dcbCompany");
    dcbCompany->setMinimumWidth(220);
    cmdServer = named(new QPushButton(QStringLiteral("تاييد"), this), "cmdServer");
    company->addWidget(Label5);
    company->addWidget(dcbCompany);
    company->addWidget(cmdServer);
    company->addStretch();
    lblDateTime = named(new QLabel(DateTimeCaption(), this), "lblDateTime");
    company->addWidget(lblDateTime);
    layout->addLayout(company);

    auto* options = new QGridLayout;
    // Creates a radio button and records it in options_ under its option, so SelectedOption,
    // OptionButton and the click wiring below can walk every option without naming each member.
    const auto option = [this](MonitoringOption which, const char* name, const QString& text) {
        auto* button = named(new QRadioButton(text, this), name);
        options_[which] = button;
        return button;
    };
    Label1 = named(new QLabel(QStringLiteral("اطلاعات كلان فروش"), this), "Label1");
    Opt_JustCity = option(MonitoringOption::JustCity, "Opt_JustCity", QStringLiteral("فقط شركت /شعبه"));
    Opt_CityCustCat = option(MonitoringOption::CityCustCat, "Opt_CityCustCat", QStringLiteral("شركت/شعبه - گروه مشتريان"));
    Opt_JustPtype = option(MonitoringOption::JustPtype, "Opt_JustPtype", QStringLiteral("فقط گروه كالا"));
    Opt_CityPtype = option(MonitoringOption::CityPtype, "Opt_CityPtype", QStringLiteral("شركت/شعبه - گروه كالا"));
    Opt_PtypeCity = option(MonitoringOption::PtypeCity, "Opt_PtypeCity", QStringLiteral("گروه كالا - شركت /شعبه"));
    Label2 = named(new QLabel(QStringLiteral("اطلاعات آماري - فاكتور"), this), "Label2");
    Opt_Year_City = option(MonitoringOption::Year_City, "Opt_Year_City", QStringLiteral("سال ماه - شركت /شعبه/كانال"));
    Opt_Year_City_Seller =
        option(MonitoringOption::Year_City_Seller, "Opt_Year_City_Seller", QStringLiteral("سال ماه - شركت /شعبه/فروشنده"));
    Opt_Year_SpeProduct = option(MonitoringOption::Year_SpeProduct, "Opt_Year_SpeProduct", QStringLiteral("سال ماه - كالاي خاص"));
    Opt_Year_SpeProduct2 =
        option(MonitoringOption::Year_SpeProduct2, "Opt_Year_SpeProduct2", QStringLiteral("سال ماه - كالاي خاص-فرمت  II"));
    Label3 = named(new QLabel(QStringLiteral("اطلاعات موجودي"), this), "Label3");
    Opt_Product_city = option(MonitoringOption::Product_city, "Opt_Product_city", QStringLiteral("كالا - شركت /شعبه"));
    Opt_City_Product = option(MonitoringOption::City_Product, "Opt_City_Product", QStringLiteral("شركت /شعبه - كالا"));
    opt_JustProduct = option(MonitoringOption::JustProduct, "opt_JustProduct", QStringLiteral("فقط كالا"));
    Label4 = named(new QLabel(QStringLiteral("فروش محصولات فرهنگي"), this), "Label4");
    OptCofee1 = option(MonitoringOption::Cofee1, "OptCofee1", QStringLiteral("فروش كالا - شركت/شعبه"));
    OptCofee2 = option(MonitoringOption::Cofee2, "OptCofee2", QStringLiteral("آماري شركت / شعبه"));
    // SelectedOption also falls back to JustCity, so the first run shows that option's layout
    // either way.
    Opt_JustCity->setChecked(true);
    // One grid row per group, with the group label in column 0 and its options after it. Rows 2
    // and 3 hold only 4 and 3 widgets, which leaves column 5 free for the two check boxes. Row 0
    // fills columns 0 to 5, so Text1 spans column 6 of rows 0 and 1.
    const QList<QList<QWidget*>> rows{
        {Label1, Opt_JustCity, Opt_CityCustCat, Opt_JustPtype, Opt_CityPtype, Opt_PtypeCity},
        {Label2, Opt_Year_City, Opt_Year_City_Seller, Opt_Year_SpeProduct, Opt_Year_SpeProduct2},
        {Label3, Opt_Product_city, Opt_City_Product, opt_JustProduct},
        {Label4, OptCofee1, OptCofee2},
    };
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            options->addWidget(rows[r][c], r, c);
    Chk_Darsad = named(new QCheckBox(QStringLiteral("نمايش درصدي"), this), "Chk_Darsad");
    chk_Estimate = named(new QCheckBox(QStringLiteral("نمايش پيش بيني فروش"), this), "chk_Estimate");
    options->addWidget(Chk_Darsad, 2, 5);
    options->addWidget(chk_Estimate, 3, 5);
    Text1 = named(new QPlainTextEdit(this), "Text1");
    Text1->setReadOnly(true);
    Text1->setPlainText(QStringLiteral("O - به معناي پيش فاكتور و قطعي\nF - به معناي فقط قطعي"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two text lines plus 14 pixels, with the scroll bar off, so both notes show whole.
    Text1->setFixedHeight(Text1->fontMetrics().lineSpacing() * 2 + 14);
    options->addWidget(Text1, 0, 6, 2, 1);
    auto* commands = new QVBoxLayout;
    CmdRefresh = named(new QPushButton(QStringLiteral("بازخواني"), this), "CmdRefresh");
    CmdSelectCol = named(new QPushButton(QStringLiteral("انتخاب ستونها"), this), "CmdSelectCol");
    cmdExport = named(new QPushButton(QStringLiteral("Excel"), this), "cmdExport");
    cmdExport->setToolTip(QStringLiteral("Export to Excel"));
    CmdPrint = named(new QPushButton(QStringLiteral("Print"), this), "CmdPrint");
    for (QPushButton* b : {CmdRefresh, CmdSelectCol, cmdExport, CmdPrint})
        commands->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addLayout(options, 1);
    top->addLayout(commands);
    layout->addLayout(top);

    // SetupMonitorGrid hands this widget to the view's Init as the grid's host; stretch factor 1
    // gives it all spare height.
    PicGR = named(new QWidget(this), "PicGR");
    layout->addWidget(PicGR, 1);
    Image_Percent = named(new QLabel(this), "Image_Percent");
    Image_Percent->setPixmap(percent_);
    Image_Percent->hide();
    resize(1100, 700);

    connect(cmdServer, &QPushButton::clicked, this, [this] { cmdServer_Click(); });
    connect(CmdRefresh, &QPushButton::clicked, this, [this] { CmdRefresh_Click(); });
    connect(CmdSelectCol, &QPushButton::clicked, this, [this] { CmdSelectCol_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(Chk_Darsad, &QCheckBox::clicked, this, [this] { Chk_Darsad_Click(); });
    connect(chk_Estimate, &QCheckBox::clicked, this, [this] { chk_Estimate_Click(); });
    // The lambda copies the option by value, so each connection keeps its own option after the
    // loop ends.
    for (const auto& [which, button] : options_)
        connect(button, &QRadioButton::clicked, this, [this, which = which] { Option_Click(which); });
}

// Also covers a window destroyed without Form_Unload. After Form_Unload, view_ is empty and only
// Close runs again.
Frm_SalesMonitoring::~Frm_SalesMonitoring()
{
    company_.Close();
    if (view_)
        view_->Done();
}

// Order matters here. The view must exist before ConnectCompany, whose ShowLayout returns early
// without a grid. The selector must be filled before its bound text is read. Throws db::Error when
// neither the constructor nor ReportConnection supplies a connection.
void Frm_SalesMonitoring::Form_Load()
{
    if (!connection_)
        connection_ = grids::ReportConnection();
    if (!connection_)
        throw db::Error(QStringLiteral("There is no reporting connection."));
    SetupMonitorGrid();
    FillCompanySelector(dcbCompany, connection_);
    ConnectCompany();
}

// Never cancels. Resetting view_ makes every later handler that checks view_ return early.
void Frm_SalesMonitoring::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    company_.Close();
    if (view_)
        view_->Done();
    view_.reset();
}

void Frm_SalesMonitoring::SetupMonitorGrid()
{
    view_ = grids::CreateDataView(connection_);
    view_->SetAccessRight(8);
    view_->SetEditInGrid(false);
    view_->Init(PicGR, nullptr, nullptr, nullptr, 127);
    // This is layout 1's explorer bar, the one the default option shows; DressScreen sets the bar
    // for each layout after a run.
    if (platform::grid::FlexGrid* g = view_->Grid())
        g->SetExplorerBar(SalesMonitoringDress::ExplorerBar(1));
}

// Returns null for an option that has no button in options_.
QRadioButton* Frm_SalesMonitoring::OptionButton(MonitoringOption option) const
{
    const auto found = options_.find(option);
    return found == options_.end() ? nullptr : found->second;
}

// Walks options_ in key order and returns the first checked option. The radio buttons share one
// parent and are auto-exclusive, so at most one is checked; JustCity is returned when none is.
MonitoringOption Frm_SalesMonitoring::SelectedOption() const
{
    for (const auto& [which, button] : options_)
        if (button->isChecked())
            return which;
    return MonitoringOption::JustCity;
}

// A checked estimate box is dropped for other layouts, so a check left over from layout 1 never
// reaches their queries.
MonitoringInputs Frm_SalesMonitoring::CurrentInputs() const
{
    MonitoringInputs inputs;
    inputs.option = SelectedOption();
    // The forecast columns belong to layout 1 only.
    inputs.estimate = chk_Estimate->isChecked() && SalesMonitoringQuery::Layout(inputs.option) == 1;
    return inputs;
}

// Does nothing before SetupMonitorGrid has run or after Form_Unload.
void Frm_SalesMonitoring::EmptyGrid()
{
    if (!view_ || !view_->Grid())
        return;
    SalesMonitoringDress::Empty(*view_->Grid());
}

// Stops when FormBase's Load returns false. Otherwise it connects to the selector's current pick,
// which from then on is the company every run uses.
void Frm_SalesMonitoring::cmdServer_Click()
{
    if (!Load())
        return;
    ConnectCompany();
}

// The caption is reset first, so a failed connect never shows the previous company's build time.
// NoCompany and Failed both empty the grid before their message, so rows of the company that was
// connected before do not stay on screen. Only a successful connect goes on to the cultural
// options and a run.
void Frm_SalesMonitoring::ConnectCompany()
{
    lblDateTime->setText(DateTimeCaption());
    const CompanyConnection::Outcome outcome = company_.ConnectCompany(*connection_, dcbCompany->BoundText());
    if (outcome == CompanyConnection::Outcome::NoCompany) {
        EmptyGrid();
        platform::MsgBox(SalesMonitoringRun::ChooseCompanyMessage(), platform::mb::OkOnly);
        return;
    }
    if (outcome == CompanyConnection::Outcome::Failed) {
        EmptyGrid();
        // The text is the same either way: the server-failure text, a newline, then the company
        // connection's error. It goes through the system object's message box when one exists,
        // else through the platform box.
        if (datalib::CSystem* system = datalib::SystemObject())
            system->MsgBox(datalib::kServerFailure + u'\n' + company_.error(), 0);
        else
            platform::MsgBox(datalib::kServerFailure + u'\n' + company_.error(), platform::mb::OkOnly);
        return;
    }
    EnableCulturalOptions();
    ShowLayout();
}

// A query error counts as neither table being present, so both options are disabled and the
// connect itself still succeeds.
void Frm_SalesMonitoring::EnableCulturalOptions()
{
    // Layouts 6 and 7 only where the company database has their tables.
    std::pair<bool, bool> tables{false, false};
    try {
        tables = SalesMonitoringRun::CulturalTables(company_.Connection());
    } catch (const db::Error&) {
    }
    OptCofee1->setEnabled(tables.first);
    OptCofee2->setEnabled(tables.second);
    const MonitoringOption selected = SelectedOption();
    // setChecked emits toggled, not clicked, so Option_Click does not run here. ConnectCompany's
    // ShowLayout then shows JustCity's layout.
    if ((selected == MonitoringOption::Cofee1 && !tables.first) || (selected == MonitoringOption::Cofee2 && !tables.second)) {
        Opt_JustCity->setChecked(true);
        Chk_Darsad->setEnabled(true);
        chk_Estimate->setEnabled(true);
    }
}

// Enables each check box by the query's rules for the new option, then runs that option's layout
// at once.
void Frm_SalesMonitoring::Option_Click(MonitoringOption option)
{
    Chk_Darsad->setEnabled(SalesMonitoringQuery::PercentEnabled(option));
    chk_Estimate->setEnabled(SalesMonitoringQuery::EstimateEnabled(option));
    CmdRefresh_Click();
}

// Disables the percentage box whichever way the estimate box turned. ShowLayout then unchecks it
// before the new run.
void Frm_SalesMonitoring::chk_Estimate_Click()
{
    Chk_Darsad->setEnabled(false);
    CmdRefresh_Click();
}

// Unchecking has to query again, because PercentDisplay overwrote the amounts in place. Checking
// converts the already dressed grid without a query, and only on layout 1.
void Frm_SalesMonitoring::Chk_Darsad_Click()
{
    if (!Chk_Darsad->isChecked()) {
        CmdRefresh_Click();
        return;
    }
    if (view_ && view_->Grid() && CurrentLayout() == 1)
        SalesMonitoringDress::PercentDisplay(*view_->Grid(), percent_);
}

void Frm_SalesMonitoring::CmdRefresh_Click()
{
    if (!Load())
        return;
    ShowLayout();
}

// Returns quietly while a run is in progress or before the grid exists.
void Frm_SalesMonitoring::ShowLayout()
{
    if (running_ || !view_ || !view_->Grid())
        return;
    {
        // The blocker keeps the uncheck from emitting signals; the rows about to load are plain
        // amounts, not the percentage display.
        const QSignalBlocker quiet(Chk_Darsad);
        Chk_Darsad->setChecked(false);
    }
    platform::grid::FlexGrid* g = view_->Grid();
    // Nothing runs until a company is connected.
    if (!company_.IsConnected()) {
        EmptyGrid();
        return;
    }
    running_ = true;
    const MonitoringInputs inputs = CurrentInputs();
    // Computed once, so the dressing, the run info and the column settings below all use the same
    // layout.
    const int layout = SalesMonitoringQuery::Layout(inputs.option);
    {
        grids::WaitCursor hourglass;
        try {
            // Query, data source, layout dressing and screen dressing run in this order. Any
            // db::Error along the way empties the grid.
            db::Recordset rows = SalesMonitoringRun::Query(company_.Connection(), inputs);
            view_->SetDataSource(rows);
            SalesMonitoringDress::Dress(*g, inputs, percent_);
            SalesMonitoringDress::DressScreen(*g, layout);
        } catch (const db::Error& error) {
            // The previous company's or layout's rows must not pass for this one's.
            EmptyGrid();
            platform::MsgBox(error.message(), platform::mb::Critical | platform::mb::RightAligned | platform::mb::RtlReading,
                             QStringLiteral("پيغام خطا"));
        }
        // Kept in its own try, so a missing build time never undoes rows that loaded fine. An
        // empty result also leaves the caption as it is.
        try {
            const QString runInfo = SalesMonitoringRun::RunInfo(company_.Connection(), layout);
            if (!runInfo.isEmpty())
                lblDateTime->setText(runInfo);
        } catch (const db::Error&) {
            // The build time is a dressing step: without it the label keeps its text.
        }
    }
    // Runs after the dressing, even when the query failed, so the saved column choice always goes
    // on top of the layout's own columns.
    grids::frmShowHideCols::LoadColsSetting(g, SalesMonitoringQuery::SettingsKey(layout));
    running_ = false;
}

// Saves under the current layout's key, so ShowLayout restores this choice for that layout only;
// the other layouts keep theirs.
void Frm_SalesMonitoring::CmdSelectCol_Click()
{
    if (!view_ || !view_->Grid())
        return;
    grids::frmShowHideCols columns(this);
    columns.Load();
    columns.ShowCols(view_->Grid());
    columns.ShowModal(this);
    // Brings focus back to this window after the modal dialog closes.
    activateWindow();
    grids::frmShowHideCols::SaveColsSetting(view_->Grid(), SalesMonitoringQuery::SettingsKey(CurrentLayout()));
}

void Frm_SalesMonitoring::cmdExport_Click()
{
    if (!view_ || !view_->Grid())
        return;
    platform::grid::FlexGrid* g = view_->Grid();
    // Passes the grid's full row and column counts, so the export covers every row, totals
    // included.
    grids::ShowExportWindow(this, g, g->Rows(), g->Cols(), 1, QString());
}

QString Frm_SalesMonitoring::PrintTitle() const
{
    // lblDateTime holds the last run's info when that run supplied any, so the printout carries
    // it.
    return u'\t' + QStringLiteral("گزارش فروش ") + windowTitle() + QStringLiteral(" - ") + lblDateTime->text();
}

void Frm_SalesMonitoring::CmdPrint_Click()
{
    // Straight to the printer: with the dialog, landscape, margins 100 twips left and
    // right and 300 top and bottom.
    if (view_ && view_->Grid())
        view_->Grid()->PrintGrid(PrintTitle(), true, 2, 100, 300);
}

}  // namespace analytics
