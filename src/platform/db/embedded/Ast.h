#pragma once
// The syntax tree of a T-SQL batch, as the parser builds it. Positions are 0-based
// offsets into the batch text.

#include "platform/db/embedded/Types.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db::embedded {

struct Expr;
struct Select;
struct TableRef;
struct Statement;
using ExprPtr = std::unique_ptr<Expr>;
using SelectPtr = std::unique_ptr<Select>;
using TableRefPtr = std::unique_ptr<TableRef>;
using StatementPtr = std::unique_ptr<Statement>;

// server.database.schema.object; parts that were not written are empty.
struct ObjectName {
    QString server;
    QString database;
    QString schema;
    QString object;
    int pos = 0;
    int end = 0;
    QString written;  // the name as written, for messages
    bool isTemp() const { return object.startsWith(QLatin1Char('#')); }
};

enum class ExprKind {
    Literal,
    Placeholder,
    Variable,
    Column,    // parts: [..., table, column]
    Star,      // parts: the qualifier, empty for *
    Unary,     // op: "-", "+", "~"
    Binary,    // op: "+", "-", "*", "/", "%", "&", "|", "^"
    Compare,   // op: "=", "<>", "<", ">", "<=", ">=" ("!=", "!<", "!>" are normalised)
    And,
    Or,
    Not,
    IsNull,    // negated: IS NOT NULL
    In,        // args[0] IN (args[1..]) or (subquery)
    Between,   // args[0] BETWEEN args[1] AND args[2]
    Like,      // args[0] LIKE args[1] [ESCAPE args[2]]
    Exists,
    Subquery,  // a scalar subquery
    Function,  // parts: the name; star: COUNT(*)
    Cast,      // CAST / CONVERT: args[0] the value, args[1] the style
    Case,      // [operand] (when, then)* [else]
};

enum class LiteralKind { Null, Integer, Decimal, Float, String, Binary };

struct Expr {
    ExprKind kind = ExprKind::Literal;
    int pos = 0;
    int end = 0;
    QString op;  // operator, literal text, variable name
    LiteralKind literal = LiteralKind::Null;
    bool unicode = false;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasOperand = false;  // simple CASE
    bool hasElse = false;
    bool isConvert = false;
    int index = -1;  // placeholder number in the batch, from 0
    QStringList parts;
    std::vector<ExprPtr> args;
    SelectPtr subquery;
    SqlType castType;

    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    // Chains such as a + b + c make trees as deep as they are long: their nodes are
    // released one after another, not by recursion.
    ~Expr()
    {
        std::vector<ExprPtr> pending = std::move(args);
        while (!pending.empty()) {
            ExprPtr e = std::move(pending.back());
            pending.pop_back();
            if (e)
                for (ExprPtr& a : e->args)
                    pending.push_back(std::move(a));
        }
    }
};

struct TableRef {
    enum class Kind { Named, Derived, Join } kind = Kind::Named;
    enum class Join { Inner, Left, Right, Cross } join = Join::Inner;
    int pos = 0;
    ObjectName name;
    QString alias;
    SelectPtr derived;
    TableRefPtr left;
    TableRefPtr right;
    ExprPtr on;

    TableRef() = default;
    TableRef(const TableRef&) = delete;
    TableRef& operator=(const TableRef&) = delete;
    // A chain of joins is as deep as it is long (see Expr).
    ~TableRef()
    {
        std::vector<TableRefPtr> pending;
        pending.push_back(std::move(left));
        pending.push_back(std::move(right));
        while (!pending.empty()) {
            TableRefPtr t = std::move(pending.back());
            pending.pop_back();
            if (t) {
                pending.push_back(std::move(t->left));
                pending.push_back(std::move(t->right));
            }
        }
    }
};

struct SelectItem {
    ExprPtr expr;  // a Star expression for * and t.*
    QString alias;
    bool hasAlias = false;
    int pos = 0;
    int end = 0;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct QuerySpec {
    int pos = 0;
    bool distinct = false;
    ExprPtr top;
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    // GROUP BY ROLLUP, CUBE and GROUPING SETS: each set as indices into groupBy. The
    // parser writes such a query as one part per set, joined by UNION ALL.
    std::vector<std::vector<int>> groupingSets;
    ExprPtr having;
};

struct Select {
    int pos = 0;
    int end = 0;
    std::vector<QuerySpec> parts;
    std::vector<bool> unionAll;  // between parts[i] and parts[i + 1]
    std::vector<OrderItem> orderBy;
    int orderPos = 0;  // of ORDER, when there is an ORDER BY
};

struct ColumnDef {
    QString name;
    int pos = 0;
    SqlType type;
    bool identity = false;
    qint64 seed = 1;
    qint64 increment = 1;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    ExprPtr defaultValue;
};

struct ExecArgument {
    QString name;  // "@p" or empty for a positional argument
    ExprPtr value; // nullptr: DEFAULT
    bool output = false;
    int pos = 0;
};

struct ExecCall {
    ObjectName procedure;
    std::vector<ExecArgument> arguments;
    int pos = 0;
};

enum class StatementKind {
    Select,
    Insert,
    Update,
    Delete,
    Truncate,
    CreateTable,
    CreateView,
    CreateIndex,
    DropTable,
    DropView,
    DropIndex,
    If,
    Block,
    Exec,
    SetOption,
    BeginTransaction,
    Commit,
    Rollback,
};

struct Assignment {
    QStringList column;  // [table.]column
    ExprPtr value;
    int pos = 0;
};

struct Statement {
    StatementKind kind = StatementKind::Select;
    int pos = 0;
    int end = 0;
    SelectPtr select;              // Select; Insert ... SELECT; CreateView
    ObjectName target;             // Insert, Update, Delete, Truncate, Create*, DropIndex (table)
    QString alias;                 // Update, Delete: the alias written after the target
    QStringList columns;           // Insert columns, index columns
    std::vector<bool> descending;  // index columns
    std::vector<std::vector<ExprPtr>> rows;  // Insert ... VALUES
    std::unique_ptr<ExecCall> exec;          // Exec; Insert ... EXEC
    std::vector<Assignment> assignments;     // Update
    ExprPtr where;                 // Update, Delete; the condition of If
    std::vector<ColumnDef> columnDefs;       // CreateTable
    std::vector<QStringList> primaryKeys;    // table constraints (at most one)
    std::vector<QStringList> uniqueKeys;
    std::vector<StatementPtr> body;          // Block
    StatementPtr thenBranch;
    StatementPtr elseBranch;
    QString indexName;
    bool unique = false;
    bool ifExists = false;
    std::vector<ObjectName> names;           // DropTable, DropView
};

struct Batch {
    QString text;
    std::vector<StatementPtr> statements;
    int placeholders = 0;
};

}  // namespace db::embedded
