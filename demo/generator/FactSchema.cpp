// The tables of the business's facts and of the summaries computed from them, with
// SQL Server's column types. Money is decimal(18,0) rials, quantities decimal(18,3)
// (cartons, or kilograms, litres and pieces of materials), weights decimal(18,3)
// kilograms; dates are six-digit yymmdd texts with their yyyymmdd key beside them, so
// that ranges and orders across 1399 → 1400 use the key. Fact tables are keyed by
// SQLite's row id ("INTEGER PRIMARY KEY", read as bigint), written in key order.

#include "FactSchema.h"

#include "SqliteFile.h"

namespace demo {

void createPlanningFacts(SqliteFile& file)
{
    file.schema(QStringLiteral(
        // The lines of each monthly plan: cartons of each product, and their weight.
        "CREATE TABLE pTolidDetail (TolidDetailSN int NOT NULL PRIMARY KEY, TolidTitleID int NOT NULL, "
        "  KalaSN bigint NOT NULL, Tedad decimal(18,3) NOT NULL, Vazn decimal(18,3) NOT NULL);"
        // The factory that makes each finished product.
        "CREATE TABLE pKalaFactory (KalaSN bigint NOT NULL PRIMARY KEY, FactorySN int NOT NULL);"
        // Production: cartons of a product made at a factory on a day, received into its
        // product warehouse (Anbar's production receipts hold the same figures).
        "CREATE TABLE pTolid (TolidSN INTEGER PRIMARY KEY, FactorySN int NOT NULL, AnbarSN int NOT NULL, "
        "  KalaSN bigint NOT NULL, TolidDate char(6) NOT NULL, TolidDay int NOT NULL, Tedad decimal(18,3) NOT NULL, "
        "  Vazn decimal(18,3) NOT NULL, TolidTitleID int NULL);"
        // Sales forecast of each company and product for a month; a revised month keeps
        // its first version unapproved.
        "CREATE TABLE pPishBini (PishBiniSN int NOT NULL PRIMARY KEY, YearMonth char(4) NOT NULL, JYearMonth int NOT NULL, "
        "  CompanyNO int NOT NULL, KalaSN bigint NOT NULL, Version tinyint NOT NULL, Approved bit NOT NULL, "
        "  Tedad decimal(18,3) NOT NULL, Rial decimal(18,0) NOT NULL);"
        // Planned shipments from the factories to each distributor.
        "CREATE TABLE pBarnameHaml (BarnameHamlSN int NOT NULL PRIMARY KEY, YearMonth char(4) NOT NULL, "
        "  JYearMonth int NOT NULL, CompanyNO int NOT NULL, KalaSN bigint NOT NULL, Tedad decimal(18,3) NOT NULL);"
        // Desired stock of each product in the sales warehouses, per year.
        "CREATE TABLE pMojoodiMatloob (KalaSN bigint NOT NULL, JYear smallint NOT NULL, Tedad decimal(18,3) NOT NULL, "
        "  PRIMARY KEY (KalaSN, JYear));"));
}

void indexPlanningFacts(SqliteFile& file)
{
    file.exec(QStringLiteral(
        "CREATE INDEX IX_pTolidDetail_Title ON pTolidDetail (TolidTitleID);"
        "CREATE INDEX IX_pTolid_Day ON pTolid (TolidDay);"
        "CREATE INDEX IX_pTolid_Kala ON pTolid (KalaSN, TolidDay);"
        "CREATE INDEX IX_pPishBini_Month ON pPishBini (JYearMonth, CompanyNO, KalaSN);"
        "CREATE INDEX IX_pBarnameHaml_Month ON pBarnameHaml (JYearMonth, CompanyNO);"));
}

void createAnbarFacts(SqliteFile& file)
{
    file.schema(QStringLiteral(
        // Kinds of warehouse documents; Input 1 for receipts.
        "CREATE TABLE aTarakonesh (TarakoneshID int NOT NULL PRIMARY KEY, Dsc nvarchar(100) NOT NULL, Input bit NOT NULL);"
        // A document of one warehouse. The other side is a supplier (1), a customer (2), a
        // company of the group (3), another warehouse (4) or production (5). A shipment or
        // transfer names the receiving warehouse and the day it arrived (NULL while in
        // transit); its receipt names the sending warehouse.
        "CREATE TABLE aSanad (SanadSN INTEGER PRIMARY KEY, AnbarSN int NOT NULL, TarakoneshID int NOT NULL, "
        "  ShomareSanad int NOT NULL, SanadDate char(6) NOT NULL, SanadDay int NOT NULL, TarafeSanadNoe tinyint NULL, "
        "  TarafeSanadID int NULL, TarafeAnbarSN int NULL, DaryaftDate char(6) NULL, DaryaftDay int NULL, "
        "  Sharh nvarchar(200) NULL);"
        "CREATE TABLE aSanadDetail (SanadDetailSN INTEGER PRIMARY KEY, SanadSN bigint NOT NULL, Radif smallint NOT NULL, "
        "  KalaSN bigint NOT NULL, Tedad decimal(18,3) NOT NULL, Rial decimal(18,0) NOT NULL);"
        // List price and cost of a carton of each product, per month.
        "CREATE TABLE aNerkhKala (KalaSN bigint NOT NULL, YearMonth char(4) NOT NULL, JYearMonth int NOT NULL, "
        "  Nerkh decimal(18,0) NOT NULL, BahayeTamamShode decimal(18,0) NOT NULL, PRIMARY KEY (KalaSN, JYearMonth));"
        // The consumer price index, 100 in the first month of the data.
        "CREATE TABLE aTavarom (JYearMonth int NOT NULL PRIMARY KEY, YearMonth char(4) NOT NULL, "
        "  Shakhes decimal(18,4) NOT NULL);"));
}

void indexAnbarFacts(SqliteFile& file)
{
    file.exec(QStringLiteral(
        "CREATE INDEX IX_aSanad_Anbar ON aSanad (AnbarSN, SanadDay);"
        "CREATE INDEX IX_aSanad_Kind ON aSanad (TarakoneshID, SanadDay);"
        "CREATE INDEX IX_aSanadDetail_Sanad ON aSanadDetail (SanadSN);"
        "CREATE INDEX IX_aSanadDetail_Kala ON aSanadDetail (KalaSN);"));
}

void createCompanyFacts(SqliteFile& file, bool optionalTables)
{
    file.schema(QStringLiteral(
        "CREATE TABLE SaleDocStatus (Status tinyint NOT NULL PRIMARY KEY, Dsc nvarchar(50) NOT NULL);"
        "INSERT INTO SaleDocStatus VALUES (1, 'پيش فاكتور باز'), (2, 'فاكتور قطعي'), (3, 'ابطال شده');"
        // An invoice: a pre-invoice on OrderDate, final on FinalDate (NULL while open or
        // when cancelled). NetAmount is the lines' net rials less the invoice discount.
        "CREATE TABLE SaleDoc (SaleDocID INTEGER PRIMARY KEY, BranchID int NOT NULL, CustomerID int NOT NULL, "
        "  SellerID int NULL, Saledoctype int NOT NULL, OrderDate char(6) NOT NULL, OrderDay int NOT NULL, "
        "  FinalDate char(6) NULL, FinalDay int NULL, Status tinyint NOT NULL, IsExport bit NOT NULL, "
        "  InvoiceDiscount decimal(18,0) NOT NULL, NetAmount decimal(18,0) NOT NULL);"
        // Units are pieces; Box cartons; UnitPrice the list price of a carton.
        "CREATE TABLE SaleDocRow (SaleDocRowID INTEGER PRIMARY KEY, SaleDocID bigint NOT NULL, RowNo smallint NOT NULL, "
        "  ProductID int NOT NULL, Units decimal(18,3) NOT NULL, Box decimal(18,3) NOT NULL, UnitPrice decimal(18,0) NOT NULL, "
        "  GrossRial decimal(18,0) NOT NULL, RowDiscount decimal(18,0) NOT NULL, NetRial decimal(18,0) NOT NULL, "
        "  NetWeight decimal(18,3) NOT NULL, GrossWeight decimal(18,3) NOT NULL, CostRial decimal(18,0) NOT NULL);"
        // Cartons a customer brought back, from a line of a final invoice.
        "CREATE TABLE SaleReturn (SaleReturnID INTEGER PRIMARY KEY, SaleDocID bigint NULL, SaleDocRowID bigint NULL, "
        "  ReturnDate char(6) NOT NULL, ReturnDay int NOT NULL, BranchID int NOT NULL, CustomerID int NOT NULL, "
        "  SellerID int NULL, Saledoctype int NOT NULL, ProductID int NOT NULL, Box decimal(18,3) NOT NULL, "
        "  NetRial decimal(18,0) NOT NULL, CostRial decimal(18,0) NOT NULL, NetWeight decimal(18,3) NOT NULL);"
        // A seller's call on a customer; Ordered when it ended in a pre-invoice.
        "CREATE TABLE SellerVisit (VisitID INTEGER PRIMARY KEY, SellerID int NOT NULL, CustomerID int NOT NULL, "
        "  BranchID int NOT NULL, VisitDate char(6) NOT NULL, VisitDay int NOT NULL, Ordered bit NOT NULL, "
        "  SaleDocID bigint NULL);"
        "CREATE TABLE ReceiptKinds (ReceiptKind tinyint NOT NULL PRIMARY KEY, Dsc nvarchar(50) NOT NULL);"
        "INSERT INTO ReceiptKinds VALUES (1, 'نقد'), (2, 'چك'), (3, 'حواله بانكي');"
        // Money due from a customer and when it came in (PayDate NULL while unpaid); an
        // advance on account has no invoice.
        "CREATE TABLE Receipt (ReceiptID INTEGER PRIMARY KEY, BranchID int NOT NULL, CustomerID int NOT NULL, "
        "  SaleDocID bigint NULL, ReceiptKind tinyint NOT NULL, DueDate char(6) NOT NULL, DueDay int NOT NULL, "
        "  PayDate char(6) NULL, PayDay int NULL, Amount decimal(18,0) NOT NULL, Discount decimal(18,0) NOT NULL);"
        // The month's sales estimate of a branch for a product group.
        "CREATE TABLE SaleEstimate (SaleEstimateID int NOT NULL PRIMARY KEY, BranchID int NOT NULL, PtypeId int NOT NULL, "
        "  YearMonth char(4) NOT NULL, JYearMonth int NOT NULL, EstBox decimal(18,3) NOT NULL, EstRial decimal(18,0) NOT NULL);"
        // Requests to a supplier and what of them arrived by today.
        "CREATE TABLE SupplyRequest (RequestID INTEGER PRIMARY KEY, BranchID int NOT NULL, SupplierId int NOT NULL, "
        "  ProductID int NOT NULL, RequestDate char(6) NOT NULL, RequestDay int NOT NULL, Quantity decimal(18,3) NOT NULL, "
        "  Delivered decimal(18,3) NOT NULL, DeliveryDate char(6) NULL, DeliveryDay int NULL);"
        // Purchase invoices from suppliers outside the group's shipments.
        "CREATE TABLE PurchaseDoc (PurchaseDocID INTEGER PRIMARY KEY, BranchID int NOT NULL, SupplierId int NOT NULL, "
        "  DocDate char(6) NOT NULL, DocDay int NOT NULL, AnbarSN int NULL, IsImport bit NOT NULL, "
        "  InvoiceDiscount decimal(18,0) NOT NULL);"
        "CREATE TABLE PurchaseDocRow (PurchaseDocRowID INTEGER PRIMARY KEY, PurchaseDocID bigint NOT NULL, "
        "  RowNo smallint NOT NULL, ProductID int NOT NULL, Quantity decimal(18,3) NOT NULL, UnitPrice decimal(18,0) NOT NULL, "
        "  GrossRial decimal(18,0) NOT NULL, RowDiscount decimal(18,0) NOT NULL, InvoiceDiscountShare decimal(18,0) NOT NULL, "
        "  NetRial decimal(18,0) NOT NULL);"
        // Payments to suppliers: a purchase is due after its term; PayDate NULL while unpaid.
        "CREATE TABLE SupplierPayment (PaymentID INTEGER PRIMARY KEY, SupplierId int NOT NULL, PurchaseDocID bigint NULL, "
        "  DueDate char(6) NOT NULL, DueDay int NOT NULL, PayDate char(6) NULL, PayDay int NULL, Amount decimal(18,0) NOT NULL);"
        "CREATE TABLE SpecialProducts (ProductID int NOT NULL PRIMARY KEY);"
        "CREATE TABLE Personnel (PersonnelID int NOT NULL PRIMARY KEY, PersonnelNo int NOT NULL, Name nvarchar(100) NOT NULL, "
        "  BranchID int NOT NULL, Post nvarchar(100) NOT NULL, HireDate char(6) NOT NULL, HireDay int NOT NULL, "
        "  LeaveDate char(6) NULL, LeaveDay int NULL);"
        "CREATE TABLE Payroll (PayrollID INTEGER PRIMARY KEY, PersonnelID int NOT NULL, YearMonth char(4) NOT NULL, "
        "  JYearMonth int NOT NULL, Wage decimal(18,0) NOT NULL, Benefits decimal(18,0) NOT NULL, "
        "  Deductions decimal(18,0) NOT NULL, Paid decimal(18,0) NOT NULL);"

        // The summaries the sales monitoring window reads, rebuilt from the facts.
        // "Last" is the whole previous Jalali month, "Current" this month to today.
        "CREATE TABLE cumulative_SaleFact2 (BranchID int NOT NULL, CityName nvarchar(100) NOT NULL, "
        "  TypeName nvarchar(50) NOT NULL, PtypeId int NOT NULL, PtypeDesc nvarchar(100) NOT NULL, CustCatID int NULL, "
        "  CustCatDesc nvarchar(100) NULL, typeCode int NOT NULL, "
        "  OAmount_Last decimal(18,3) NOT NULL, OAmount_Current decimal(18,3) NOT NULL, "
        "  NetPrice_OAmount_Last decimal(18,3) NOT NULL, NetPrice_OAmount_Current decimal(18,3) NOT NULL, "
        "  GrassWeight_Last decimal(18,3) NOT NULL, GrassWeight_Current decimal(18,3) NOT NULL, "
        "  NetWeight_Last decimal(18,3) NOT NULL, NetWeight_Current decimal(18,3) NOT NULL, "
        "  EstNum_Last decimal(18,3) NOT NULL, EstNum_Current decimal(18,3) NOT NULL, "
        "  EstPrice_Last decimal(18,3) NOT NULL, EstPrice_Current decimal(18,3) NOT NULL);"
        "CREATE TABLE cumulative_InvoiceInfo2 (OrderDate varchar(7) NOT NULL, BranchID int NOT NULL, "
        "  CityName nvarchar(100) NOT NULL, ProvName nvarchar(50) NOT NULL, CName nvarchar(50) NOT NULL, "
        "  SellerName nvarchar(100) NOT NULL, Area nvarchar(50) NOT NULL, Saledoctypedesc nvarchar(50) NOT NULL, "
        "  InvoiceCount int NOT NULL, InvoiceRowCount int NOT NULL, PtypeRowCount int NOT NULL, "
        "  Avg_Of_InvoiceRow decimal(18,3) NOT NULL, Avg_Of_Ptype_InvoiceRow decimal(18,3) NOT NULL);"
        "CREATE TABLE cumulative_ProductMjd (BranchID int NOT NULL, CityName nvarchar(100) NOT NULL, ProductID int NOT NULL, "
        "  ProductCode varchar(15) NOT NULL, ProductName nvarchar(200) NOT NULL, Mjd decimal(18,3) NOT NULL, "
        "  OpenInv decimal(18,3) NOT NULL);"
        "CREATE TABLE cumulative_SaleFact_RunInfo (Code varchar(50) NOT NULL PRIMARY KEY, CalcDate varchar(10) NOT NULL, "
        "  CalcTime varchar(8) NOT NULL);"));
    if (optionalTables) {
        file.schema(QStringLiteral(
            "CREATE TABLE cumulative_SpeProductInfo2 (Finaldate varchar(7) NOT NULL, CompanyName nvarchar(100) NOT NULL, "
            "  CityName nvarchar(100) NOT NULL, BrandName nvarchar(100) NOT NULL, ProductCode varchar(15) NOT NULL, "
            "  ProductName nvarchar(200) NOT NULL, Customer_InvoiceCount int NOT NULL, InvoiceCount int NOT NULL, "
            "  SellerCount int NOT NULL, Famount decimal(18,3) NOT NULL, netPrice decimal(18,3) NOT NULL, "
            "  IsBaseData bit NOT NULL);"
            "CREATE TABLE CumulativeCofee (ProductCode varchar(15) NOT NULL, ProductName nvarchar(200) NOT NULL, "
            "  BankName nvarchar(100) NOT NULL, SellerCode varchar(10) NOT NULL, SellerName nvarchar(100) NOT NULL, "
            "  FactorDate char(6) NOT NULL, FactorDay int NOT NULL, QuantityO decimal(18,3) NOT NULL, "
            "  NetPriceO decimal(18,3) NOT NULL, QuantityF decimal(18,3) NOT NULL, NetPriceF decimal(18,3) NOT NULL);"
            "CREATE TABLE CumulativeCofee2 (ProductCode varchar(15) NOT NULL, ProductName nvarchar(200) NOT NULL, "
            "  CityName nvarchar(100) NOT NULL, SUMCustomerO int NOT NULL, SumFactorO int NOT NULL, "
            "  SUMCustomerF int NOT NULL, SumFactorF int NOT NULL);"));
    }
}

void indexCompanyFacts(SqliteFile& file)
{
    file.exec(QStringLiteral(
        "CREATE INDEX IX_SaleDoc_Final ON SaleDoc (FinalDay);"
        "CREATE INDEX IX_SaleDoc_Order ON SaleDoc (OrderDay);"
        "CREATE INDEX IX_SaleDoc_Customer ON SaleDoc (CustomerID);"
        "CREATE INDEX IX_SaleDocRow_Doc ON SaleDocRow (SaleDocID);"
        "CREATE INDEX IX_SaleReturn_Day ON SaleReturn (ReturnDay);"
        "CREATE INDEX IX_SellerVisit_Day ON SellerVisit (VisitDay);"
        "CREATE INDEX IX_Receipt_Doc ON Receipt (SaleDocID);"
        "CREATE INDEX IX_Receipt_Pay ON Receipt (PayDay);"
        "CREATE INDEX IX_SupplyRequest_Day ON SupplyRequest (RequestDay);"
        "CREATE INDEX IX_PurchaseDocRow_Doc ON PurchaseDocRow (PurchaseDocID);"
        "CREATE INDEX IX_Payroll_Month ON Payroll (JYearMonth);"));
}

void createAlertsDatabase(SqliteFile& file)
{
    file.schema(QStringLiteral(
        // The head office's copy of the group's sales: final cartons, rials and weight of
        // a product per day, company and channel, and the returns of that day.
        "CREATE TABLE DailySale (SaleDate char(6) NOT NULL, SaleDay int NOT NULL, CompanyNO int NOT NULL, "
        "  Saledoctype int NOT NULL, IsExport bit NOT NULL, KalaSN bigint NOT NULL, KalaCode int NOT NULL, "
        "  Box decimal(18,3) NOT NULL, NetRial decimal(18,0) NOT NULL, NetWeight decimal(18,3) NOT NULL, "
        "  ReturnBox decimal(18,3) NOT NULL, ReturnRial decimal(18,0) NOT NULL);"));
}

void indexAlerts(SqliteFile& file)
{
    file.exec(QStringLiteral("CREATE INDEX IX_DailySale_Day ON DailySale (SaleDay, CompanyNO);"
                             "CREATE INDEX IX_DailySale_Kala ON DailySale (KalaSN, SaleDay);"));
}

void createReportingFacts(SqliteFile& file)
{
    file.schema(QStringLiteral(
        // The month's sales of each company and product, summed from the invoices.
        "CREATE TABLE SaleMonthly (YearMonth char(4) NOT NULL, JYearMonth int NOT NULL, CompanyNO int NOT NULL, "
        "  KalaSN bigint NOT NULL, KalaCode int NOT NULL, Box decimal(18,3) NOT NULL, NetRial decimal(18,0) NOT NULL, "
        "  NetWeight decimal(18,3) NOT NULL, ReturnBox decimal(18,3) NOT NULL, ReturnRial decimal(18,0) NOT NULL, "
        "  PRIMARY KEY (JYearMonth, CompanyNO, KalaSN));"));
}

}  // namespace demo
