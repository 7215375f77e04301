// The system's own databases: security (applications, users, report parameters),
// common (locations, companies, rights, connections) and reporting (preferences,
// activity log, company access, saved filters, year and month lists).

#include "Databases.h"
#include "Random.h"
#include "SqliteFile.h"

#include "datalib/CSystem.h"
#include "security/Credential.h"

#include <sodium.h>

#include <map>
#include <stdexcept>

namespace demo {
namespace {

// Parses a into a four-place decimal and adds whole to its integer part, counting one whole unit
// as 10000 units of the fourth place. For example, "0.1010" with whole 3 gives 1010 + 30000 =
// 31010 units, which is the value 3.1010. Callers pass a running counter as whole, so each key
// keeps its fractional tail and the integer part counts the rows.
QString decimalAdd(const QString& a, qint64 whole)
{
    const auto d = db::Decimal::fromString(a)->rescaled(4);
    return db::Decimal(d->units() + whole * 10000, 4).toString();
}

// Walks demoUsers() in order and returns a pointer to the first entry whose code matches, so a
// duplicated code always resolves to its earliest user. Returns nullptr when no code matches.
const DemoUser* findUser(int code)
{
    for (const auto& u : demoUsers())
        if (u.code == code)
            return &u;
    return nullptr;
}

// Returns the first location whose serial matches. An unknown serial throws runtime_error with
// that serial in the message, which stops the build instead of writing a link to nothing.
const Location& findLocation(const QString& serial)
{
    for (const auto& l : locations())
        if (l.serial == serial)
            return l;
    throw std::runtime_error("unknown location " + serial.toStdString());
}

}  // namespace

// Builds an Argon2id hash whose salt comes from the build seed and the user code rather than from
// random bytes. The same seed, user and credential therefore give the same hash text on every run.
// The result is encoded in the string form that crypto_pwhash_str_verify reads.
QString demoCredentialHash(const QString& credential, std::uint64_t seed, int userCode)
{
    // sodium_init returns 0 on its first success and 1 when it has already run, so calling it on
    // every hash is harmless. Only a negative result means failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    // The salt: a keyed digest of the user code, keyed by the seed.
    unsigned char key[crypto_generichash_KEYBYTES];
    // Byte i of the key takes byte i % 8 of the 64-bit seed, XORed with i. The seed's eight bytes
    // are reused across the longer key, and the XOR with the index keeps the repeats from
    // matching. For example, bytes 1 and 9 both take the seed's byte 1, but byte 1 XORs it with 1
    // and byte 9 XORs it with 9.
    for (std::size_t i = 0; i < sizeof key; ++i)
        key[i] = static_cast<unsigned char>((seed >> (8 * (i % 8))) & 0xFF) ^ static_cast<unsigned char>(i);
    // Putting the user code in the label gives each user a different salt, so two users with the
    // same credential text still get different hashes.
    const QByteArray label = QByteArrayLiteral("demo user salt ") + QByteArray::number(userCode);
    unsigned char salt[crypto_pwhash_SALTBYTES];
    // A keyed BLAKE2b digest cut to crypto_pwhash_SALTBYTES bytes becomes the salt. Changing the
    // seed changes every salt at once.
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char*>(label.constData()),
                       static_cast<unsigned long long>(label.size()), key, sizeof key);

    // The same algorithm and cost as the password component's own hashes.
    const unsigned long long opslimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t memlimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    QByteArray secret = credential.toUtf8();
    // The raw crypto_pwhash call is used because crypto_pwhash_str always draws its own random
    // salt. Calling the raw function lets the derived salt above be used, and the encoded string
    // is then assembled by hand below.
    unsigned char hash[32];  // the length crypto_pwhash_str writes
    const int rc = crypto_pwhash(hash, sizeof hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                                 salt, opslimit, memlimit, crypto_pwhash_ALG_ARGON2ID13);
    // The UTF-8 copy of the credential is wiped before rc is checked, so it is cleared on the
    // failure path as well as on success.
    sodium_memzero(secret.data(), static_cast<std::size_t>(secret.size()));
    if (rc != 0)
        throw std::runtime_error("not enough memory to hash a password");

    // The encoded form crypto_pwhash_str writes and crypto_pwhash_str_verify reads.
    const auto base64 = [](const unsigned char* bytes, std::size_t length) {
        // ENCODED_LEN includes room for the terminating NUL that sodium_bin2base64 writes.
        // fromLatin1 on the raw pointer stops at that NUL, so the returned text carries no
        // trailing zero.
        QByteArray out(static_cast<qsizetype>(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)), '\0');
        sodium_bin2base64(out.data(), static_cast<std::size_t>(out.size()), bytes, length,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
        return QString::fromLatin1(out.constData());
    };
    // m is the memory limit in KiB, so the interactive limit of 67108864 bytes appears as m=65536.
    // t is the operation count, and p is fixed at 1, matching what crypto_pwhash computes. Salt
    // and hash are written as unpadded standard Base64, as the verifier expects.
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4")
        .arg(memlimit / 1024)
        .arg(opslimit)
        .arg(base64(salt, sizeof salt), base64(hash, sizeof hash));
}

// Creates the VeslanSecurity file, applies its schema and fills applications, users and their
// systems, reports and report parameters. It returns file.rows() once finish has run.
qint64 writeSecurity(const BuildContext& context)
{
    SqliteFile file(context.pathOf(QStringLiteral("VeslanSecurity")));
    file.schema(QStringLiteral(
        "CREATE TABLE CompanyApp (CompanyAppID smallint NOT NULL PRIMARY KEY, Sharh nvarchar(100) NOT NULL, "
        "  SystemNO smallint NOT NULL, Active bit NOT NULL);"
        // Users keep only the slow salted hash of their credential text.
        "CREATE TABLE AppUser (UserID int NOT NULL PRIMARY KEY, UserName nvarchar(100) NOT NULL, "
        "  Semat nvarchar(100) NULL, PersonnelNo int NULL, PasswordHash varchar(255) NOT NULL);"
        "CREATE TABLE AppUserSystem (UserID int NOT NULL, SystemNO smallint NOT NULL, Status smallint NOT NULL, "
        "  PRIMARY KEY (UserID, SystemNO));"
        "CREATE TABLE AppRep (AppRepID int NOT NULL PRIMARY KEY, ApplicationID smallint NOT NULL, "
        "  ReportName varchar(100) NOT NULL);"
        // ExecDate is Jalali yyyymmdd text, so that 1399 sorts before 1400.
        "CREATE TABLE RepPar (RepParID int NOT NULL PRIMARY KEY, AppRepID int NOT NULL, Title nvarchar(200) NULL, "
        "  Sign nvarchar(200) NULL, Copies int NULL, ISONo varchar(50) NULL, ExecDate varchar(8) NOT NULL, "
        "  CompanyID int NOT NULL);"
        "CREATE INDEX IX_RepPar_AppRep ON RepPar (AppRepID, ExecDate);"));

    {
        // Each TableWriter lives only inside its own braces, so it ends before the next group of
        // tables is written.
        TableWriter apps(file, QStringLiteral("CompanyApp"), {"CompanyAppID", "Sharh", "SystemNO", "Active"});
        apps.row({integer(101), text(QStringLiteral("سيستم انبار")), integer(kOtherSystemNo), bit(true)});
        // Only this application row uses kCompanyAppId and kSystemNo. The activity log in
        // writeReporting tags its rows with the same application id.
        apps.row({integer(kCompanyAppId), text(QStringLiteral("سيستم گزارشات مديريتي")), integer(kSystemNo), bit(true)});
        // The payroll application is written as inactive, so the table holds both states of
        // Active.
        apps.row({integer(103), text(QStringLiteral("سيستم حقوق و دستمزد")), integer(63), bit(false)});
    }
    {
        TableWriter users(file, QStringLiteral("AppUser"), {"UserID", "UserName", "Semat", "PersonnelNo", "PasswordHash"});
        TableWriter systems(file, QStringLiteral("AppUserSystem"), {"UserID", "SystemNO", "Status"});
        for (const auto& u : demoUsers()) {
            // The credential is built from the user's code as text plus the password. The same
            // code is also passed to demoCredentialHash, where it selects the salt.
            const QString credential = security::MakeCredential(QString::number(u.code), u.password);
            // PersonnelNo is the user code offset by 1000; for example, code 42 gets 1042.
            users.row({integer(u.code), text(u.name), text(u.post), integer(1000 + u.code),
                       text(demoCredentialHash(credential, context.seed, u.code))});
            // Every user gets a row for kSystemNo. Its Status is 1 for an active user and 0
            // otherwise.
            systems.row({integer(u.code), integer(kSystemNo), integer(u.active ? 1 : 0)});
            bool warehouseUser = false;
            // The || short-circuits, so once a location of the other system has been found,
            // findLocation is not called for the user's remaining serials.
            for (const auto& serial : u.locations)
                warehouseUser = warehouseUser || findLocation(serial).systemNo == kOtherSystemNo;
            // A user gets a second system row, with Status 1, only when at least one of their
            // locations belongs to kOtherSystemNo.
            if (warehouseUser)
                systems.row({integer(u.code), integer(kOtherSystemNo), integer(1)});
        }
    }
    {
        // Each printed report has an older and a current parameter row, and one that
        // takes effect next month, so that the look-up by date has a choice to make.
        const QString thisYear = eightDigits({toJalali(context.today).year, 1, 1});
        const QString lastYear = eightDigits({toJalali(context.today).year - 1, 1, 1});
        // The date one month ahead of today, in the same eight-digit form, which gives each report
        // a row that lies in the future.
        const QString nextMonth = eightDigits(toJalali(addJalaliMonths(context.today, 1)));
        struct Report {
            QString name;
            QString title;
        };
        const std::vector<Report> reports = {
            {QStringLiteral("rptPublic"), QStringLiteral("گزارش")},
            {QStringLiteral("dsrGraphPS"), QStringLiteral("نمودار مقايسه اي پيش بيني فروش و فروش واقعي")},
            {QStringLiteral("dsrGraphPB_Tolid_Sale"), QStringLiteral("نمودار مقايسه اي پيش بيني فروش ، توليد و فروش واقعي")},
            {QStringLiteral("dsrTolidGraph"), QStringLiteral("نمودار برنامه توليد")},
            {QStringLiteral("Frm_RptSaleCompare"), QStringLiteral("گزارش مقايسه فروش محصولات شركتهاي پخش")},
        };
        TableWriter reps(file, QStringLiteral("AppRep"), {"AppRepID", "ApplicationID", "ReportName"});
        TableWriter pars(file, QStringLiteral("RepPar"),
                         {"RepParID", "AppRepID", "Title", "Sign", "Copies", "ISONo", "ExecDate", "CompanyID"});
        // parId runs across all reports, so RepParID is unique in the whole table: report 1 takes
        // ids 1 to 4, report 2 takes 5 to 8, and so on.
        int parId = 0;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            // AppRep ids are the 1-based position in reports, so the five reports get ids 1 to 5.
            const int repId = static_cast<int>(i) + 1;
            reps.row({integer(repId), integer(kSystemNo), text(reports[i].name)});
            // The report id is zero-padded to three digits, so report 2 yields "FR-MR-002". The
            // suffixes /01, /02, /03 and /M1 tell the four parameter rows apart.
            const QString iso = QStringLiteral("FR-MR-%1").arg(repId, 3, 10, QLatin1Char('0'));
            // The first three rows belong to company 23 and differ in signer, copy count and
            // ExecDate: last year, this year and next month.
            pars.row({integer(++parId), integer(repId), text(reports[i].title), text(QStringLiteral("مدير برنامه ريزي")),
                      integer(1), text(iso + QStringLiteral("/01")), text(lastYear), integer(23)});
            pars.row({integer(++parId), integer(repId), text(reports[i].title), text(QStringLiteral("معاونت بازرگاني")),
                      integer(2), text(iso + QStringLiteral("/02")), text(thisYear), integer(23)});
            pars.row({integer(++parId), integer(repId), text(reports[i].title), text(QStringLiteral("مديريت عامل")),
                      integer(3), text(iso + QStringLiteral("/03")), text(nextMonth), integer(23)});
            // The fourth row belongs to company 31. It carries a suffixed title and this year's
            // date, so the look-up has a per-company choice as well as a choice by date.
            pars.row({integer(++parId), integer(repId), text(reports[i].title + QStringLiteral(" - ميرتاش پخش")),
                      text(QStringLiteral("مدير فروش")), integer(1), text(iso + QStringLiteral("/M1")), text(thisYear),
                      integer(31)});
        }
        // One more AppRep row reuses the name rptPublic under kOtherSystemNo, with id
        // reports.size() + 1 (that is, 6). No RepPar rows are written for it.
        reps.row({integer(static_cast<int>(reports.size()) + 1), integer(kOtherSystemNo), text(QStringLiteral("rptPublic"))});
    }
    file.finish();
    return file.rows();
}

// Creates the Common file with companies, locations, user groups and user-location links. It joins
// these through V_UserSystemLocation, and also holds program rights and connection details. It
// returns file.rows() once finish has run.
qint64 writeCommon(const BuildContext& context)
{
    SqliteFile file(context.pathOf(QStringLiteral("Common")));
    file.schema(QStringLiteral(
        "CREATE TABLE Company (CompanyNO int NOT NULL PRIMARY KEY, Sharh nvarchar(100) NOT NULL);"
        "CREATE TABLE SystemLocation (SystemLocationSN decimal(18,4) NOT NULL PRIMARY KEY, SystemNO smallint NOT NULL, "
        "  Sharh nvarchar(100) NOT NULL, CompanyNO int NOT NULL, Identifier decimal(18,4) NOT NULL, "
        "  ServerIP varchar(50) NOT NULL, ServerName nvarchar(50) NOT NULL, IsActive bit NOT NULL);"
        "CREATE TABLE UserGroup (UserGroupSN int NOT NULL PRIMARY KEY, Sharh nvarchar(100) NOT NULL);"
        "CREATE TABLE UserSystemLocation (UserSystemLocationSN decimal(18,4) NOT NULL PRIMARY KEY, UserID int NOT NULL, "
        "  SystemLocationID decimal(18,4) NOT NULL, UserGroupID int NOT NULL, IsActive bit NOT NULL);"
        "CREATE INDEX IX_UserSystemLocation_User ON UserSystemLocation (UserID);"
        "CREATE VIEW V_UserSystemLocation AS "
        "  SELECT sl.SystemLocationSN, sl.Sharh, ug.Sharh AS UserGroupSharh, c.Sharh AS CompanySharh, sl.Identifier, "
        "         sl.ServerIP, sl.ServerName, usl.UserID, sl.CompanyNO, sl.SystemNO "
        "  FROM UserSystemLocation usl "
        "  JOIN SystemLocation sl ON sl.SystemLocationSN = usl.SystemLocationID "
        "  JOIN UserGroup ug ON ug.UserGroupSN = usl.UserGroupID "
        "  JOIN Company c ON c.CompanyNO = sl.CompanyNO "
        "  WHERE usl.IsActive = 1 AND sl.IsActive = 1;"
        // The program names of a system (its menu items) and each user's rights on them.
        "CREATE TABLE SystemProgram (SystemNO smallint NOT NULL, Name varchar(100) NOT NULL, Sharh nvarchar(200) NULL, "
        "  Sort int NOT NULL, PRIMARY KEY (SystemNO, Name));"
        "CREATE TABLE SystemUserAccess (SystemUserAccessSN int NOT NULL PRIMARY KEY, SystemNO smallint NOT NULL, "
        "  UserID int NOT NULL, Name varchar(100) NOT NULL, Enabled bit NOT NULL, Ins bit NOT NULL, Upd bit NOT NULL, "
        "  Del bit NOT NULL);"
        "CREATE INDEX IX_SystemUserAccess_User ON SystemUserAccess (SystemNO, UserID);"
        // Where each location's named connections lead; passwords in their encoded form.
        "CREATE TABLE ConnectionInfo (SystemLocationID decimal(18,4) NOT NULL, ConnectionName varchar(50) NOT NULL, "
        "  ServerName varchar(100) NOT NULL, ServerIP varchar(100) NOT NULL, DatabaseName varchar(100) NOT NULL, "
        "  LoginName varchar(100) NOT NULL, Password varchar(200) NOT NULL, ConnectTimeout int NOT NULL, "
        "  CommandTimeout int NOT NULL, IsTrusted bit NOT NULL, IniFileName varchar(100) NOT NULL, "
        "  PRIMARY KEY (SystemLocationID, ConnectionName));"));

    {
        TableWriter w(file, QStringLiteral("Company"), {"CompanyNO", "Sharh"});
        for (const auto& c : companies())
            w.row({integer(c.companyNo), text(c.name)});
    }
    {
        TableWriter w(file, QStringLiteral("SystemLocation"),
                      {"SystemLocationSN", "SystemNO", "Sharh", "CompanyNO", "Identifier", "ServerIP", "ServerName", "IsActive"});
        // Every generated location is written as active, with ServerIP set to "embedded" and its
        // own serverName.
        for (const auto& l : locations())
            w.row({decimal(l.serial), integer(l.systemNo), text(l.name), integer(l.companyNo), decimal(l.identifier),
                   text(QStringLiteral("embedded")), text(l.serverName), bit(true)});
        // A closed office: linked to nobody and offered to nobody.
        w.row({decimal(QStringLiteral("14.1010")), integer(kSystemNo), text(QStringLiteral("دفتر فروش قديم - كرج (بسته شده)")),
               integer(23), decimal(QStringLiteral("0.1060")), text(QStringLiteral("embedded")),
               text(QStringLiteral("سرور مركزي")), bit(false)});
    }
    // Collects the distinct user groups in order of first appearance. A group's position plus one
    // becomes its UserGroupSN, and the link rows below find it again with indexOf on the same
    // list.
    QStringList groups;
    for (const auto& u : demoUsers())
        if (!groups.contains(u.userGroup))
            groups << u.userGroup;
    {
        TableWriter w(file, QStringLiteral("UserGroup"), {"UserGroupSN", "Sharh"});
        for (qsizetype i = 0; i < groups.size(); ++i)
            w.row({integer(i + 1), text(groups[i])});
    }
    {
        TableWriter w(file, QStringLiteral("UserSystemLocation"),
                      {"UserSystemLocationSN", "UserID", "SystemLocationID", "UserGroupID", "IsActive"});
        // The serial is shared across all users, so the link keys run 1.1010, 2.1010, and so on.
        // The withdrawn link takes the next number after the last real one.
        int serial = 0;
        for (const auto& u : demoUsers())
            for (const auto& l : u.locations)
                w.row({decimal(decimalAdd(QStringLiteral("0.1010"), ++serial)), integer(u.code), decimal(l),
                       integer(groups.indexOf(u.userGroup) + 1), bit(true)});
        // A link that was withdrawn: user 69 once worked at the Mirtash office.
        w.row({decimal(decimalAdd(QStringLiteral("0.1010"), ++serial)), integer(69), decimal(QStringLiteral("21.1010")),
               integer(1), bit(false)});
    }
    {
        TableWriter programs(file, QStringLiteral("SystemProgram"), {"SystemNO", "Name", "Sharh", "Sort"});
        // Sort follows the order of menuItems(), starting at 1.
        int sort = 0;
        for (const auto& m : menuItems())
            programs.row({integer(kSystemNo), text(m.name), text(m.caption), integer(++sort)});
        TableWriter access(file, QStringLiteral("SystemUserAccess"),
                           {"SystemUserAccessSN", "SystemNO", "UserID", "Name", "Enabled", "Ins", "Upd", "Del"});
        // sn advances only when rightsFor accepts a pair, so the SystemUserAccessSN values stay
        // contiguous even when most pairs are skipped.
        int sn = 0;
        for (const auto& u : demoUsers()) {
            for (const auto& m : menuItems()) {
                // r starts value-initialised, so every flag is false before rightsFor fills it.
                RightRow r{};
                if (rightsFor(u, m.name, r))
                    access.row({integer(++sn), integer(kSystemNo), integer(u.code), text(m.name), bit(r.enabled),
                                bit(r.ins), bit(r.upd), bit(r.del)});
            }
        }
    }
    {
        const ReportConnection& rc = reportConnection();
        // The report connection's password is encoded once, and that same text goes into every
        // ConnectionInfo row.
        const QString encoded = datalib::CSystem::EncodeStr(rc.password);
        TableWriter w(file, QStringLiteral("ConnectionInfo"),
                      {"SystemLocationID", "ConnectionName", "ServerName", "ServerIP", "DatabaseName", "LoginName", "Password",
                       "ConnectTimeout", "CommandTimeout", "IsTrusted", "IniFileName"});
        for (const auto& l : locations()) {
            // Locations of kSystemNo point at the report database and ini name. Every other
            // location points at "Anbar" for both. ServerName and ServerIP both take rc.server,
            // and IsTrusted is false in every row.
            const bool reports = l.systemNo == kSystemNo;
            w.row({decimal(l.serial), text(QStringLiteral("Main")), text(rc.server), text(rc.server),
                   text(reports ? rc.database : QStringLiteral("Anbar")), text(rc.login), text(encoded),
                   integer(rc.connectTimeout), integer(rc.commandTimeout), bit(false),
                   text(reports ? rc.iniBaseName : QStringLiteral("Anbar"))});
        }
    }
    file.finish();
    return file.rows();
}

// Applies the reporting schema to a file it is given and fills preferences, company access, years,
// months and a short activity log. Unlike the other writers, it neither calls finish nor returns a
// row count; both are left to the code that passed the file in.
void writeReporting(const BuildContext& context, SqliteFile& file)
{
    file.schema(QStringLiteral(
        "CREATE TABLE Preferences (PrefSerial decimal(18,4) NOT NULL PRIMARY KEY, PreferenceKey varchar(50) NOT NULL, "
        "  PrefInt1Value int NULL, PrefvarcharValue varchar(255) NULL, Sharh nvarchar(200) NULL);"
        "CREATE TABLE Logs (LogSN decimal(18,4) NOT NULL PRIMARY KEY, UserID int NULL, UserName nvarchar(100) NULL, "
        "  HostName nvarchar(100) NULL, ComputerName nvarchar(100) NULL, DateTime datetime NULL, "
        "  TableName nvarchar(100) NULL, PrimaryKey nvarchar(50) NULL, Status int NULL, Field1Name nvarchar(255) NULL, "
        "  Field1Value nvarchar(1000) NULL, Field2Name nvarchar(255) NULL, Field2Value nvarchar(1000) NULL, "
        "  CompanyAppID smallint NULL, CompanyID smallint NULL, Identifier decimal(18,4) NULL);"
        "CREATE TABLE CompanyAccess (CompanyAccessID decimal(18,4) NOT NULL PRIMARY KEY, CompanyDesc nvarchar(100) NOT NULL, "
        "  ServerIP varchar(100) NOT NULL, DBName varchar(100) NOT NULL, ServerIP1 varchar(100) NULL, "
        "  DBName1 varchar(100) NULL);"
        "CREATE TABLE CompanyAccessUser (CompanyAccessUserSN decimal(18,4) NOT NULL PRIMARY KEY, "
        "  CompanyAccessID decimal(18,4) NOT NULL, UserId int NOT NULL);"
        "CREATE TABLE tFilterName (FilterNameSN decimal(18,4) NOT NULL PRIMARY KEY, Name nvarchar(100) NULL, "
        "  UserID int NULL, DataViewID varchar(100) NULL, FilterClip ntext NULL);"
        "CREATE TABLE Years (Years smallint NOT NULL PRIMARY KEY);"
        "CREATE TABLE Months (ID tinyint NOT NULL PRIMARY KEY, Caption nvarchar(20) NOT NULL);"));

    {
        // The analytical windows' servers: all on the embedded server, one catalog each.
        const QString password = datalib::CSystem::EncodeStr(QStringLiteral("olapdemo"));
        struct Pref {
            const char* key;
            QString value;
        };
        // There are four analytical areas, each with a server, catalog, login and encoded password
        // entry. Sale, Warehouse and Personnel share one encoded password, while Vosoul has its
        // own login and password.
        const std::vector<Pref> prefs = {
            {"OlapServer_Sale", QStringLiteral("embedded")},
            {"OlapDataBase_Sale", QStringLiteral("OlapSale")},
            {"OlapUID_Sale", QStringLiteral("sa")},
            {"OlapPWD_Sale", password},
            {"OlapServer_Warehouse", QStringLiteral("embedded")},
            {"OlapDataBase_Warehouse", QStringLiteral("OlapWarehouse")},
            {"OlapUID_Warehouse", QStringLiteral("sa")},
            {"OlapPWD_Warehouse", password},
            {"OlapServer_Personnel", QStringLiteral("embedded")},
            {"OlapDataBase_Personnel", QStringLiteral("OlapPersonnel")},
            {"OlapUID_Personnel", QStringLiteral("sa")},
            {"OlapPWD_Personnel", password},
            {"OlapServer_Vosoul", QStringLiteral("embedded")},
            {"OlapDataBase_Vosoul", QStringLiteral("OlapVosoul")},
            {"OlapUID_Vosoul", QStringLiteral("VosoulReportUser")},
            {"OlapPWD_Vosoul", datalib::CSystem::EncodeStr(QStringLiteral("vosoul-olap-demo"))},
        };
        TableWriter w(file, QStringLiteral("Preferences"), {"PrefSerial", "PreferenceKey", "PrefInt1Value", "PrefvarcharValue", "Sharh"});
        // Preference keys run 1.1010 to 16.1010, one per entry in order. PrefInt1Value is 0 on all
        // of them.
        int serial = 0;
        for (const auto& p : prefs)
            w.row({decimal(decimalAdd(QStringLiteral("0.1010"), ++serial)), text(QString::fromLatin1(p.key)), integer(0),
                   text(p.value), text(QStringLiteral("تنظيمات گزارشات تحليلي"))});
    }
    {
        TableWriter access(file, QStringLiteral("CompanyAccess"),
                           {"CompanyAccessID", "CompanyDesc", "ServerIP", "DBName", "ServerIP1", "DBName1"});
        // Only company databases with a non-empty accessId become CompanyAccess rows. The
        // secondary server and catalog columns repeat the primary ones.
        for (const auto& c : companyDatabases())
            if (!c.accessId.isEmpty())
                access.row({decimal(c.accessId), text(c.description), text(QStringLiteral("embedded")), text(c.database),
                        text(QStringLiteral("embedded")), text(c.database)});
        TableWriter users(file, QStringLiteral("CompanyAccessUser"), {"CompanyAccessUserSN", "CompanyAccessID", "UserId"});
        int serial = 0;
        // Each id in a user's companyAccess list produces one link row, numbered by a serial that
        // is shared across users.
        for (const auto& u : demoUsers())
            for (const auto& id : u.companyAccess)
                users.row({decimal(decimalAdd(QStringLiteral("0.1010"), ++serial)), decimal(id), integer(u.code)});
    }
    {
        const int currentYear = toJalali(context.today).year;
        TableWriter years(file, QStringLiteral("Years"), {"Years"});
        // Years lists every year from 1350 up to and including the current Jalali year. A current
        // year below 1350 would leave the table empty.
        for (int y = 1350; y <= currentYear; ++y)
            years.row({integer(y)});
        const QStringList months = {QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"),
                                    QStringLiteral("تير"),     QStringLiteral("مرداد"),    QStringLiteral("شهريور"),
                                    QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
                                    QStringLiteral("دي"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند")};
        TableWriter w(file, QStringLiteral("Months"), {"ID", "Caption"});
        // Month ID m takes the name at index m - 1, so ID 1 is the first Jalali month.
        for (int m = 1; m <= 12; ++m)
            w.row({integer(m), text(months[m - 1])});
    }
    {
        // A few days of earlier activity, keyed as the log keys its rows: the location's
        // identifier plus a running number.
        Random random(context.seed, QStringLiteral("Reporting.Logs"));
        TableWriter w(file, QStringLiteral("Logs"),
                      {"LogSN", "UserID", "UserName", "HostName", "ComputerName", "DateTime", "TableName", "PrimaryKey",
                       "Status", "Field1Name", "Field1Value", "Field2Name", "Field2Value", "CompanyAppID", "CompanyID",
                       "Identifier"});
        const QString caption = QStringLiteral("سيستم گزارشات");
        // next keeps a separate counter for each location identifier, so each location's log keys
        // start at its identifier plus 1 and grow independently, whichever user wrote them.
        std::map<QString, qint64> next;
        // Days run from five ago down to yesterday, so the rows are written oldest first, with
        // users 42 and 101 alternating within each day.
        for (int daysAgo = 5; daysAgo >= 1; --daysAgo) {
            for (const int code : {42, 101}) {
                const DemoUser* u = findUser(code);
                // Only the user's first listed location supplies the identifier for that user's
                // log rows.
                const Location& l = findLocation(u->locations.first());
                // The login time is 08:mm on that day, with the minute drawn from the seeded
                // Random. Because the draws come in a fixed order, the same seed reproduces the
                // same log.
                const QDateTime at(context.today.addDays(-daysAgo), QTime(8, static_cast<int>(random.between(0, 59))));
                const QString host = QStringLiteral("user%1").arg(code);
                const QString computer = QStringLiteral("PC-%1").arg(code);
                // The login row and the form row that follows each take the next number for the
                // location, so each day adds two consecutive keys per user.
                w.row({decimal(decimalAdd(l.identifier, ++next[l.identifier])), integer(code), text(u->name), text(host),
                       text(computer), db::Value::dateTime(at), text(QStringLiteral("Login")), text(QStringLiteral("0")),
                       integer(4), text(QStringLiteral("mdiMain")), text(caption), text(QStringLiteral("Version")),
                       text(QStringLiteral("1.0.0")), integer(kCompanyAppId), integer(0), decimal(l.identifier)});
                // The form-open row is stamped 60 to 600 seconds after the login, so it always
                // follows its login in time. Its second field pair is left as empty strings.
                w.row({decimal(decimalAdd(l.identifier, ++next[l.identifier])), integer(code), text(u->name), text(host),
                       text(computer), db::Value::dateTime(at.addSecs(random.between(60, 600))),
                       text(QStringLiteral("Form")), text(QStringLiteral("0")), integer(4), text(QStringLiteral("frmReportTree")),
                       text(QStringLiteral("گزارش مقايسه توليد و فروش")), text(QString()), text(QString()),
                       integer(kCompanyAppId), integer(0), decimal(l.identifier)});
            }
        }
    }
}

}  // namespace demo
