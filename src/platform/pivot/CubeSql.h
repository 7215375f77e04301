#pragma once
// Names and literals of the cube's SQL texts. A catalog is data that someone typed,
// so every identifier it gives is checked against a narrow form before it is quoted
// into a statement, and every text reaches a statement through a literal writer of
// the target's own dialect.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::pivot {

enum class Dialect { TSql, ClickHouse };

// A column or table name part: letters (Persian ones too), digits, '_' and inner
// blanks; at most 128 characters.
bool isPlainName(const QString& name);
// A name part quoted for the dialect: [Name] or `Name`. The name must be plain.
QString quoteName(const QString& name, Dialect dialect);

// A table name of one to three parts ("Fact", "dbo.Fact", "Sales.dbo.Fact",
// "Sales..Fact"), each part plain; brackets around a part are allowed. nullopt for
// anything else.
std::optional<QStringList> splitTableName(const QString& text);
// The table name quoted for the dialect; ClickHouse takes "db.table" only (the
// schema part is dropped). nullopt when the name is not a valid table name.
std::optional<QString> quotedTableName(const QString& text, Dialect dialect);

// A text as a literal: T-SQL N'…' with quote marks doubled; ClickHouse '…' with
// backslash, quote mark and control characters escaped.
QString textLiteral(const QString& text, Dialect dialect);

// A name the layout files and member lists can carry: not empty, no comma, no line
// break.
bool isListableName(const QString& name);

}  // namespace platform::pivot
