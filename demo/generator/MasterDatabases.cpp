// The master data the reports share: the warehouse database (products, groups,
// brands, warehouses), the planning database (factories, production plans), the
// branches' base data and each company's own database (branches, sellers, customers,
// suppliers, products).

#include "Databases.h"
#include "Random.h"
#include "SqliteFile.h"
#include "Vocabulary.h"

#include <QMap>

#include <climits>

#include <stdexcept>

namespace demo {
namespace {

// The BrandName that company Products rows get when a product has no brand.
const QString kCultural = QStringLiteral("فرهنگي");

// Gives the aNoeKala description for each of the four kinds, and an empty string for any other
// value.
QString noeKalaName(KindOfGoods kind)
{
    switch (kind) {
    case KindOfGoods::RawMaterial:
        return QStringLiteral("مواد اوليه");
    case KindOfGoods::Packaging:
        return QStringLiteral("لوازم بسته بندي");
    case KindOfGoods::Product:
        return QStringLiteral("محصول");
    case KindOfGoods::Cultural:
        return QStringLiteral("كالاي فرهنگي");
    }
    return QString();
}

// A linear search of companies(). An unknown number throws std::runtime_error, which generate
// wraps as a GeneratorError.
QString companyName(int companyNo)
{
    for (const auto& c : companies())
        if (c.companyNo == companyNo)
            return c.name;
    throw std::runtime_error("unknown company " + std::to_string(companyNo));
}

// The tables of places, product groups, customer groups and channels that the
// branches' base database and every company database carry alike.
void writeSharedLists(SqliteFile& file, const Catalogue& c)
{
    const Vocabulary& v = Vocabulary::instance();
    // Tables are created before any rows are written. The same five lists go into Base_Branches
    // and into every company file.
    file.schema(QStringLiteral(
        "CREATE TABLE Provinces (ProvID int NOT NULL PRIMARY KEY, ProvName nvarchar(50) NOT NULL);"
        "CREATE TABLE Cities (CityID int NOT NULL PRIMARY KEY, ProvID int NOT NULL, CName nvarchar(50) NOT NULL);"
        "CREATE TABLE pTypes (PtypeId int NOT NULL PRIMARY KEY, PTypeDesc nvarchar(100) NOT NULL, "
        "  GorooheKalaCode varchar(10) NOT NULL);"
        "CREATE TABLE CustCat (CustCatID int NOT NULL PRIMARY KEY, CustCatCode char(1) NOT NULL, "
        "  CustCatDesc nvarchar(100) NOT NULL);"
        "CREATE TABLE SaleDocTypes (Saledoctype int NOT NULL PRIMARY KEY, Saledoctypedesc nvarchar(50) NOT NULL);"));
    {
        // Each writer lives in its own brace block, so one table is closed before the next begins.
        TableWriter w(file, QStringLiteral("Provinces"), {"ProvID", "ProvName"});
        for (const auto& p : c.provinces)
            w.row({integer(p.id), text(p.name)});
    }
    {
        TableWriter w(file, QStringLiteral("Cities"), {"CityID", "ProvID", "CName"});
        for (const auto& city : c.cities)
            w.row({integer(city.id), integer(city.provinceId), text(city.name)});
    }
    {
        // Only product and cultural groups are listed here; raw-material and packaging groups
        // appear only in the warehouse database's aGorooheKala.
        TableWriter w(file, QStringLiteral("pTypes"), {"PtypeId", "PTypeDesc", "GorooheKalaCode"});
        for (const auto& g : c.groups)
            if (g.kind == KindOfGoods::Product || g.kind == KindOfGoods::Cultural)
                w.row({integer(g.sn), text(g.name), text(g.code)});
    }
    {
        TableWriter w(file, QStringLiteral("CustCat"), {"CustCatID", "CustCatCode", "CustCatDesc"});
        // IDs follow vocabulary order from 1: the first customer group gets CustCatID 1. Every
        // file reads the same Vocabulary, so the IDs agree across databases.
        for (std::size_t i = 0; i < v.customerGroups.size(); ++i)
            w.row({integer(static_cast<qint64>(i) + 1), text(v.customerGroups[i].code), text(v.customerGroups[i].name)});
    }
    {
        TableWriter w(file, QStringLiteral("SaleDocTypes"), {"Saledoctype", "Saledoctypedesc"});
        // Channels are numbered by position in the same way; the second channel gets Saledoctype
        // 2.
        for (std::size_t i = 0; i < v.salesChannels.size(); ++i)
            w.row({integer(static_cast<qint64>(i) + 1), text(v.salesChannels[i])});
    }
}

}  // namespace

// Writes the warehouse database's master tables into a file the caller keeps open;
// createAnbarFacts adds the fact tables afterwards.
void writeAnbar(const BuildContext& context, SqliteFile& file)
{
    const Catalogue& c = context.catalogue;
    const Business& business = *context.business;
    // The generator is built from the run's seed together with the name "Anbar".
    Random random(context.seed, QStringLiteral("Anbar"));
    file.schema(QStringLiteral(
        "CREATE TABLE aVahedeSanjesh (VahedeSanjeshSN int NOT NULL PRIMARY KEY, VahedeSanjeshCode varchar(10) NOT NULL, "
        "  Dsc nvarchar(50) NOT NULL);"
        "CREATE TABLE aNoeKala (NoeKalaSN int NOT NULL PRIMARY KEY, NoeKalaCode varchar(10) NOT NULL, Dsc nvarchar(50) NOT NULL);"
        "CREATE TABLE aGorooheKala (GorooheKalaSN int NOT NULL PRIMARY KEY, GorooheKalaCode varchar(10) NOT NULL UNIQUE, "
        "  Dsc nvarchar(100) NOT NULL, NoeKalaID int NOT NULL);"
        // Product kinds are the brands; each brand belongs to one distribution company.
        "CREATE TABLE aNoeMahsool (NoeMahsoolSN bigint NOT NULL PRIMARY KEY, Dsc nvarchar(100) NOT NULL, "
        "  Brand nvarchar(100) NOT NULL);"
        "CREATE TABLE aKala (KalaSN bigint NOT NULL PRIMARY KEY, KalaCode int NOT NULL UNIQUE, Dsc nvarchar(200) NOT NULL, "
        "  VahedeSanjeshID int NOT NULL, GorooheKalaID int NOT NULL, NoeKalaID int NOT NULL, NoeMahsoolID bigint NULL, "
        "  NoeAmaliat tinyint NOT NULL, Moshakhasat nvarchar(200) NULL, ManbaeTahiyeh tinyint NOT NULL, "
        "  IsActive bit NOT NULL, ForooshCode varchar(20) NULL, NoInPackage int NULL, Vazn decimal(18,3) NULL, "
        "  DateEjad char(6) NULL);"
        "CREATE TABLE aAnbar (AnbarSN int NOT NULL PRIMARY KEY, AnbarCode varchar(10) NOT NULL, Dsc nvarchar(100) NOT NULL, "
        "  Address nvarchar(200) NULL, NoeAnbar nvarchar(20) NOT NULL, FactorySN int NULL, CompanyNO int NOT NULL, "
        "  BranchID int NULL);"
        "CREATE VIEW vw_aAnbar AS SELECT AnbarSN, AnbarCode, Dsc, Address, NoeAnbar, FactorySN, CompanyNO, BranchID FROM aAnbar;"
        // Which warehouses each user may see.
        "CREATE TABLE aUserAnbar (UserAnbarSN int NOT NULL PRIMARY KEY, AnbarID int NOT NULL, UserID int NOT NULL, "
        "  Enabled bit NOT NULL);"));
    {
        TableWriter w(file, QStringLiteral("aVahedeSanjesh"), {"VahedeSanjeshSN", "VahedeSanjeshCode", "Dsc"});
        for (const auto& u : units())
            w.row({integer(u.sn), text(u.code), text(u.name)});
    }
    {
        TableWriter w(file, QStringLiteral("aNoeKala"), {"NoeKalaSN", "NoeKalaCode", "Dsc"});
        // NoeKalaSN is the enum's integer value, and the code is that value after a "0"; a kind
        // whose value is 3 gets SN 3 and code "03".
        for (const auto kind : {KindOfGoods::RawMaterial, KindOfGoods::Packaging, KindOfGoods::Product, KindOfGoods::Cultural})
            w.row({integer(static_cast<int>(kind)), text(QStringLiteral("0%1").arg(static_cast<int>(kind))), text(noeKalaName(kind))});
    }
    {
        TableWriter w(file, QStringLiteral("aGorooheKala"), {"GorooheKalaSN", "GorooheKalaCode", "Dsc", "NoeKalaID"});
        // NoeKalaID uses the same integer cast, so each group points at its aNoeKala row.
        for (const auto& g : c.groups)
            w.row({integer(g.sn), text(g.code), text(g.name), integer(static_cast<int>(g.kind))});
    }
    {
        TableWriter w(file, QStringLiteral("aNoeMahsool"), {"NoeMahsoolSN", "Dsc", "Brand"});
        // The Brand column holds the name of the brand's distributing company; an unknown company
        // number throws.
        for (const auto& b : c.brands)
            w.row({integer(b.sn), text(b.name), text(companyName(b.distributorCompanyNo))});
    }
    {
        TableWriter w(file, QStringLiteral("aKala"),
                      {"KalaSN", "KalaCode", "Dsc", "VahedeSanjeshID", "GorooheKalaID", "NoeKalaID", "NoeMahsoolID",
                       "NoeAmaliat", "Moshakhasat", "ManbaeTahiyeh", "IsActive", "ForooshCode", "NoInPackage", "Vazn",
                       "DateEjad"});
        for (const auto& p : c.products) {
            // Only the Product kind is made in-house: NoeAmaliat is 2 and Moshakhasat describes
            // its carton; every other kind gets 1 and NULL.
            const bool made = p.kind == KindOfGoods::Product;
            // The default creation date lies between 400 and 3000 days before today, written as a
            // six-character Jalali date. This draw is made for every product, even one whose date
            // is replaced below.
            QString created = sixDigits(toJalali(context.today.addDays(-random.between(400, 3000))));
            // A product launched inside the data was made that day.
            const ProductPlan& plan = business.products[static_cast<std::size_t>(p.sn - 1)];
            // A firstMonth above zero marks a product launched within the simulated months; its
            // creation date becomes the calendar's six-character form of its first day.
            if (plan.firstMonth > 0)
                created = QString::fromLatin1(business.calendar.day(plan.firstDay).six.data());
            // INT_MAX marks a product never withdrawn; any other last month makes it inactive.
            const bool withdrawn = plan.lastMonth != INT_MAX;
            // Zero or empty values become NULL: no brand, no carton count, no sales code, no
            // weight. random.chance is called only for raw materials, because && stops early, and
            // it picks ManbaeTahiyeh 2 for some of them.
            w.row({integer(p.sn), integer(p.code), text(p.name), integer(p.unitSn), integer(p.groupSn),
                   integer(static_cast<int>(p.kind)), p.brandSn ? integer(p.brandSn) : null(), integer(made ? 2 : 1),
                   made ? text(QStringLiteral("كارتن %1 عددي").arg(p.perCarton)) : null(),
                   integer(p.kind == KindOfGoods::RawMaterial && random.chance(30) ? 2 : 1), bit(!withdrawn),
                   p.forooshCode.isEmpty() ? null() : text(p.forooshCode), p.perCarton ? integer(p.perCarton) : null(),
                   p.cartonWeight.isEmpty() ? null() : decimal(p.cartonWeight), text(created)});
        }
    }
    {
        TableWriter w(file, QStringLiteral("aAnbar"),
                      {"AnbarSN", "AnbarCode", "Dsc", "Address", "NoeAnbar", "FactorySN", "CompanyNO", "BranchID"});
        // A warehouse with no factory or no branch stores NULL in that column.
        for (const auto& a : c.warehouses)
            w.row({integer(a.sn), text(a.code), text(a.name), text(a.address), text(a.kind),
                   a.factorySn ? integer(a.factorySn) : null(), integer(a.companyNo), a.branchId ? integer(a.branchId) : null()});
    }
    {
        // Rows are numbered from 1 across all warehouses. Users 42 and 69 get every warehouse, and
        // user 101 gets the non-production ones. On production warehouses user 105 is enabled;
        // factory 1's also get user 104 and a disabled row for user 101. So a non-production
        // warehouse gets 3 rows, factory 1's warehouses 5 each, and other production warehouses 3
        // each.
        TableWriter w(file, QStringLiteral("aUserAnbar"), {"UserAnbarSN", "AnbarID", "UserID", "Enabled"});
        int sn = 0;
        for (const auto& a : c.warehouses) {
            const bool production = a.factorySn != 0;
            for (const int user : {42, 69})
                w.row({integer(++sn), integer(a.sn), integer(user), bit(true)});
            if (!production)
                w.row({integer(++sn), integer(a.sn), integer(101), bit(true)});
            if (production && a.factorySn == 1) {
                w.row({integer(++sn), integer(a.sn), integer(104), bit(true)});
                w.row({integer(++sn), integer(a.sn), integer(101), bit(false)});  // withdrawn
            }
            if (production)
                w.row({integer(++sn), integer(a.sn), integer(105), bit(true)});
        }
    }
}

// Writes pFactory rows. pTolidTitle and its index are only created here; this function writes no
// plan rows.
void writeProductPlanning(const BuildContext& context, SqliteFile& file)
{
    const Catalogue& c = context.catalogue;
    file.schema(QStringLiteral(
        "CREATE TABLE pFactory (FactorySN int NOT NULL PRIMARY KEY, Name nvarchar(100) NOT NULL, "
        "  Identifier decimal(18,4) NULL, FactoryCode varchar(10) NOT NULL, Address nvarchar(200) NULL, "
        "  Description nvarchar(200) NULL, AnbarSN int NULL);"
        // Monthly production plans; fDate and tDate are yymmdd, Status 1 an approved plan.
        "CREATE TABLE pTolidTitle (TolidTitleID int NOT NULL PRIMARY KEY, FactorySN int NOT NULL, Shomare int NULL, "
        "  Version int NOT NULL, fDate char(6) NULL, tDate char(6) NULL, Description nvarchar(200) NULL, "
        "  Status tinyint NOT NULL);"
        "CREATE INDEX IX_pTolidTitle_Factory ON pTolidTitle (FactorySN, Shomare);"));
    {
        TableWriter w(file, QStringLiteral("pFactory"),
                      {"FactorySN", "Name", "Identifier", "FactoryCode", "Address", "Description", "AnbarSN"});
        for (const auto& f : c.factories) {
            // Only planned factories are linked to a product warehouse; the others store NULL in
            // AnbarSN.
            const int anbar = f.planned ? c.productWarehouseOf(f.sn) : 0;
            w.row({integer(f.sn), text(f.name), decimal(f.identifier), text(f.code), text(QStringLiteral("شهرك صنعتي ") + f.town),
                   text(f.planned ? QStringLiteral("توليد محصولات شوينده و بهداشتي")
                                  : QStringLiteral("بدون برنامه ريزي توليد در اين سيستم")),
                   anbar ? integer(anbar) : null()});
        }
    }
}

// Unlike the other writers, this one opens, fills and finishes its own file, then returns the
// number of rows it wrote.
qint64 writeBaseBranches(const BuildContext& context)
{
    const Catalogue& c = context.catalogue;
    SqliteFile file(context.pathOf(QStringLiteral("Base_Branches")));
    writeSharedLists(file, c);
    file.schema(QStringLiteral(
        "CREATE TABLE Companies (CompanyID int NOT NULL PRIMARY KEY, CompanyName nvarchar(100) NOT NULL, "
        "  DBName varchar(50) NOT NULL);"
        "CREATE TABLE Branches (BranchID int NOT NULL PRIMARY KEY, CompanyID int NOT NULL, BranchName nvarchar(100) NOT NULL, "
        "  CityID int NOT NULL, IsCenter bit NOT NULL);"));
    {
        TableWriter w(file, QStringLiteral("Companies"), {"CompanyID", "CompanyName", "DBName"});
        // One row for each entry of companyDatabases(); companyName throws if its number is not
        // among companies().
        for (const auto& d : companyDatabases())
            w.row({integer(d.companyNo), text(companyName(d.companyNo)), text(d.database)});
    }
    {
        TableWriter w(file, QStringLiteral("Branches"), {"BranchID", "CompanyID", "BranchName", "CityID", "IsCenter"});
        for (const auto& b : c.branches)
            w.row({integer(b.id), integer(b.companyNo), text(b.name), integer(b.cityId), bit(b.center)});
    }
    file.finish();
    return file.rows();
}

// Fills the company's master tables into a file the caller keeps open; createCompanyFacts and the
// simulation add the facts afterwards.
void writeCompany(const BuildContext& context, const CompanyModel& company, SqliteFile& file)
{
    const Catalogue& c = context.catalogue;
    writeSharedLists(file, c);
    file.schema(QStringLiteral(
        "CREATE TABLE CompanyBranch (BranchID int NOT NULL PRIMARY KEY, BranchName nvarchar(100) NOT NULL, "
        "  CityID int NOT NULL, IsCenter bit NOT NULL, AnbarSN int NULL);"
        "CREATE TABLE Sellers (SellerID int NOT NULL PRIMARY KEY, SellerCode varchar(10) NOT NULL, "
        "  SellerName nvarchar(100) NOT NULL, BranchID int NOT NULL, Area nvarchar(50) NOT NULL, Saledoctype int NOT NULL, "
        "  IsActive bit NOT NULL);"
        "CREATE TABLE Customers (CustomerID int NOT NULL PRIMARY KEY, CustomerCode varchar(15) NOT NULL, "
        "  CustomerName nvarchar(150) NOT NULL, CustCatID int NOT NULL, BranchID int NOT NULL, CityID int NOT NULL, "
        "  SellerID int NULL, Address nvarchar(200) NULL, Tel varchar(20) NULL, RegDate char(6) NULL, IsActive bit NOT NULL);"
        "CREATE INDEX IX_Customers_Branch ON Customers (BranchID);"
        "CREATE TABLE Suppliers (SupplierId int NOT NULL PRIMARY KEY, SuppName nvarchar(100) NOT NULL);"
        "CREATE TABLE Products (ProductID int NOT NULL PRIMARY KEY, ProductCode int NOT NULL UNIQUE, "
        "  ProductName nvarchar(200) NOT NULL, PtypeId int NOT NULL, BrandName nvarchar(100) NULL, PerCarton int NULL, "
        "  SupplierId int NULL, Vazn decimal(18,3) NULL);"));
    {
        TableWriter w(file, QStringLiteral("CompanyBranch"), {"BranchID", "BranchName", "CityID", "IsCenter", "AnbarSN"});
        for (std::size_t i = 0; i < company.branches.size(); ++i) {
            const Branch* b = company.branches[i];
            // branchWarehouse runs parallel to branches by index; a zero stores NULL in AnbarSN.
            const int anbar = company.branchWarehouse[i];
            w.row({integer(b->id), text(b->name), integer(b->cityId), bit(b->center), anbar ? integer(anbar) : null()});
        }
    }
    {
        TableWriter w(file, QStringLiteral("Suppliers"), {"SupplierId", "SuppName"});
        // SupplierId is the position plus 1.
        for (qsizetype i = 0; i < company.suppliers.size(); ++i)
            w.row({integer(i + 1), text(company.suppliers[i])});
    }
    {
        // The distributors order their goods from the maker and the cultural products from
        // their publisher; كاروند from the distributor of each brand.
        TableWriter w(file, QStringLiteral("Products"),
                      {"ProductID", "ProductCode", "ProductName", "PtypeId", "BrandName", "PerCarton", "SupplierId", "Vazn"});
        // company.products holds indexes into the catalogue's products, while the stored ProductID
        // is the product's SN.
        for (const int index : company.products) {
            const Product& p = c.products[static_cast<std::size_t>(index)];
            const Brand* b = c.brand(p.brandSn);
            // Distributors get 4 for cultural goods and 1 for all else. Buyers get 2 when the
            // brand's distributor is company 32, and 1 otherwise, including products with no
            // brand. Any other role stays at 0, which is stored as NULL.
            int supplier = 0;
            if (company.role == CompanyRole::Distributor)
                supplier = p.kind == KindOfGoods::Cultural ? 4 : 1;
            else if (company.role == CompanyRole::Buyer)
                supplier = b && b->distributorCompanyNo == 32 ? 2 : 1;
            // A product with no brand gets kCultural as its BrandName. PerCarton is written as a
            // number even when it is zero, unlike aKala.
            w.row({integer(p.sn), integer(p.code), text(p.name), integer(p.groupSn),
                   b ? text(b->name) : text(kCultural), integer(p.perCarton), supplier ? integer(supplier) : null(),
                   p.cartonWeight.isEmpty() ? null() : decimal(p.cartonWeight)});
        }
    }
    {
        // Both writers stay open until the block ends; sellers are written in full before any
        // customer.
        TableWriter sellers(file, QStringLiteral("Sellers"),
                            {"SellerID", "SellerCode", "SellerName", "BranchID", "Area", "Saledoctype", "IsActive"});
        for (const SellerInfo& s : company.sellers)
            sellers.row({integer(s.id), text(s.code), text(s.name), integer(s.branchId), text(s.area), integer(s.channel),
                         bit(s.active)});
        TableWriter customers(file, QStringLiteral("Customers"),
                              {"CustomerID", "CustomerCode", "CustomerName", "CustCatID", "BranchID", "CityID", "SellerID",
                               "Address", "Tel", "RegDate", "IsActive"});
        // SellerID is always written as a number, although the column allows NULL.
        for (const CustomerInfo& u : company.customers)
            customers.row({integer(u.id), text(u.code), text(u.name), integer(u.custCat), integer(u.branchId), integer(u.cityId),
                           integer(u.sellerId), text(u.address), text(u.tel), text(u.regDate), bit(u.active)});
    }
}

}  // namespace demo
