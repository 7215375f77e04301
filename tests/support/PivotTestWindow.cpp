/*
 * Builds a small sales star schema in an embedded server and shows it in a test window holding a
 * pivot table and a chart. makePivotStar creates the database, installs its server and fills the
 * dimension tables, the cube definition and the facts, either five fixed ones or four thousand
 * generated ones. PivotTestWindow ties the pivot to the chart, so each change of the pivot's cells
 * redraws the chart, and wires its buttons to opening, the field list, copying, refreshing and
 * writing an xlsx sheet.
 */
#include "support/PivotTestWindow.h"

#include "platform/chart/ChartControl.h"
#include "platform/chart/PivotChartData.h"
#include "platform/db/Session.h"
#include "platform/pivot/CubeConnection.h"
#include "platform/sheet/XlsxWriter.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace testing_support {

namespace {

// Three dimension tables and FactSale, then the cube metadata: CubeDef names FactSale as the Sales
// cube's fact table, CubeFieldSet joins each dimension to the facts by key, CubeField lists each
// dimension's levels with key, caption and order expressions, and CubeTotal the measures. The two
// Calculated totals refer to other totals by bracketed name: the fourth is the second minus the
// third and the fifth is the fourth over the second times 100, so 2500 against 2000 gives 500 and
// 20. DimMonth is filled by monthRows.
const char* const kSchema = R"sql(
CREATE TABLE DimBranch (BranchID int, BranchName nvarchar(50), Region nvarchar(50));
INSERT INTO DimBranch VALUES (1, N'شعبه تهران', N'مركز'), (2, N'شعبه قم', N'مركز'), (3, N'شعبه تبريز', N'شمال غرب'),
  (4, N'شعبه اروميه', N'شمال غرب'), (5, N'شعبه شيراز', N'جنوب'), (6, N'شعبه بوشهر', N'جنوب');
CREATE TABLE DimProduct (ProductID int, ProductName nvarchar(50), GroupName nvarchar(50));
INSERT INTO DimProduct VALUES (1, N'کیک', N'شيريني'), (2, N'چاي', N'نوشيدني'), (3, N'بيسكويت', N'شيريني'),
  (4, N'آب‌معدني', N'نوشيدني'), (5, N'قند', N'خواربار'), (6, N'كيك يزدي', N'شيريني'), (7, N'برنج', N'خواربار'),
  (8, N'نوشابه', N'نوشيدني');
CREATE TABLE DimMonth (MonthKey int, YearText varchar(4), MonthName nvarchar(30));
CREATE TABLE FactSale (BranchID int, MonthKey int, ProductID int, Qty int, Amount decimal(19,0), Cost decimal(19,0));

CREATE TABLE CubeDef (CubeName nvarchar(100), FactTable nvarchar(200), Executor nvarchar(20), FactServer nvarchar(200),
                      DataVersion int, TimeFieldSet nvarchar(100));
INSERT INTO CubeDef VALUES (N'Sales', N'FactSale', N'InProcess', N'', 1, N'D_Date');
CREATE TABLE CubeFieldSet (CubeName nvarchar(100), FieldSetName nvarchar(100), Caption nvarchar(100),
                           DimTable nvarchar(200), FactKey nvarchar(100), DimKey nvarchar(100), Ordinal int);
INSERT INTO CubeFieldSet VALUES
  (N'Sales', N'D_Date', N'تاريخ', N'DimMonth', N'MonthKey', N'MonthKey', 1),
  (N'Sales', N'D_Shop', N'فروشگاه', N'DimBranch', N'BranchID', N'BranchID', 2),
  (N'Sales', N'D_Product', N'كالا', N'DimProduct', N'ProductID', N'ProductID', 3);
CREATE TABLE CubeField (CubeName nvarchar(100), FieldSetName nvarchar(100), FieldName nvarchar(100), LevelNo int,
                        KeyExpr nvarchar(400), CaptionExpr nvarchar(400), OrderExpr nvarchar(400));
INSERT INTO CubeField VALUES
  (N'Sales', N'D_Date', N'سال', 1, N'YearText', N'concat(''سال '', YearText)', N'YearText'),
  (N'Sales', N'D_Date', N'ماه', 2, N'MonthKey', N'MonthName', N'MonthKey'),
  (N'Sales', N'D_Shop', N'منطقه', 1, N'Region', NULL, NULL),
  (N'Sales', N'D_Shop', N'شعبه', 2, N'BranchID', N'BranchName', N'BranchID'),
  (N'Sales', N'D_Product', N'گروه', 1, N'GroupName', NULL, NULL),
  (N'Sales', N'D_Product', N'نام كالا', 2, N'ProductID', N'ProductName', N'ProductID');
CREATE TABLE CubeTotal (CubeName nvarchar(100), TotalName nvarchar(100), Aggregate nvarchar(20), Expression nvarchar(400),
                        NumberFormat nvarchar(50), Ordinal int);
INSERT INTO CubeTotal VALUES
  (N'Sales', N'تعداد فروش', N'Sum', N'Qty', N'#,#', 1),
  (N'Sales', N'ريال خالص فروش', N'Sum', N'Amount', N'#,#', 2),
  (N'Sales', N'بهاي تمام شده', N'Sum', N'Cost', N'General', 3),
  (N'Sales', N'سود ناويژه', N'Calculated', N'[ريال خالص فروش] - [بهاي تمام شده]', N'#,#', 4),
  (N'Sales', N'درصد حاشيه سود', N'Calculated', N'[سود ناويژه] / [ريال خالص فروش] * 100', N'#,#.#', 5);
)sql";

// Month names in calendar order; monthRows takes month m from index m - 1.
const char* const kMonths[] = {"فروردين", "ارديبهشت", "خرداد", "تير", "مرداد", "شهريور",
                               "مهر",     "آبان",     "آذر",   "دي",  "بهمن",  "اسفند"};

QString monthRows()
{
    // Two years of twelve months, 24 rows: MonthKey is year * 100 + month, so month 2 of 1400 is
    // 140002; YearText is the year and MonthName the month's name followed by the year.
    QStringList rows;
    for (int year : {1399, 1400})
        for (int m = 1; m <= 12; ++m)
            rows << QStringLiteral("(%1, '%2', N'%3 %2')")
                        .arg(year * 100 + m)
                        .arg(year)
                        .arg(QString::fromUtf8(kMonths[m - 1]));
    return QStringLiteral("INSERT INTO DimMonth VALUES ") + rows.join(QStringLiteral(", ")) + u';';
}

// The five facts the literal tests spell out, a return among them.
const char* const kSmallFacts = R"sql(
INSERT INTO FactSale VALUES (1, 139901, 1, 2, 1000, 600), (2, 139901, 2, 5, 2500, 2000), (3, 140001, 1, 1, 400, 300),
  (1, 140001, 2, -1, -1234, -1000), (3, 140002, 2, 3, 1500, 900);
)sql";

QString largeFacts()
{
    // A fixed sequence, so that every run and every snapshot shows the same cells.
    quint32 seed = 12345;
    // A linear congruential generator over 32 bits; next(n) drops the lowest eight bits and
    // returns a value from 0 to n - 1.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    QStringList statements;
    QStringList rows;
    for (int i = 0; i < 4000; ++i) {
        const int branch = 1 + next(6), product = 1 + next(8), month = (next(2) ? 1400 : 1399) * 100 + 1 + next(12);
        int qty = 1 + next(40);
        // About one sale in 25 becomes a return with a negative quantity, so its amount and cost
        // come out negative too.
        if (next(25) == 0)
            qty = -qty;  // a return
        // The price depends only on the product: product 2 is 1000 * (5 + 6) = 11000; the cost is
        // 60 to 89 percent of it, rounded down by integer division.
        const int price = 1000 * (5 + product * 3);
        const int cost = price * (60 + next(30)) / 100;
        // Amount and cost are quantity times price and cost, multiplied as 64-bit values.
        rows << QStringLiteral("(%1, %2, %3, %4, %5, %6)")
                    .arg(branch)
                    .arg(month)
                    .arg(product)
                    .arg(qty)
                    .arg(qlonglong(qty) * price)
                    .arg(qlonglong(qty) * cost);
        // Rows go 500 to an INSERT, so the 4000 rows make eight statements; a remainder below 500
        // would become one more.
        if (rows.size() == 500) {
            statements << QStringLiteral("INSERT INTO FactSale VALUES ") + rows.join(QStringLiteral(", ")) + u';';
            rows.clear();
        }
    }
    if (!rows.isEmpty())
        statements << QStringLiteral("INSERT INTO FactSale VALUES ") + rows.join(QStringLiteral(", ")) + u';';
    return statements.join(u'\n');
}

}  // namespace

QString pivotStarConnectionText()
{
    // Data Source names the embedded server and Initial Catalog the PivotStar database that
    // makePivotStar creates.
    return QStringLiteral(
        "Provider=MSOLAP.2;Persist Security Info=False;Data Source= embedded;Initial Catalog=PivotStar");
}

std::shared_ptr<db::embedded::EmbeddedServer> makePivotStar(const QString& directory, PivotStarSize size)
{
    sqlite3* file = nullptr;
    const QByteArray path = QDir(directory).filePath(QStringLiteral("PivotStar.sqlite")).toUtf8();
    // Opening with SQLITE_OPEN_CREATE and closing at once leaves an empty PivotStar.sqlite in
    // directory before the server is made over it.
    sqlite3_open_v2(path.constData(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(file);
    auto server = std::make_shared<db::embedded::EmbeddedServer>(directory);
    // The server is installed before the connection is parsed, so the session opened next reaches
    // it through the embedded data source.
    db::embedded::EmbeddedServer::install(server);
    auto connection = platform::pivot::CubeConnection::parse(pivotStarConnectionText(), {});
    auto session = connection->openSession();
    // The schema goes first, since the month and fact inserts need its tables.
    session->executeBatch(QString::fromUtf8(kSchema));
    session->executeBatch(monthRows());
    session->executeBatch(size == PivotStarSize::Small ? QString::fromUtf8(kSmallFacts) : largeFacts());
    return server;
}

void placeDefaultPivotLayout(platform::pivot::table::PivotTable& pivot)
{
    using platform::pivot::table::Axis;
    // Shops on rows and dates on columns, with the first two totals of CubeTotal, named exactly as
    // there.
    pivot.addFieldSet(Axis::Rows, QStringLiteral("D_Shop"));
    pivot.addFieldSet(Axis::Columns, QStringLiteral("D_Date"));
    pivot.addTotal(QStringLiteral("تعداد فروش"));
    pivot.addTotal(QStringLiteral("ريال خالص فروش"));
}

PivotTestWindow::PivotTestWindow(platform::pivot::CubeServer& server, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PivotTestWindow"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("جدول محوري"));
    connectionEdit_ = new QLineEdit(pivotStarConnectionText(), this);
    cubeEdit_ = new QLineEdit(QString::fromLatin1(kPivotStarCube), this);
    cubeEdit_->setMaximumWidth(160);
    auto* openButton = new QPushButton(QStringLiteral("باز كردن"), this);
    auto* fields = new QPushButton(QStringLiteral("عدم نمايش Field List"), this);
    auto* copy = new QPushButton(QStringLiteral("كپي"), this);
    auto* refresh = new QPushButton(QStringLiteral("بازخواني"), this);
    auto* sheet = new QPushButton(QStringLiteral("اكسل"), this);
    fields->setObjectName(QStringLiteral("cmdFieldList"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("اتصال"), this));
    bar->addWidget(connectionEdit_, 1);
    bar->addWidget(new QLabel(QStringLiteral("مكعب"), this));
    bar->addWidget(cubeEdit_);
    bar->addWidget(openButton);
    bar->addWidget(fields);
    bar->addWidget(copy);
    bar->addWidget(refresh);
    bar->addWidget(sheet);
    // The chart types as the demo's ChartTypes rows list them, and the 3D kinds.
    chartTypes_ = new QComboBox(this);
    chartTypes_->setObjectName(QStringLiteral("Cmb_ChartType"));
    // Each item keeps its chart code as item data; setChartType looks the code up and the
    // currentIndexChanged handler passes it to the chart.
    for (const auto& [caption, code] : {std::pair{"ستوني", 1}, {"خطي", 3}, {"دايره اي", 14}, {"ميله اي افقي", 20},
                                        {"ستوني سه بعدي", 0}, {"خطي سه بعدي", 2}, {"پله اي سه بعدي", 6}})
        chartTypes_->addItem(QString::fromUtf8(caption), code);
    bar->addWidget(chartTypes_);

    pivot_ = new platform::pivot::table::PivotTable(server, this);
    pivot_->setTitleBarCaption(QStringLiteral("گزارشات مديريتي فروش "));
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(pivot_);
    chart_ = new platform::chart::ChartControl(this);
    chart_->setObjectName(QStringLiteral("PivotChart"));
    splitter_->addWidget(chart_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);
    // Pivot and chart start with equal heights and grow equally.
    splitter_->setSizes({500, 500});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(splitter_, 1);

    connect(pivot_, &platform::pivot::table::PivotTable::cellsChanged, this, [this] {
        const auto cells = pivot_->cells();
        // With no cells the chart gets an empty ChartData, so it is cleared rather than left
        // showing an earlier layout.
        chart_->SetChartData(cells ? platform::chart::chartDataFromCellSet(*cells).data : platform::chart::ChartData());
    });
    connect(chartTypes_, &QComboBox::currentIndexChanged, this,
            [this](int index) { chart_->SetChartType(chartTypes_->itemData(index).toInt()); });
    connect(openButton, &QPushButton::clicked, this, [this] { open(connectionEdit_->text(), cubeEdit_->text()); });
    connect(fields, &QPushButton::clicked, this, [this, fields] {
        const bool shown = pivot_->fieldListVisible();
        pivot_->setFieldListVisible(!shown);
        // The caption offers the opposite of the new state: after hiding the list it offers to
        // show it.
        fields->setText(shown ? QStringLiteral("نمايش Field List") : QStringLiteral("عدم نمايش Field List"));
    });
    connect(copy, &QPushButton::clicked, pivot_, &platform::pivot::table::PivotTable::copy);
    connect(refresh, &QPushButton::clicked, pivot_, &platform::pivot::table::PivotTable::refresh);
    connect(sheet, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString(), QStringLiteral("Pivot.xlsx"),
                                                          QStringLiteral("Excel (*.xlsx)"));
        // An empty path means the save dialog was cancelled, and nothing is written.
        if (!path.isEmpty())
            writeSheet(path);
    });
}

bool PivotTestWindow::open(const QString& connectionText, const QString& cubeName)
{
    // The texts go into the edits first, so the window shows what was asked for whether or not
    // opening succeeds.
    connectionEdit_->setText(connectionText);
    cubeEdit_->setText(cubeName);
    return pivot_->open(connectionText, cubeName);
}

bool PivotTestWindow::setChartType(int code)
{
    const int index = chartTypes_->findData(code);
    // A code no item carries returns false and leaves the current choice as it was.
    if (index < 0)
        return false;
    chartTypes_->setCurrentIndex(index);
    // Reads the type back from the chart, which the currentIndexChanged handler sets; QComboBox
    // emits that signal only when the index actually changes.
    return chart_->ChartType() == code;
}

bool PivotTestWindow::writeSheet(const QString& path, QString* error) const
{
    platform::sheet::Sheet sheet;
    sheet.SetName(QStringLiteral("Pivot"));
    // The pivot is waited on before its cells are copied into the sheet.
    pivot_->waitForIdle();
    pivot_->ToSheet(sheet);
    // The result and any error text come straight from Sheet::Save.
    return sheet.Save(path, error);
}

}  // namespace testing_support
