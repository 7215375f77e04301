/*
 * Turns parsed T-SQL statements into SQLite SQL text, or into lists of statements where one SQLite
 * statement is not enough. Every public Translator method builds a fresh Emitter over the same
 * environment, batch text and view schema. It lets that Emitter resolve names, type and convert
 * expressions and raise errors through fail with SQL Server's numbers and messages, then assembles
 * the statement strings itself. The insert methods share insertTarget, which maps a statement's
 * column list onto indexes into the table's columns. The DDL methods hand back, through an out
 * parameter, the schema they change.
 */
#include "platform/db/embedded/Translator.h"

#include "platform/db/embedded/Emitter.h"

namespace db::embedded {

using namespace translation;

// ---- helpers ---------------------------------------------------------------------------

QString quoteIdentifier(const QString& name)
{
    // Doubles each embedded double quote before wrapping, so a"b becomes "a""b" and cannot end the
    // identifier early.
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteString(const QString& text)
{
    QString q = text;
    // Doubles single quotes, so O'Neil becomes 'O''Neil'.
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    if (!q.contains(QChar(0)))
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    // SQLite reads a statement only up to a NUL: the character joins the text as char(0).
    q.replace(QChar(0), QLatin1String("' || char(0) || '"));
    // Each NUL splits the literal into pieces joined by char(0), so a, NUL, b becomes ('a' ||
    // char(0) || 'b'); the parentheses keep the concatenation one operand wherever the literal is
    // placed.
    return QStringLiteral("('") + q + QStringLiteral("')");
}

// Splits on dots that are outside [..] or ".." and drops the brackets and quotes; inside them a
// doubled closer stands for one literal closer. Parts fill object, schema, database and server
// from the right, so "tempdb..#T" gives object #T, an empty schema and database tempdb, and parts
// beyond four are ignored.
ObjectName parseNameText(const QString& text)
{
    QStringList parts;
    QString current;
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            ++i;
            while (i < t.size()) {
                if (t[i] == close) {
                    if (i + 1 < t.size() && t[i + 1] == close) {
                        current += close;
                        i += 2;
                        continue;
                    }
                    // Leaves i on the closing character; the outer loop's ++i steps past it. An
                    // unclosed bracket or quote simply reads to the end of the text.
                    break;
                }
                current += t[i++];
            }
            continue;
        }
        if (c == QLatin1Char('.')) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last segment is always pushed, so parts is never empty and the takeLast below cannot
    // fail.
    parts << current;
    ObjectName n;
    // Keeps the untrimmed text as written, for error messages.
    n.written = text;
    n.object = parts.takeLast().trimmed();
    if (!parts.isEmpty())
        n.schema = parts.takeLast().trimmed();
    if (!parts.isEmpty())
        n.database = parts.takeLast().trimmed();
    if (!parts.isEmpty())
        n.server = parts.takeLast().trimmed();
    return n;
}

SqlType typeOfValue(const Value& v)
{
    switch (v.type()) {
    case Type::Null: return SqlType::null();
    case Type::Bit: return SqlType::bit();
    case Type::Integer: return SqlType::integer(8);
    case Type::Decimal: {
        const Decimal d = *v.toDecimal();
        // Precision is at least 18 and at least one more than the scale, so a value with scale 20
        // is typed decimal(21,20).
        return SqlType::decimal(std::max(18, d.scale() + 1), d.scale());
    }
    case Type::Double: return SqlType::floating();
    // Typed as nvarchar of the value's length, with length 1 for an empty string, since a zero
    // size is not a valid declared size.
    case Type::Text: return SqlType::text(std::max<int>(1, static_cast<int>(v.toString().size())), false, true);
    case Type::DateTime: return SqlType::dateTime();
    case Type::Binary: return SqlType::binary(static_cast<int>(v.toBinary().size()));
    }
    // Reached only for a type the switch does not list.
    return SqlType::variant();
}

// ---- Translator ---------------------------------------------------------------------------

Translator::Translator(TranslationEnv& env, const QString& batchText) : env_(env), text_(batchText) {}

Translated Translator::select(const Select& select)
{
    Emitter e(env_, text_, viewSchema_);
    // Each call gets its own Emitter, so nothing from one translation carries into the next apart
    // from viewSchema_.
    return e.selectStatement(select, nullptr);
}

QString Translator::condition(const Expr& condition)
{
    Emitter e(env_, text_, viewSchema_);
    TypedSql x = e.condition(condition);
    // Wraps the emitted condition so SQLite returns a single 1 or 0 value that the caller can read
    // as the outcome.
    return QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(x.sql);
}

const TableInfo* Translator::resolveTable(const ObjectName& name, bool required)
{
    Emitter e(env_, text_, viewSchema_);
    return e.resolveTable(name, required);
}

QString Translator::schemaFor(const ObjectName& name)
{
    Emitter e(env_, text_, viewSchema_);
    return e.schemaFor(name);
}

// Without a column list, the target is every non-identity column in table order. With a list, each
// name is matched by sameName, and an unknown name (InvalidColumn) or a repeated one (264) fails.
Translator::InsertTarget Translator::insertTarget(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    InsertTarget target;
    // Passes required, so a missing table fails here instead of returning nullptr, which the
    // dereference below depends on.
    target.table = e.resolveTable(s.target, true);
    const TableInfo& t = *target.table;
    if (t.isView)
        e.fail(4405, QStringLiteral("View '%1' is not updatable in the embedded server.").arg(t.name), s.target.pos);
    if (s.columns.isEmpty()) {
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (!t.columns[i].identity)
                target.columns.push_back(static_cast<int>(i));
        return target;
    }
    for (const QString& name : s.columns) {
        int found = -1;
        // If several columns match, the last one wins.
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (sameName(t.columns[i].name, name))
                found = static_cast<int>(i);
        if (found < 0)
            e.fail(err::InvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(name), s.pos);
        // Compares column indexes, so differently written names that resolve to the same column
        // still count as a repeat.
        if (std::find(target.columns.begin(), target.columns.end(), found) != target.columns.end())
            e.fail(264, QStringLiteral("The column name '%1' is specified more than once in the SET clause or column list of an INSERT.").arg(name),
                   s.pos);
        target.columns.push_back(found);
    }
    return target;
}

namespace {

// Names are emitted in target.columns order, which is the order the values of every row must
// follow.
QString columnList(const Translator::InsertTarget& target)
{
    QStringList names;
    for (int c : target.columns)
        names << quoteIdentifier(target.table->columns[c].name);
    return names.join(QStringLiteral(", "));
}

QString tableName(const TableInfo& t)
{
    // Always schema-qualified, so the statement hits the resolved table even when an object of the
    // same name exists in another attached schema.
    return quoteIdentifier(t.schema) + QLatin1Char('.') + quoteIdentifier(t.name);
}

// The table an UPDATE or DELETE changes, with the scope its expressions see.
const TableInfo* changedTable(Emitter& e, const Statement& s, Scope& scope)
{
    const TableInfo* t = e.resolveTable(s.target, true);
    if (t->isView)
        e.fail(4405, QStringLiteral("View '%1' is not updatable in the embedded server.").arg(t->name), s.target.pos);
    Source src;
    // Exposes the table under its object name, so column references qualified by that name bind in
    // SET and WHERE expressions.
    src.exposed = s.target.object;
    src.columns = t->columns;
    scope.sources.push_back(src);
    return t;
}

// SQLite keeps the names that begin with sqlite_ for itself.
void refuseReservedName(Emitter& e, const ObjectName& n)
{
    if (n.object.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        e.fail(err::Syntax, QStringLiteral("Incorrect syntax near '%1'. The embedded server does not support names that begin with "
                                           "sqlite_.").arg(n.object),
               n.pos);
}

}  // namespace

// Each row must have exactly as many values as target columns; each value is converted to its
// column's type before the rows are joined into one multi-row VALUES clause.
QString Translator::insertValues(const Statement& s)
{
    // insertTarget uses its own Emitter; the one built next serves the values.
    InsertTarget target = insertTarget(s);
    Emitter e(env_, text_, viewSchema_);
    QStringList rows;
    for (const auto& row : s.rows) {
        if (row.size() != target.columns.size()) {
            // With an explicit column list, too few values gives 109 and too many gives 110. For
            // example, columns (a, b) with row (1) gives 109. Without a list, either mismatch
            // gives InsertColumnCount.
            if (!s.columns.isEmpty() && row.size() < target.columns.size())
                e.fail(109, QStringLiteral("There are more columns in the INSERT statement than values specified in the VALUES clause. "
                                           "The number of values in the VALUES clause must match the number of columns specified in "
                                           "the INSERT statement."),
                       s.pos);
            if (!s.columns.isEmpty())
                e.fail(110, QStringLiteral("There are fewer columns in the INSERT statement than values specified in the VALUES clause. "
                                           "The number of values in the VALUES clause must match the number of columns specified in "
                                           "the INSERT statement."),
                       s.pos);
            e.fail(err::InsertColumnCount, QStringLiteral("Column name or number of supplied values does not match table definition."), s.pos);
        }
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i) {
            TypedSql x = e.plainValue(*row[i]);
            // i indexes the row, and target.columns[i] maps it to the table column whose declared
            // type the value is converted to.
            values << e.convert(x, target.table->columns[target.columns[i]].type, true).sql;
        }
        rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(tableName(*target.table), columnList(target), rows.join(QStringLiteral(", ")));
}

QString Translator::insertSelect(const Statement& s)
{
    InsertTarget target = insertTarget(s);
    Emitter e(env_, text_, viewSchema_);
    // Numbered aliases name the select's columns c1, c2 and so on, which the "_q"."c<n>"
    // references below rely on.
    Translated q = e.selectStatement(*s.select, nullptr, Aliases::Numbered);
    if (q.columns.size() != target.columns.size())
        e.fail(err::InsertColumnCount,
               s.columns.isEmpty() ? QStringLiteral("Column name or number of supplied values does not match table definition.")
                                   : QStringLiteral("The select list for the INSERT statement contains %1 items than the insert list. The "
                                                    "number of SELECT values must match the number of INSERT columns.")
                                         .arg(q.columns.size() < target.columns.size() ? QStringLiteral("fewer") : QStringLiteral("more")),
               s.pos);
    // Set when any column needs a conversion; only then is the select wrapped in a subquery,
    // otherwise its text is inserted unchanged.
    bool convert = false;
    QStringList items;
    for (size_t i = 0; i < q.columns.size(); ++i) {
        TypedSql x;
        x.sql = QStringLiteral("\"_q\".\"c%1\"").arg(i + 1);
        x.type = q.columns[i].type;
        const SqlType& to = target.table->columns[target.columns[i]].type;
        if (needsConversion(x.type, to))
            convert = true;
        items << e.convert(x, to, true).sql;
    }
    if (!convert)
        return QStringLiteral("INSERT INTO %1 (%2) %3").arg(tableName(*target.table), columnList(target), q.sql);
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) AS \"_q\"")
        .arg(tableName(*target.table), columnList(target), items.join(QStringLiteral(", ")), q.sql);
}

// Field i is bound to placeholder ?i+1, and fields must line up one to one with target.columns.
// Each field's type is mapped to a SqlType so that convert knows what it converts from.
QString Translator::insertRows(const InsertTarget& target, const QList<Field>& fields)
{
    Emitter e(env_, text_, viewSchema_);
    QStringList values;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        TypedSql x;
        x.sql = QStringLiteral("?%1").arg(i + 1);
        const Field& f = fields[i];
        switch (f.type) {
        case Type::Null: x.type = SqlType::null(); break;
        case Type::Bit: x.type = SqlType::bit(); break;
        case Type::Integer: x.type = SqlType::integer(8); break;
        // Decimals are assumed to take the full precision of 38, with the field's own scale.
        case Type::Decimal: x.type = SqlType::decimal(38, f.scale); break;
        case Type::Double: x.type = SqlType::floating(); break;
        // A non-positive field size is treated as unbounded, giving nvarchar(max) or varchar(max).
        case Type::Text: x.type = SqlType::text(f.size > 0 ? f.size : -1); break;
        case Type::DateTime: x.type = SqlType::dateTime(); break;
        case Type::Binary: x.type = SqlType::binary(-1); break;
        }
        values << e.convert(x, target.table->columns[target.columns[i]].type, true).sql;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tableName(*target.table), columnList(target), values.join(QStringLiteral(", ")));
}

QString Translator::update(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    Scope scope;
    const TableInfo* t = changedTable(e, s, scope);
    QStringList sets;
    for (const Assignment& a : s.assignments) {
        // In a qualified assignment such as T.a, the part before the column must name the target
        // object, or the identifier cannot be bound (4104).
        if (a.column.size() > 1 && !sameName(a.column[a.column.size() - 2], s.target.object))
            e.fail(4104, QStringLiteral("The multi-part identifier \"%1\" could not be bound.").arg(a.column.join(QLatin1Char('.'))), a.pos);
        const ColumnInfo* column = nullptr;
        // If several columns match, the last one wins.
        for (const ColumnInfo& c : t->columns)
            if (sameName(c.name, a.column.back()))
                column = &c;
        if (!column)
            e.fail(err::InvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(a.column.back()), a.pos);
        if (column->identity)
            e.fail(err::IdentityUpdate, QStringLiteral("Cannot update identity column '%1'.").arg(column->name), a.pos);
        // The value is emitted in the target's scope, so it may read the row's current columns.
        TypedSql v = e.scoped(*a.value, scope);
        sets << quoteIdentifier(column->name) + QStringLiteral(" = ") + e.convert(v, column->type, true).sql;
    }
    // The alias is the object name as written, matching the source name that changedTable exposed.
    QString sql = QStringLiteral("UPDATE %1 AS %2 SET %3").arg(tableName(*t), quoteIdentifier(s.target.object), sets.join(QStringLiteral(", ")));
    if (s.where)
        sql += QStringLiteral(" WHERE ") + e.scopedCondition(*s.where, scope).sql;
    return sql;
}

QString Translator::remove(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    Scope scope;
    const TableInfo* t = changedTable(e, s, scope);
    QString sql = QStringLiteral("DELETE FROM %1 AS %2").arg(tableName(*t), quoteIdentifier(s.target.object));
    if (s.where)
        sql += QStringLiteral(" WHERE ") + e.scopedCondition(*s.where, scope).sql;
    return sql;
}

// Returns the statements in the order they must run.
QStringList Translator::truncate(const Statement& s)
{
    Emitter e(env_, text_, viewSchema_);
    const TableInfo* t = e.resolveTable(s.target, true);
    if (t->isView)
        e.fail(4405, QStringLiteral("Cannot truncate the view '%1'.").arg(t->name), s.target.pos);
    QStringList sql{QStringLiteral("DELETE FROM %1").arg(tableName(*t))};
    // A rowid identity keeps its counter in sqlite_sequence, so its row is removed to restart
    // numbering, as SQL Server's TRUNCATE does.
    if (t->rowidIdentity)
        sql << QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = %2").arg(quoteIdentifier(t->schema), quoteString(t->name));
    return sql;
}

// Validates names, columns and keys, then returns CREATE TABLE followed by any statements that set
// up the identity. Those must run after it.
QStringList Translator::createTable(const Statement& s, QString* schemaOut)
{
    Emitter e(env_, text_, viewSchema_);
    // The schema is reported before any validation, so the caller has it even when a later check
    // fails.
    const QString schema = e.schemaFor(s.target);
    *schemaOut = schema;
    const QString name = s.target.object;
    refuseReservedName(e, s.target);
    if (env_.table(schema, name))
        e.fail(err::ObjectExists, QStringLiteral("There is already an object named '%1' in the database.").arg(name), s.target.pos);
    if (s.columnDefs.empty())
        e.fail(err::Syntax, QStringLiteral("Incorrect syntax near ')'."), s.end - 1);

    int identity = -1;
    // Any table-level primary key, or a column primary key on a non-identity column, rules out the
    // rowid form below.
    bool otherKey = !s.primaryKeys.empty();
    for (size_t i = 0; i < s.columnDefs.size(); ++i) {
        const ColumnDef& c = s.columnDefs[i];
        for (size_t k = 0; k < i; ++k)
            if (sameName(s.columnDefs[k].name, c.name))
                e.fail(2705, QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is specified more than once.")
                                 .arg(c.name, name),
                       c.pos);
        if (c.identity) {
            if (identity >= 0)
                e.fail(2744, QStringLiteral("Multiple identity columns specified for table '%1'. Only one identity column per table is allowed.").arg(name),
                       c.pos);
            // Identity is allowed only on integer kinds or decimals with scale 0.
            if (!(c.type.kind == Kind::Int || (c.type.kind == Kind::Decimal && c.type.scale == 0)))
                e.fail(2749, QStringLiteral("Identity column '%1' must be of data type int, bigint, smallint, tinyint, or decimal or numeric "
                                            "with a scale of 0, and constrained to be nonnullable.").arg(c.name),
                       c.pos);
            identity = static_cast<int>(i);
        } else if (c.primaryKey) {
            otherKey = true;
        }
    }
    // An identity with increment 1 and no other key maps to SQLite's INTEGER PRIMARY KEY
    // AUTOINCREMENT. Every other identity is kept in the column type and filled by a trigger.
    const bool rowid = identity >= 0 && s.columnDefs[identity].increment == 1 && !otherKey;

    QStringList defs;
    for (size_t i = 0; i < s.columnDefs.size(); ++i) {
        const ColumnDef& c = s.columnDefs[i];
        QString def = quoteIdentifier(c.name) + QLatin1Char(' ');
        if (static_cast<int>(i) == identity && rowid) {
            def += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            defs << def;
            continue;
        }
        if (static_cast<int>(i) == identity) {
            // Writes the type name followed by identity(seed,increment), for example bigint
            // identity(10,5); parseDeclaredType later reads the identity tail back from this
            // declared type.
            def += c.type.name() + QStringLiteral(" identity(%1,%2)").arg(c.seed).arg(c.increment);
            defs << def;
            continue;
        }
        def += c.type.name();
        // Text columns get the collation named by kCollation.
        if (c.type.kind == Kind::Text)
            def += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
        // Primary key columns are also declared NOT NULL.
        if (c.notNull || c.primaryKey)
            def += QStringLiteral(" NOT NULL");
        if (c.primaryKey)
            def += QStringLiteral(" PRIMARY KEY");
        if (c.unique)
            def += QStringLiteral(" UNIQUE");
        if (c.defaultValue) {
            TypedSql d = e.plainValue(*c.defaultValue);
            d = e.convert(d, c.type, true);
            def += QStringLiteral(" DEFAULT ");
            // A literal that converts to a constant is written bare. Anything else is
            // parenthesized, because SQLite accepts a DEFAULT expression only inside parentheses.
            def += (c.defaultValue->kind == ExprKind::Literal && d.constant) ? d.sql : QLatin1Char('(') + d.sql + QLatin1Char(')');
        }
        defs << def;
    }
    // Every column in a table-level key must be one of the defined columns, or it fails with 1911;
    // names are quoted as the key spells them.
    auto keyList = [&](const QStringList& cols) {
        QStringList q;
        for (const QString& col : cols) {
            bool known = false;
            for (const ColumnDef& c : s.columnDefs)
                if (sameName(c.name, col))
                    known = true;
            if (!known)
                e.fail(1911, QStringLiteral("Column name '%1' does not exist in the target table or view.").arg(col), s.pos);
            q << quoteIdentifier(col);
        }
        return q.join(QStringLiteral(", "));
    };
    for (const QStringList& pk : s.primaryKeys)
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keyList(pk));
    for (const QStringList& uq : s.uniqueKeys)
        defs << QStringLiteral("UNIQUE (%1)").arg(keyList(uq));

    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(quoteIdentifier(schema), quoteIdentifier(name), defs.join(QStringLiteral(", ")));
    if (identity >= 0) {
        const ColumnDef& c = s.columnDefs[identity];
        if (rowid) {
            // SQLite hands out the next rowid as seq + 1, so storing seed - 1 makes the first row
            // get the seed. For example, seed 100 stores 99. Seed 1 needs no row.
            if (c.seed != 1)
                sql << QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) VALUES (%2, %3)")
                           .arg(quoteIdentifier(schema), quoteString(name), QString::number(c.seed - 1));
        } else {
            const QString col = quoteIdentifier(c.name);
            const QString table = quoteIdentifier(name);
            // Fills an identity inserted as NULL with the extreme of the other rows plus the
            // increment, or seed minus increment plus increment when there are none. For example,
            // with seed 10 and increment 5 the first row gets coalesce(NULL, 5) + 5 = 10 and the
            // next gets 15. A negative increment uses min.
            sql << QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NULL BEGIN "
                                  "UPDATE %3 SET %4 = (SELECT coalesce(%5(%4), %6) + %7 FROM %3 WHERE rowid <> NEW.rowid) "
                                  "WHERE rowid = NEW.rowid; END")
                       .arg(quoteIdentifier(schema), quoteIdentifier(name + QStringLiteral("$identity")), table, col,
                            c.increment > 0 ? QStringLiteral("max") : QStringLiteral("min"), QString::number(c.seed - c.increment),
                            QString::number(c.increment));
        }
    }
    return sql;
}

QString Translator::createView(const Statement& s, QString* schemaOut)
{
    Emitter outer(env_, text_, viewSchema_);
    // Temporary targets are refused before anything else.
    if (s.target.isTemp())
        outer.fail(4508, QStringLiteral("Views or functions are not allowed on temporary tables."), s.target.pos);
    const QString schema = outer.schemaFor(s.target);
    *schemaOut = schema;
    refuseReservedName(outer, s.target);
    if (env_.table(schema, s.target.object))
        outer.fail(err::ObjectExists, QStringLiteral("There is already an object named '%1' in the database.").arg(s.target.object), s.target.pos);
    // This Emitter gets the view's schema instead of viewSchema_ while it translates the view's
    // select.
    Emitter e(env_, text_, schema);
    Translated q = e.selectStatement(*s.select, nullptr);
    QStringList types;
    for (size_t i = 0; i < q.columns.size(); ++i) {
        if (q.columns[i].name.isEmpty())
            e.fail(4511, QStringLiteral("Create View or Function failed because no column name was specified for column %1.").arg(i + 1),
                   s.select->pos);
        for (size_t k = 0; k < i; ++k)
            if (sameName(q.columns[k].name, q.columns[i].name))
                e.fail(4506, QStringLiteral("Column names in each view or function must be unique. Column name '%1' in view or function "
                                            "'%2' is specified more than once.").arg(q.columns[i].name, s.target.object),
                       s.select->pos);
        types << q.columns[i].type.name();
    }
    return QStringLiteral("CREATE VIEW %1.%2 AS %3%4*/ %5")
        .arg(quoteIdentifier(schema), quoteIdentifier(s.target.object), QLatin1String(kViewTypesMarker), types.join(QLatin1Char('|')), q.sql);
}

QString Translator::createIndex(const Statement& s, QString* schemaOut)
{
    Emitter e(env_, text_, viewSchema_);
    const TableInfo* t = e.resolveTable(s.target, true);
    *schemaOut = t->schema;
    QStringList cols;
    for (qsizetype i = 0; i < s.columns.size(); ++i) {
        const ColumnInfo* column = nullptr;
        for (const ColumnInfo& c : t->columns)
            if (sameName(c.name, s.columns[i]))
                column = &c;
        if (!column)
            e.fail(1911, QStringLiteral("Column name '%1' does not exist in the target table or view.").arg(s.columns[i]), s.pos);
        // descending runs parallel to columns and gives each key's sort direction.
        cols << quoteIdentifier(column->name) + (s.descending[i] ? QStringLiteral(" DESC") : QString());
    }
    // The index name is prefixed with the table name and $, so equal index names on different
    // tables do not collide in the schema. The ON clause leaves the table unqualified, as SQLite
    // requires for an index in the same schema.
    return QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
        .arg(s.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(t->schema),
             quoteIdentifier(t->name + QLatin1Char('$') + s.indexName), quoteIdentifier(t->name), cols.join(QStringLiteral(", ")));
}

QStringList Translator::drop(const Statement& s, QStringList* schemas)
{
    Emitter e(env_, text_, viewSchema_);
    QStringList sql;
    if (s.kind == StatementKind::DropIndex) {
        // With IF EXISTS a missing table yields nullptr, and the empty list returned below means
        // nothing was dropped.
        const TableInfo* t = e.resolveTable(s.target, !s.ifExists);
        if (!t)
            return sql;
        *schemas << t->schema;
        sql << QStringLiteral("DROP INDEX %1%2.%3")
                   .arg(s.ifExists ? QStringLiteral("IF EXISTS ") : QString(), quoteIdentifier(t->schema),
                        quoteIdentifier(t->name + QLatin1Char('$') + s.indexName));
        return sql;
    }
    const bool view = s.kind == StatementKind::DropView;
    for (const ObjectName& n : s.names) {
        const TableInfo* t = nullptr;
        // A missing database counts as a missing object, so IF EXISTS can skip it; any other error
        // propagates.
        try {
            t = e.resolveTable(n, false);
        } catch (const db::Error& error) {
            if (error.nativeCode() != err::DatabaseMissing)
                throw;
        }
        // Finding the other kind of object, a table under DROP VIEW or a view under DROP TABLE,
        // fails with 3705 even under IF EXISTS. Only a truly missing object can be skipped.
        if (!t || t->isView != view) {
            if (t && !view)
                e.fail(3705, QStringLiteral("Cannot use DROP TABLE with '%1' because '%1' is a view. Use DROP VIEW.").arg(n.written), n.pos);
            if (t && view)
                e.fail(3705, QStringLiteral("Cannot use DROP VIEW with '%1' because '%1' is a table. Use DROP TABLE.").arg(n.written), n.pos);
            if (s.ifExists)
                continue;
            e.fail(err::DropMissing, QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not have permission.")
                                         .arg(view ? QStringLiteral("view") : QStringLiteral("table"), n.written),
                   n.pos);
        }
        *schemas << t->schema;
        // Each dropped object adds its schema to schemas and one DROP statement to the result,
        // both in name order.
        sql << QStringLiteral("DROP %1 %2").arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), tableName(*t));
    }
    return sql;
}

}  // namespace db::embedded
