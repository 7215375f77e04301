/*
 * Turns per-column filter criteria into two checks that apply the same conditions: a WHERE text
 * with ? placeholders and bound values for the server, and an accepts function that tests grid
 * rows. FilterPanel builds one line per visible data column, holding an operator combo and one or
 * two value editors, and reads them back as Criterion records. BuildFilter checks each criterion
 * against the column's kind before emitting both checks. Criteria also travel as a JSON clip text,
 * which the applied filter keeps and the panel reloads when it is painted again. CFilterCtrl
 * paints the panel for a data view, shows its form, and hands the built filter to the view's
 * SetFilter, reporting any refusal in a message box.
 */
#include "datalib/CFilterCtrl.h"

#include "datalib/CSystem.h"
#include "platform/db/Error.h"
#include "platform/format/NumberFormat.h"
#include "platform/jalali/JalaliCore.h"
#include "platform/jalali/JalaliText.h"
#include "platform/ui/JalaliDateEdit.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

namespace datalib {

using platform::grid::GridData;

namespace {

// DecodeFilterClip refuses any other version, so a change to the clip's layout needs a new number
// here.
constexpr int kClipVersion = 1;
// A clip whose format field holds any other text is refused as not coming from this program.
const char* const kClipFormat = "reports-filter";
// Used to make the upper bound of a date exclusive at the start of the next day.
constexpr qint64 kDayMsecs = 24LL * 60 * 60 * 1000;

// Pairs the operator code kept in criteria and clips with the caption shown in the panel's combo.
struct OperatorInfo {
    const char* op;
    const char* caption;
};

// This is the set knownOperator accepts and OperatorCaption reads. The order in the combo comes
// from OperatorsOf, not from here.
const OperatorInfo kOperators[] = {
    {"contains", "شامل"},          {"starts", "شروع با"},          {"eq", "برابر"},
    {"ne", "مخالف"},               {"gt", "بزرگتر از"},           {"ge", "بزرگتر يا مساوي"},
    {"lt", "كوچكتر از"},           {"le", "كوچكتر يا مساوي"},     {"between", "بين"},
    {"empty", "خالي"},
};

bool knownOperator(const QString& op)
{
    for (const OperatorInfo& info : kOperators)
        if (op == QLatin1String(info.op))
            return true;
    return false;
}

QString bracketed(const QString& name)
{
    // A closing bracket inside the name is doubled, so "a]b" becomes "[a]]b]".
    QString inner = name;
    inner.replace(u']', QLatin1String("]]"));
    return u'[' + inner + u']';
}

// LIKE patterns take the user's text literally.
QString likeEscaped(const QString& text)
{
    // A backslash is put before each backslash, %, _ and [, matching the ESCAPE '\' that
    // BuildFilter adds. Example: "50%_" becomes "50\%\_".
    QString out;
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'[')
            out += u'\\';
        out += c;
    }
    return out;
}

// A Jalali date typed as six (yymmdd) or eight digits, separators allowed: the one
// reader of Jalali digit texts.
std::optional<jalali::Date> readJalali(const QString& text)
{
    const auto digits = jalali::readDigitDate(text.trimmed(), jalali::DigitForm{.separators = true});
    // A text that reads as digits but gives no real date, such as month 13, counts as unreadable.
    if (!digits || !jalali::isValid(digits->year, digits->month, digits->day))
        return std::nullopt;
    return jalali::Date{digits->year, digits->month, digits->day};
}

// The order of a Jalali text cell: yyyymmdd with the year expanded, so that 1399 sorts
// before 1400 also in six-digit texts; nullopt for a cell that is not such a text.
std::optional<int> jalaliKey(const QString& cell)
{
    // Unlike readJalali there is no isValid check here; any text readDigitDate accepts gets a key.
    const auto digits = jalali::readDigitDate(cell.trimmed(), jalali::DigitForm{.separators = true});
    if (!digits)
        return std::nullopt;
    return jalali::sortKey(*digits);
}

// The column as the server compares it: the digits without separators, six-digit
// texts with their century put back by the two-digit rule, so that the comparison with
// eight-digit values keeps the order of the dates.
QString jalaliKeyExpression(const QString& column, int digits)
{
    // Eight-digit columns only lose their slashes, so "1399/01/12" becomes "13990112". Six-digit
    // values get a century by their first two digits: "990112" becomes "13990112" and "000115"
    // becomes "14000115", because "00" is below "50".
    const QString plain = QStringLiteral("REPLACE(%1, '/', '')").arg(column);
    if (digits == 8)
        return plain;
    return QStringLiteral("(CASE WHEN LEFT(%1, 2) < '50' THEN '14' ELSE '13' END + %1)").arg(plain);
}

QDate gregorianOf(const jalali::Date& date)
{
    int y = 0, m = 0, d = 0;
    // toGregorian fills y, m and d for the QDate.
    jalali::toGregorian(date, y, m, d);
    return QDate(y, m, d);
}

// The digits a column of Jalali texts holds: 6 or 8, from its first filled cell.
int jalaliDigitsOf(const GridData& grid, int col)
{
    // The first non-subtotal, non-empty cell decides: with slashes removed, eight or more
    // characters mean 8. A column with no such cell counts as 6.
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        if (grid.IsSubtotal(r) || grid.IsEmptyCell(r, col))
            continue;
        QString t = grid.TextMatrix(r, col);
        t.remove(u'/');
        return t.size() >= 8 ? 8 : 6;
    }
    return 6;
}

QString jalaliText(const jalali::Date& date, int digits, bool slashes)
{
    // Example: the date 1399-01-12 gives "13990112" with 8 digits and no slashes, and "99/01/12"
    // with 6 digits and slashes.
    const QString year = digits == 8 ? QString::number(date.year) : QStringLiteral("%1").arg(date.year % 100, 2, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(date.month, 2, 10, QLatin1Char('0'));
    const QString day = QStringLiteral("%1").arg(date.day, 2, 10, QLatin1Char('0'));
    return slashes ? year + u'/' + month + u'/' + day : year + month + day;
}

}  // namespace

// ---------------------------------------------------------------- the clip text

QString EncodeFilterClip(const std::vector<Criterion>& criteria)
{
    QJsonArray list;
    for (const Criterion& c : criteria) {
        QJsonObject item;
        item.insert(QStringLiteral("column"), c.column);
        item.insert(QStringLiteral("op"), c.op);
        item.insert(QStringLiteral("value"), c.value);
        // The second value is written only for between, so other clips carry no value2 key.
        if (c.op == QLatin1String("between"))
            item.insert(QStringLiteral("value2"), c.value2);
        list.append(item);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QString::fromLatin1(kClipFormat));
    root.insert(QStringLiteral("version"), kClipVersion);
    root.insert(QStringLiteral("criteria"), list);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<std::vector<Criterion>> DecodeFilterClip(const QString& clip, QString* error)
{
    // Writes the reason only when the caller passed a place for it.
    auto fail = [&](const QString& why) -> std::optional<std::vector<Criterion>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(clip.toUtf8(), &parse);
    // The checks run in order: readable JSON object, format, version, criteria array. The first
    // failure gives its reason.
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("متن فيلتر خوانا نيست"));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kClipFormat))
        return fail(QStringLiteral("متن فيلتر از اين برنامه نيست"));
    // A missing or non-numeric version reads as -1, which never matches.
    if (root.value(QStringLiteral("version")).toInt(-1) != kClipVersion)
        return fail(QStringLiteral("نسخه فيلتر %1 است و اين برنامه نسخه %2 را مي‌خواند")
                        .arg(root.value(QStringLiteral("version")).toVariant().toString())
                        .arg(kClipVersion));
    if (!root.value(QStringLiteral("criteria")).isArray())
        return fail(QStringLiteral("متن فيلتر شرطي ندارد"));
    std::vector<Criterion> criteria;
    // One bad item fails the whole clip. Whether an operator suits its column is not checked here;
    // BuildFilter and setCriteria check that.
    for (const QJsonValue& value : root.value(QStringLiteral("criteria")).toArray()) {
        if (!value.isObject())
            return fail(QStringLiteral("متن فيلتر خوانا نيست"));
        const QJsonObject item = value.toObject();
        Criterion c;
        c.column = item.value(QStringLiteral("column")).toString();
        c.op = item.value(QStringLiteral("op")).toString();
        c.value = item.value(QStringLiteral("value")).toString();
        // A missing value2 reads as an empty text.
        c.value2 = item.value(QStringLiteral("value2")).toString();
        if (c.column.isEmpty() || !knownOperator(c.op))
            return fail(QStringLiteral("متن فيلتر خوانا نيست"));
        criteria.push_back(c);
    }
    return criteria;
}

QStringList OperatorsOf(FilterKind kind)
{
    // This order is also the order of the panel's combo. BuildFilter refuses an operator not
    // listed for the column's kind, such as contains on a number column.
    switch (kind) {
    case FilterKind::Text:
        return {"contains", "starts", "eq", "ne", "empty"};
    case FilterKind::Number:
        return {"eq", "ne", "gt", "ge", "lt", "le", "between", "empty"};
    case FilterKind::Date:
    case FilterKind::JalaliText:
        return {"eq", "ge", "le", "between", "empty"};
    case FilterKind::Boolean:
        return {"eq"};
    }
    return {};
}

QString OperatorCaption(const QString& op)
{
    for (const OperatorInfo& info : kOperators)
        if (op == QLatin1String(info.op))
            return QString::fromUtf8(info.caption);
    return QString();
}

FilterKind KindOfColumn(const GridData& grid, int col)
{
    using namespace platform::grid;
    const int type = grid.ColDataType(col);
    // The grid's data type is checked first, so a numeric column named "...date" still filters as
    // a number.
    if (type == kTypeBoolean)
        return FilterKind::Boolean;
    if (IsNumericType(type))
        return FilterKind::Number;
    if (type == kTypeDate)
        return FilterKind::Date;
    // Jalali dates travel as text; the column's name or caption says so.
    const QString key = grid.ColKey(col);
    // Row 0 holds the caption, as the panel also reads it.
    const QString caption = grid.TextMatrix(0, col);
    if (key.contains(QLatin1String("date"), Qt::CaseInsensitive) || caption.contains(QStringLiteral("تاريخ")))
        return FilterKind::JalaliText;
    return FilterKind::Text;
}

// ---------------------------------------------------------------- criteria → filter

std::optional<FilterCriteria> BuildFilter(const GridData& grid, const std::vector<Criterion>& criteria, QString* error)
{
    // Each criterion yields both a SQL condition and a Test. The conditions are joined with AND,
    // and accepts requires every Test to pass, so the server and the grid apply the same filter.
    // Any bad criterion fails the whole filter with a reason.
    auto fail = [&](const QString& why) -> std::optional<FilterCriteria> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Holds what accepts needs for one criterion. The meaning of a, b, ta and tb depends on kind.
    struct Test {
        int col = 0;
        FilterKind kind = FilterKind::Text;
        QString op;
        // Numbers, date bounds in msecs, or texts.
        double a = 0, b = 0;
        QString ta, tb;
    };
    std::vector<Test> tests;
    QStringList where;
    std::vector<db::Value> values;
    for (const Criterion& c : criteria) {
        const int col = grid.ColIndex(c.column);
        // A column that ColIndex places below FixedCols, or a blank name, fails the whole filter.
        if (col < grid.FixedCols() || c.column.trimmed().isEmpty())
            return fail(QStringLiteral("ستون «%1» در اين جدول نيست").arg(c.column));
        const FilterKind kind = KindOfColumn(grid, col);
        if (!OperatorsOf(kind).contains(c.op))
            return fail(QStringLiteral("شرط «%1» براي ستون «%2» نيست").arg(c.op, c.column));
        const bool needsValue = c.op != QLatin1String("empty");
        const bool two = c.op == QLatin1String("between");
        // A line with no value adds no condition. For between it is skipped only when both values
        // are empty; one empty value fails below.
        if (needsValue && c.value.trimmed().isEmpty() && (!two || c.value2.trimmed().isEmpty()))
            continue;  // a line left empty is no condition
        const QString column = bracketed(c.column);
        Test t;
        t.col = col;
        t.kind = kind;
        t.op = c.op;
        // For text kinds, empty also matches an empty string, not only null.
        if (c.op == QLatin1String("empty")) {
            where << (kind == FilterKind::Text || kind == FilterKind::JalaliText
                          ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column)
                          : QStringLiteral("%1 IS NULL").arg(column));
            tests.push_back(t);
            continue;
        }
        if (two && (c.value.trimmed().isEmpty() || c.value2.trimmed().isEmpty()))
            return fail(QStringLiteral("براي «بين» در ستون «%1» هر دو مقدار لازم است").arg(c.column));
        switch (kind) {
        case FilterKind::Text: {
            t.ta = c.value;
            if (c.op == QLatin1String("contains") || c.op == QLatin1String("starts")) {
                where << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
                // contains binds "%text%" and starts binds "text%", both escaped. Equality binds
                // the text unescaped.
                values.push_back(db::Value::text((c.op == QLatin1String("contains") ? QStringLiteral("%") : QString()) +
                                                 likeEscaped(c.value) + u'%'));
            } else {
                where << QStringLiteral("%1 %2 ?").arg(column, c.op == QLatin1String("eq") ? QStringLiteral("=")
                                                                                          : QStringLiteral("<>"));
                values.push_back(db::Value::text(c.value));
            }
            break;
        }
        case FilterKind::Number: {
            const auto a = platform::format::ParseNumber(c.value);
            // Without between, b is a placeholder 0 so the check below passes.
            const auto b = two ? platform::format::ParseNumber(c.value2) : std::optional<double>(0);
            if (!a || !b)
                return fail(QStringLiteral("مقدار ستون «%1» عدد نيست").arg(c.column));
            t.a = *a;
            t.b = *b;
            auto number = [](double v) {
                // The number is bound as a decimal made from its plain text, which keeps a value
                // such as 0.1 exact on the server. A text that does not parse as a decimal binds
                // as a double.
                const auto d = db::Decimal::fromString(platform::format::PlainNumber(v));
                return d ? db::Value::decimal(*d) : db::Value::real(v);
            };
            // between has no symbol; the branch on two handles it.
            static const QMap<QString, QString> symbols{{"eq", "="}, {"ne", "<>"}, {"gt", ">"},
                                                        {"ge", ">="}, {"lt", "<"}, {"le", "<="}};
            if (two) {
                where << QStringLiteral("%1 BETWEEN ? AND ?").arg(column);
                values.push_back(number(*a));
                values.push_back(number(*b));
            } else {
                where << QStringLiteral("%1 %2 ?").arg(column, symbols.value(c.op));
                values.push_back(number(*a));
            }
            break;
        }
        case FilterKind::Date:
        case FilterKind::JalaliText: {
            const auto a = readJalali(c.value);
            // Without between, b is the same date as a.
            const auto b = two ? readJalali(c.value2) : a;
            if (!a || !b)
                return fail(QStringLiteral("تاريخ ستون «%1» درست نيست").arg(c.column));
            // The SQL range runs from midnight of the first date up to, but not including,
            // midnight after the second. Example: eq 1399/01/12 keeps every time on that one day.
            // le uses that same exclusive end, so the day itself is included.
            if (kind == FilterKind::Date) {
                const QDate from = gregorianOf(*a);
                const QDate to = gregorianOf(*b);
                // For accepts the bounds are epoch milliseconds at UTC midnight, with t.b one day
                // past the second date.
                t.a = double(QDateTime(from, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
                t.b = double(QDateTime(to, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + kDayMsecs);
                const db::Value start = db::Value::dateTime(QDateTime(from, QTime(0, 0)));
                const db::Value end = db::Value::dateTime(QDateTime(to.addDays(1), QTime(0, 0)));
                if (c.op == QLatin1String("ge")) {
                    where << QStringLiteral("%1 >= ?").arg(column);
                    values.push_back(start);
                } else if (c.op == QLatin1String("le")) {
                    where << QStringLiteral("%1 < ?").arg(column);
                    values.push_back(end);
                } else {
                    where << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column);
                    values.push_back(start);
                    values.push_back(end);
                }
            } else {
                // Compared as yyyymmdd keys on both sides: a six-digit "from 990112"
                // must not drop the dates of 1400 ("000115" < "990112" as texts).
                const QString key = jalaliKeyExpression(column, jalaliDigitsOf(grid, col));
                // The same key form jalaliKey gives each cell in accepts, so grid rows compare
                // like the server's keys.
                t.a = jalali::sortKey({a->year, a->month, a->day, 4});
                t.b = jalali::sortKey({b->year, b->month, b->day, 4});
                // Values are bound as eight-digit texts to match the eight-digit keys of
                // jalaliKeyExpression. Without between, from is the only bound for ge, le and eq.
                const db::Value from = db::Value::text(jalaliText(*a, 8, false));
                const db::Value to = db::Value::text(jalaliText(*b, 8, false));
                if (c.op == QLatin1String("ge")) {
                    where << QStringLiteral("%1 >= ?").arg(key);
                    values.push_back(from);
                } else if (c.op == QLatin1String("le")) {
                    where << QStringLiteral("%1 <= ?").arg(key);
                    values.push_back(from);
                } else if (two) {
                    where << QStringLiteral("%1 BETWEEN ? AND ?").arg(key);
                    values.push_back(from);
                    values.push_back(to);
                } else {
                    where << QStringLiteral("%1 = ?").arg(key);
                    values.push_back(from);
                }
            }
            break;
        }
        case FilterKind::Boolean: {
            const QString v = c.value.trimmed();
            // "1" and "0" are the data of the panel's yes/no combo.
            if (v != QLatin1String("1") && v != QLatin1String("0"))
                return fail(QStringLiteral("مقدار ستون «%1» بلي يا خير نيست").arg(c.column));
            t.a = v == QLatin1String("1") ? 1 : 0;
            where << QStringLiteral("%1 = ?").arg(column);
            values.push_back(db::Value::bit(t.a != 0));
            break;
        }
        }
        tests.push_back(t);
    }
    FilterCriteria result;
    // With no conditions, where stays empty and accepts stays unset. DoFilter reads that as the
    // filter being off.
    if (tests.empty())
        return result;  // no condition: the filter is off
    result.where = where.join(QStringLiteral(" AND "));
    result.values = std::move(values);
    // tests is copied into the function, so it outlives this call. An empty cell fails every test
    // except empty.
    result.accepts = [tests](const GridData& g, int row) {
        for (const Test& t : tests) {
            const bool empty = g.IsEmptyCell(row, t.col);
            if (t.op == QLatin1String("empty")) {
                if (!empty)
                    return false;
                continue;
            }
            if (empty)
                return false;
            bool pass = true;
            switch (t.kind) {
            case FilterKind::Text: {
                const QString cell = g.TextMatrix(row, t.col);
                if (t.op == QLatin1String("contains"))
                    pass = cell.contains(t.ta, Qt::CaseInsensitive);
                else if (t.op == QLatin1String("starts"))
                    pass = cell.startsWith(t.ta, Qt::CaseInsensitive);
                else
                    pass = (cell.compare(t.ta, Qt::CaseInsensitive) == 0) == (t.op == QLatin1String("eq"));
                break;
            }
            case FilterKind::Number: {
                // A cell that does not hold a number fails any number test.
                if (!g.IsNumberCell(row, t.col))
                    return false;
                const double v = g.ValueMatrix(row, t.col);
                if (t.op == QLatin1String("eq")) pass = v == t.a;
                else if (t.op == QLatin1String("ne")) pass = v != t.a;
                else if (t.op == QLatin1String("gt")) pass = v > t.a;
                else if (t.op == QLatin1String("ge")) pass = v >= t.a;
                else if (t.op == QLatin1String("lt")) pass = v < t.a;
                else if (t.op == QLatin1String("le")) pass = v <= t.a;
                else pass = v >= t.a && v <= t.b;
                break;
            }
            case FilterKind::Date: {
                const double v = g.ValueMatrix(row, t.col);
                // eq keeps one whole day from t.a.
                const double dayEnd = t.a + double(kDayMsecs);
                if (t.op == QLatin1String("ge")) pass = v >= t.a;
                else if (t.op == QLatin1String("le")) pass = v < t.b;
                else if (t.op == QLatin1String("eq")) pass = v >= t.a && v < dayEnd;
                else pass = v >= t.a && v < t.b;
                break;
            }
            case FilterKind::JalaliText: {
                const std::optional<int> key = jalaliKey(g.TextMatrix(row, t.col));
                // A cell that is not a Jalali digit text fails.
                if (!key)
                    return false;
                const double v = *key;
                if (t.op == QLatin1String("ge")) pass = v >= t.a;
                else if (t.op == QLatin1String("le")) pass = v <= t.a;
                else if (t.op == QLatin1String("eq")) pass = v == t.a;
                else pass = v >= t.a && v <= t.b;
                break;
            }
            case FilterKind::Boolean:
                pass = g.BoolValue(row, t.col) == (t.a != 0);
                break;
            }
            if (!pass)
                return false;
        }
        return true;
    };
    return result;
}

// ---------------------------------------------------------------- the panel

FilterPanel::FilterPanel(const GridData& grid, QWidget* parent) : QWidget(parent)
{
    // A hidden notice label sits above a scroll area. In it, each kept column gets a grid line of
    // caption, operator, value and second value. Columns 2 and 3 share the extra width.
    setObjectName(QStringLiteral("FilterPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("lblFilterNotice"));
    notice_->setStyleSheet(QStringLiteral("color: #B00000"));
    notice_->setWordWrap(true);
    notice_->hide();
    outer->addWidget(notice_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* layout = new QGridLayout(inner);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(2);
    int line = 0;
    for (int col = grid.FixedCols(); col < grid.Cols(); ++col) {
        const QString key = grid.ColKey(col).trimmed();
        const QString caption = grid.TextMatrix(0, col).trimmed();
        // Columns without a key, hidden columns, and captions starting with HIDDEN in any case get
        // no line.
        if (key.isEmpty() || grid.ColHidden(col) || caption.toUpper().startsWith(QLatin1String("HIDDEN")))
            continue;
        Line l;
        l.column = grid.ColKey(col);
        l.kind = KindOfColumn(grid, col);
        auto* label = new QLabel(caption.isEmpty() ? key : caption, inner);
        l.op = new QComboBox(inner);
        l.op->setObjectName(QStringLiteral("cboOp_") + key);
        // The first item's empty data means no condition, and criteria() skips such lines.
        l.op->addItem(QStringLiteral("بدون شرط"), QString());
        for (const QString& op : OperatorsOf(l.kind))
            l.op->addItem(OperatorCaption(op), op);
        // Both date kinds use a Jalali date editor; BuildFilter converts its text for Gregorian
        // date columns. Booleans get a yes/no combo and every other kind a line edit. Object names
        // join the suffix and the column key.
        auto makeEditor = [&](const QString& suffix) -> QWidget* {
            QWidget* editor = nullptr;
            if (l.kind == FilterKind::Date || l.kind == FilterKind::JalaliText) {
                editor = new platform::ui::JalaliDateEdit(inner);
            } else if (l.kind == FilterKind::Boolean) {
                auto* combo = new QComboBox(inner);
                combo->addItem(QStringLiteral("بلي"), QStringLiteral("1"));
                combo->addItem(QStringLiteral("خير"), QStringLiteral("0"));
                editor = combo;
            } else {
                auto* edit = new QLineEdit(inner);
                if (l.kind == FilterKind::Number)
                    edit->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft);
                editor = edit;
            }
            editor->setObjectName(QStringLiteral("txtValue") + suffix + u'_' + key);
            return editor;
        };
        l.value = makeEditor(QString());
        l.value2 = makeEditor(QStringLiteral("2"));
        l.value2->setVisible(false);
        QWidget* value2 = l.value2;
        QComboBox* op = l.op;
        // The second value is shown only while between is selected.
        connect(l.op, &QComboBox::currentIndexChanged, value2,
                [value2, op] { value2->setVisible(op->currentData().toString() == QLatin1String("between")); });
        layout->addWidget(label, line, 0);
        layout->addWidget(l.op, line, 1);
        layout->addWidget(l.value, line, 2);
        layout->addWidget(l.value2, line, 3);
        lines_.push_back(l);
        ++line;
    }
    // The empty row after the last line takes the spare height, keeping the lines at the top.
    layout->setRowStretch(line, 1);
    layout->setColumnStretch(2, 1);
    layout->setColumnStretch(3, 1);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
}

QString FilterPanel::textOf(const QWidget* editor)
{
    // Combos give their item data, such as "1" or "0", not their caption.
    if (auto* date = qobject_cast<const platform::ui::JalaliDateEdit*>(editor))
        return date->Value();
    if (auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentData().toString();
    if (auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    return QString();
}

void FilterPanel::setTextOf(QWidget* editor, const QString& text)
{
    if (auto* date = qobject_cast<platform::ui::JalaliDateEdit*>(editor))
        date->setValue(text);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(std::max(0, combo->findData(text)));
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

std::vector<Criterion> FilterPanel::criteria() const
{
    std::vector<Criterion> out;
    for (const Line& l : lines_) {
        const QString op = l.op->currentData().toString();
        if (op.isEmpty())
            continue;
        // value2 is read only for between, so a hidden second editor adds nothing.
        Criterion c{l.column, op, textOf(l.value), op == QLatin1String("between") ? textOf(l.value2) : QString()};
        out.push_back(c);
    }
    return out;
}

bool FilterPanel::setCriteria(const std::vector<Criterion>& criteria)
{
    // All or nothing: every criterion must name a line, compared ignoring case, whose combo offers
    // its operator. Otherwise the result is false and the panel is left as it was. Two criteria on
    // one column leave the later one shown.
    for (const Criterion& c : criteria) {
        const auto it = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) {
            return l.column.compare(c.column, Qt::CaseInsensitive) == 0;
        });
        if (it == lines_.end() || it->op->findData(c.op) < 0)
            return false;
    }
    clear();
    for (const Criterion& c : criteria) {
        for (Line& l : lines_) {
            if (l.column.compare(c.column, Qt::CaseInsensitive) != 0)
                continue;
            l.op->setCurrentIndex(l.op->findData(c.op));
            setTextOf(l.value, c.value);
            setTextOf(l.value2, c.value2);
        }
    }
    return true;
}

void FilterPanel::clear()
{
    for (Line& l : lines_) {
        l.op->setCurrentIndex(0);
        setTextOf(l.value, QString());
        setTextOf(l.value2, QString());
    }
    // Clearing also hides any notice.
    setNotice(QString());
}

void FilterPanel::setNotice(const QString& text)
{
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

// ---------------------------------------------------------------- the controller

CFilterCtrl::CFilterCtrl() = default;

CFilterCtrl::~CFilterCtrl() = default;

QString CFilterCtrl::FilterClip() const
{
    if (!panel_)
        return QString();
    const std::vector<Criterion> criteria = panel_->criteria();
    // No panel, or no line with an operator, gives an empty clip.
    return criteria.empty() ? QString() : EncodeFilterClip(criteria);
}

void CFilterCtrl::SetFilterClip(const QString& clip)
{
    QString reason;
    const auto criteria = DecodeFilterClip(clip, &reason);
    // An accepted clip clears any earlier refusal.
    if (criteria && panel_ && panel_->setCriteria(*criteria)) {
        refusedClip_.clear();
        refusedReason_.clear();
        return;
    }
    // A clip that decodes is not refused merely because no panel exists yet; nothing is recorded.
    if (criteria && !panel_)
        return;
    // A refused clip blocks DoFilter until paintPanel or an accepted clip clears it. The panel
    // shows the reason meanwhile.
    refusedClip_ = clip;
    refusedReason_ = criteria ? QStringLiteral("ستونهاي اين فيلتر در اين جدول نيست") : reason;
    if (panel_)
        panel_->setNotice(QStringLiteral("فيلتر ذخيره شده قابل استفاده نيست: ") + refusedReason_);
}

bool CFilterCtrl::DoFilter()
{
    CSystem* system = SystemObject();
    auto refuse = [&](const QString& why) {
        if (system)
            system->MsgBox(QStringLiteral("فيلتر اعمال نشد") + u'\n' + why, 48 + 0x80000 + 0x100000,
                           QStringLiteral("خطا"));
        return false;
    };
    // With no view or grid it returns false and shows no message.
    if (!dataView_ || !dataView_->Grid())
        return false;
    if (!refusedClip_.isEmpty())
        return refuse(refusedReason_);
    QString error;
    // Without a panel the criteria are empty, which builds a filter that is off.
    const auto filter = BuildFilter(*dataView_->Grid(), panel_ ? panel_->criteria() : std::vector<Criterion>(), &error);
    if (!filter)
        return refuse(error);
    FilterCriteria applied = *filter;
    // A filter that is off keeps no clip, so a repainted panel has nothing to restore.
    applied.clip = applied.where.isEmpty() && !applied.accepts ? QString() : FilterClip();
    try {
        // SetFilter may query the server; a database failure is shown in the same message box and
        // gives false.
        dataView_->SetFilter(applied);
    } catch (const db::Error& e) {
        return refuse(e.message());
    }
    return true;
}

void CFilterCtrl::UnFilter()
{
    if (!dataView_)
        return;
    try {
        // An empty FilterCriteria turns the filter off; a failure here is reported, not thrown.
        dataView_->SetFilter(FilterCriteria());
    } catch (const db::Error& e) {
        ReportError(e);
    }
}

void CFilterCtrl::paintPanel()
{
    // Each paint builds a new panel from the grid's current columns, and any refusal is forgotten.
    delete panel_;
    refusedClip_.clear();
    refusedReason_.clear();
    if (!pictureBox_ || !dataView_ || !dataView_->Grid())
        return;
    panel_ = new FilterPanel(*dataView_->Grid(), pictureBox_);
    // A layout is made only when the picture box has none, so repeated paints add to the same one.
    if (!pictureBox_->layout()) {
        auto* layout = new QVBoxLayout(pictureBox_);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    pictureBox_->layout()->addWidget(panel_);
    // The criteria of the filter in force, if any, stay on the panel.
    if (!dataView_->FilterClipText().isEmpty())
        if (const auto criteria = DecodeFilterClip(dataView_->FilterClipText()))
            panel_->setCriteria(*criteria);
}

void CFilterCtrl::Show(CDataView* view)
{
    dataView_ = view;
    paintPanel();
    // Without a form only the panel is painted. A dialog is run modally; any other widget is shown
    // and the call returns at once.
    if (!form_)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(form_.data()))
        dialog->exec();
    else
        form_->show();
}

}  // namespace datalib
