#pragma once
// The one small expression grammar of the cube catalogs. A catalog's level keys,
// captions, order keys and totals are written in it, never in a server's SQL, so a
// catalog can neither change what a statement does nor tie a cube to one server:
//
//   expr    := term (('+' | '-') term)*
//   term    := unary (('*' | '/') unary)*
//   unary   := '-' unary | primary
//   primary := number | 'text' | name | [name] | function '(' expr, … ')' | '(' expr ')'
//   function: concat(a, …), left(s, n), substring(s, start, length), isnull(a, b), text(a)
//
// Names are columns of the table the expression is read on; in a calculated total,
// [names] are other totals of the cube.

#include "platform/pivot/CellSet.h"
#include "platform/pivot/CubeSql.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <functional>
#include <vector>

namespace platform::pivot {

class CubeExpression {
public:
    struct Node {
        enum class Kind { Number, Text, Name, Negate, Binary, Call } kind = Kind::Number;
        QString text;  // the number's digits, the text, the name, the function, the operator
        std::vector<Node> args;
    };

    // nullopt and a reason when the text is not of the grammar.
    static std::optional<CubeExpression> parse(const QString& text, QString* error = nullptr);

    const QString& source() const { return source_; }
    // Every name the expression reads, once each, in order of appearance.
    QStringList names() const;
    // The expression in the dialect, each name quoted (and prefixed by `qualifier`
    // and a dot when given).
    QString render(Dialect dialect, const QString& qualifier = QString()) const;
    // The value of an arithmetic expression over named cells (a calculated total):
    // exact while it adds, subtracts and multiplies exact values, a double once it
    // divides; empty when a name's cell is empty, a divisor is zero or the expression
    // uses text.
    CellValue evaluate(const std::function<CellValue(const QString&)>& valueOf) const;

private:
    QString source_;
    Node root_;
};

}  // namespace platform::pivot
