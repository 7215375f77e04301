#pragma once
// Translates parsed T-SQL statements into SQLite SQL: resolves names against the
// catalog, types every expression by SQL Server's rules, and writes the conversions,
// collations and functions that give SQL Server's semantics on SQLite.

#include "platform/db/Recordset.h"
#include "platform/db/embedded/Ast.h"
#include "platform/db/embedded/Catalog.h"

#include <QStringList>

#include <vector>

namespace db::embedded {

struct FunctionDefinition;

struct OutColumn {
    QString name;
    SqlType type;
};

struct Translated {
    QString sql;
    std::vector<OutColumn> columns;
};

// What the translator asks of the session it works for.
class TranslationEnv {
public:
    virtual ~TranslationEnv() = default;
    // SQLite schema of a database (attached on demand); throws 911.
    virtual QString schemaOfDatabase(const QString& database, int position) = 0;
    // Schema of names without a database part.
    virtual QString defaultSchema(int position) = 0;
    virtual const TableInfo* table(const QString& schema, const QString& name) = 0;
    virtual bool isLinkedServer(const QString& name) const = 0;
    // A registered scalar function; database empty: the usual search. nullptr when none.
    virtual const FunctionDefinition* function(const QString& database, const QString& name) = 0;
    // The session's number for a function, used by tsql_udf.
    virtual int functionId(const FunctionDefinition* function) = 0;
    // The value bound to placeholder index (from 0); nullptr when there is none.
    virtual const Value* parameter(int index) const = 0;
};

// The type of a bound value.
SqlType typeOfValue(const Value& value);

class Translator {
public:
    Translator(TranslationEnv& env, const QString& batchText);

    Translated select(const Select& select);
    // "SELECT CASE WHEN <condition> THEN 1 ELSE 0 END"
    QString condition(const Expr& condition);

    struct InsertTarget {
        const TableInfo* table = nullptr;
        std::vector<int> columns;  // indexes into table->columns
    };
    InsertTarget insertTarget(const Statement& insert);
    QString insertValues(const Statement& insert);
    QString insertSelect(const Statement& insert);
    // INSERT ... VALUES (?1, ?2, ...) for rows of the given fields, converted to the columns.
    QString insertRows(const InsertTarget& target, const QList<Field>& fields);
    QString update(const Statement& update);
    QString remove(const Statement& remove);
    QStringList truncate(const Statement& truncate);
    QStringList createTable(const Statement& create, QString* schema);
    QString createView(const Statement& create, QString* schema);
    QString createIndex(const Statement& create, QString* schema);
    // Empty when IF EXISTS found nothing to drop.
    QStringList drop(const Statement& drop, QStringList* schemas);

    // The schema and table of a name; throws 208 when required and missing.
    const TableInfo* resolveTable(const ObjectName& name, bool required);
    QString schemaFor(const ObjectName& name);

private:
    struct Impl;
    TranslationEnv& env_;
    const QString& text_;
    QString viewSchema_;  // set while a view is translated
};

// Splits a name written in a text ("tempdb..#T", "[dbo].[X]").
ObjectName parseNameText(const QString& text);
QString quoteIdentifier(const QString& name);
QString quoteString(const QString& text);

}  // namespace db::embedded
