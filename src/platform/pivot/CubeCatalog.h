#pragma once
// A cube as the catalog database describes it: the fact table, its field sets
// (dimensions) with their fields (levels), and its totals (measures). The catalog is
// data beside the star tables (tables CubeDef, CubeFieldSet, CubeField, CubeTotal);
// loading reads it and checks it against the tables, so that a mistyped row costs
// one field or total, never the whole cube, and never reaches a statement unchecked.

#include "platform/pivot/CubeExpression.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Session;
}

namespace platform::pivot {

enum class Executor { InProcess, PushDown, Auto };
enum class Aggregate { Sum, Count, Min, Max, Avg, DistinctCount, FirstChild, LastChild, Calculated };

std::optional<Aggregate> aggregateFromName(const QString& name);
QString aggregateName(Aggregate aggregate);
// Totals whose cells are sums of the finest cells' values (Count counts, so it adds).
bool isAdditive(Aggregate aggregate);

// One level of a field set. Keys, captions and order keys are read on the field set's
// table; the order key decides the members' order (a caption order by the Persian
// collator when the field has none).
struct CubeField {
    QString name;
    CubeExpression key;
    CubeExpression caption;
    std::optional<CubeExpression> order;
};

struct CubeFieldSet {
    QString name;
    QString caption;
    // The dimension table, or empty when the levels are columns of the fact table.
    QString table;
    QString factKey;  // column of the fact table
    QString tableKey;  // column of the dimension table (the fact key when table is empty)
    std::vector<CubeField> fields;  // from the top level down
};

struct CubeTotal {
    QString name;  // the caption users and layouts know it by
    Aggregate aggregate = Aggregate::Sum;
    std::optional<CubeExpression> expression;  // read on the fact table; empty for Count(*)
    QString numberFormat;
};

struct CubeDef {
    QString name;
    QString factTable;
    Executor executor = Executor::Auto;
    QString factServer;  // empty: the catalog's server; "clickhouse://host:port/db"
    qint64 dataVersion = 0;
    QString timeFieldSet;  // the field set FirstChild and LastChild follow
    std::vector<CubeFieldSet> fieldSets;
    std::vector<CubeTotal> totals;

    const CubeFieldSet* fieldSet(const QString& name) const;
    const CubeTotal* total(const QString& name) const;
};

// What loading a cube gave: the cube, or the message that refuses it; and the fields,
// field sets and totals dropped, each with its reason ("D_Shop.Shop: …").
struct CubeLoad {
    std::optional<CubeDef> cube;
    QString error;
    QStringList dropped;
};

// The user's message for a cube that cannot be used.
QString unusableCubeMessage(const QString& cubeName, const QString& reason);

// Reads and checks one cube on an open session of its catalog database. The checks
// run each expression on the tables (no rows), so a column that is not there drops
// its field or total with the server's reason.
CubeLoad loadCube(db::Session& catalog, const QString& cubeName);

// The SQL texts the loader sends, for the table of texts and the tests.
QString cubeDefQuery();
QString cubeFieldSetQuery();
QString cubeFieldQuery();
QString cubeTotalQuery();

}  // namespace platform::pivot
