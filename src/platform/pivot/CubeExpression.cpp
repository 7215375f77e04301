/*
 * Parses the catalogs' small expression grammar into a tree of Nodes, then either renders that
 * tree as T-SQL or ClickHouse text or evaluates it over named cell values. Parser is a
 * recursive-descent reader with one method per grammar rule, all sharing a read position and the
 * first error met. CubeExpression::parse runs it once and keeps the tree, and names, render and
 * evaluate each walk that same tree. Rendering parenthesizes every operation, and evaluation keeps
 * exact decimals as long as they fit in 128 bits.
 */
#include "platform/pivot/CubeExpression.h"

#include "platform/db/Value.h"

#include <algorithm>

namespace platform::pivot {

namespace {

// A function's name as the tree stores it, with the least and most argument counts that call
// accepts.
struct FunctionShape {
    const char16_t* name;
    int least;
    int most;
};

constexpr FunctionShape kFunctions[] = {
    {u"concat", 2, 16}, {u"left", 2, 2}, {u"substring", 3, 3}, {u"isnull", 2, 2}, {u"text", 1, 1},
};

// Matches without regard to case, so "CONCAT" and "concat" both find the same entry.
const FunctionShape* findFunction(const QString& name)
{
    for (const FunctionShape& f : kFunctions)
        if (name.compare(QString::fromUtf16(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Holds a reference to the text rather than a copy, so the text must outlive the Parser; parse
// keeps it alive for the whole run.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    // Checks error_ rather than the returned node, because an inner failure may return nullopt
    // without a message. For "1 2", expr returns the number 1, and the leftover '2' then fails as
    // "unexpected '2' at 3".
    std::optional<CubeExpression::Node> parseAll(QString& error)
    {
        auto node = expr(0);
        skip();
        if (node && pos_ < s_.size())
            fail(QStringLiteral("unexpected '%1' at %2").arg(s_[pos_]).arg(pos_ + 1));
        if (!error_.isEmpty()) {
            error = error_;
            return std::nullopt;
        }
        return node;
    }

private:
    using Node = CubeExpression::Node;

    void skip()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    bool eat(QChar c)
    {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Only the first failure is kept, so the message names the innermost point where reading
    // stopped.
    std::optional<Node> fail(const QString& why)
    {
        if (error_.isEmpty())
            error_ = why;
        return std::nullopt;
    }

    // Reads a left-associative chain of + and -, so "a-b-c" becomes ((a-b)-c). Depth grows only
    // through parentheses, function arguments and negation; past 64 the reading stops with an
    // error.
    std::optional<Node> expr(int depth)
    {
        if (depth > 64)
            return fail(QStringLiteral("nested too deeply"));
        auto left = term(depth);
        while (left) {
            skip();
            if (pos_ >= s_.size() || (s_[pos_] != u'+' && s_[pos_] != u'-'))
                break;
            const QChar op = s_[pos_++];
            auto right = term(depth);
            if (!right)
                return std::nullopt;
            left = Node{Node::Kind::Binary, QString(op), {std::move(*left), std::move(*right)}};
        }
        return left;
    }
    // Same shape as expr one level down, which makes * and / bind tighter: "a+b*c" becomes
    // (a+(b*c)).
    std::optional<Node> term(int depth)
    {
        auto left = unary(depth);
        while (left) {
            skip();
            if (pos_ >= s_.size() || (s_[pos_] != u'*' && s_[pos_] != u'/'))
                break;
            const QChar op = s_[pos_++];
            auto right = unary(depth);
            if (!right)
                return std::nullopt;
            left = Node{Node::Kind::Binary, QString(op), {std::move(*left), std::move(*right)}};
        }
        return left;
    }
    // Each leading minus nests one Negate and one level of depth, so "--x" gives
    // Negate(Negate(x)).
    std::optional<Node> unary(int depth)
    {
        if (eat(u'-')) {
            if (depth > 64)
                return fail(QStringLiteral("nested too deeply"));
            auto inner = unary(depth + 1);
            if (!inner)
                return std::nullopt;
            return Node{Node::Kind::Negate, QString(), {std::move(*inner)}};
        }
        return primary(depth);
    }
    std::optional<Node> primary(int depth)
    {
        skip();
        if (pos_ >= s_.size())
            return fail(QStringLiteral("the expression ends too early"));
        const QChar c = s_[pos_];
        if (c == u'(') {
            ++pos_;
            auto inner = expr(depth + 1);
            if (!inner)
                return std::nullopt;
            if (!eat(u')'))
                return fail(QStringLiteral("')' expected at %1").arg(pos_ + 1));
            return inner;
        }
        if (c.isDigit() || c == u'.')
            return number();
        if (c == u'\'')
            return text();
        // A bracketed name runs to the first ']', so it may hold spaces or operators. It may not
        // be blank or contain '['.
        if (c == u'[') {
            const qsizetype close = s_.indexOf(u']', pos_);
            if (close < 0)
                return fail(QStringLiteral("']' expected"));
            const QString name = s_.mid(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            if (name.trimmed().isEmpty() || name.contains(u'['))
                return fail(QStringLiteral("an empty or broken [name]"));
            return Node{Node::Kind::Name, name, {}};
        }
        // A word followed by '(' is a function call, even with spaces before the parenthesis,
        // since eat skips them. So "a (b)" fails as an unknown function instead of reading as a
        // name.
        if (c.isLetter() || c == u'_') {
            const qsizetype start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_'))
                ++pos_;
            const QString word = s_.mid(start, pos_ - start);
            if (eat(u'('))
                return call(word, depth);
            return Node{Node::Kind::Name, word, {}};
        }
        return fail(QStringLiteral("unexpected '%1' at %2").arg(c).arg(pos_ + 1));
    }
    // The node keeps the table's spelling of the name, not the user's, so renderNode and
    // evaluateNode can compare it in lower case. An empty list such as "text()" reads as zero
    // arguments and fails the count check.
    std::optional<Node> call(const QString& name, int depth)
    {
        const FunctionShape* shape = findFunction(name);
        if (!shape)
            return fail(QStringLiteral("unknown function %1").arg(name));
        Node node{Node::Kind::Call, QString::fromUtf16(shape->name), {}};
        if (!eat(u')')) {
            do {
                auto arg = expr(depth + 1);
                if (!arg)
                    return std::nullopt;
                node.args.push_back(std::move(*arg));
            } while (eat(u','));
            if (!eat(u')'))
                return fail(QStringLiteral("')' expected at %1").arg(pos_ + 1));
        }
        const int count = int(node.args.size());
        if (count < shape->least || count > shape->most)
            return fail(QStringLiteral("%1 takes %2 to %3 arguments").arg(node.text).arg(shape->least).arg(shape->most));
        return node;
    }
    // The digits are kept as written and later copied verbatim into SQL. That is why only ASCII
    // digits and dots are taken, with at most one dot and at most 30 characters: "1.2.3" and "."
    // both fail.
    std::optional<Node> number()
    {
        const qsizetype start = pos_;
        int dots = 0;
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.')) {
            if (s_[pos_] == u'.')
                ++dots;
            // Only ASCII digits reach a statement.
            if (s_[pos_].unicode() > 127)
                return fail(QStringLiteral("a number of other digits"));
            ++pos_;
        }
        const QString digits = s_.mid(start, pos_ - start);
        if (dots > 1 || digits == u"." || digits.size() > 30)
            return fail(QStringLiteral("a bad number '%1'").arg(digits));
        return Node{Node::Kind::Number, digits, {}};
    }
    // Two quotes in a row stand for one quote, so 'it''s' reads as it's. Any other character,
    // including a line break, is taken as it is.
    std::optional<Node> text()
    {
        QString value;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size())
                return fail(QStringLiteral("an unclosed text"));
            if (s_[pos_] == u'\'') {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == u'\'') {
                    value += u'\'';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return Node{Node::Kind::Text, value, {}};
            }
            value += s_[pos_++];
        }
    }

    const QString& s_;
    qsizetype pos_ = 0;
    QString error_;
};

// Only Name nodes are collected, bracketed ones included; function names are not. A repeated name
// keeps the place of its first appearance.
void collectNames(const CubeExpression::Node& node, QStringList& out)
{
    if (node.kind == CubeExpression::Node::Kind::Name && !out.contains(node.text))
        out << node.text;
    for (const auto& arg : node.args)
        collectNames(arg, out);
}

// Used to convert each concat part and the argument of text(a), so numbers are joined as text
// rather than added.
QString asText(const QString& inner, Dialect dialect)
{
    return dialect == Dialect::TSql ? QStringLiteral("CAST(%1 AS nvarchar(400))").arg(inner)
                                    : QStringLiteral("toString(%1)").arg(inner);
}

// Every negation and binary operation is wrapped in parentheses, so the tree's grouping holds
// whatever the server's precedence rules are. For example, a-(b-c) renders as (a - (b - c)).
QString renderNode(const CubeExpression::Node& node, Dialect dialect, const QString& qualifier)
{
    using Kind = CubeExpression::Node::Kind;
    auto arg = [&](int i) { return renderNode(node.args[size_t(i)], dialect, qualifier); };
    switch (node.kind) {
    case Kind::Number:
        return node.text;
    case Kind::Text:
        return textLiteral(node.text, dialect);
    case Kind::Name:
        return qualifier.isEmpty() ? quoteName(node.text, dialect) : qualifier + u'.' + quoteName(node.text, dialect);
    case Kind::Negate:
        return QStringLiteral("(-%1)").arg(arg(0));
    case Kind::Binary:
        return QStringLiteral("(%1 %2 %3)").arg(arg(0), node.text, arg(1));
    case Kind::Call:
        break;
    }
    const QString& f = node.text;
    if (f == u"concat") {
        QStringList parts;
        for (int i = 0; i < int(node.args.size()); ++i)
            parts << asText(arg(i), dialect);
        // In T-SQL, + joins the parts after each is cast to nvarchar; ClickHouse gets its concat
        // function.
        return dialect == Dialect::TSql ? u'(' + parts.join(QStringLiteral(" + ")) + u')'
                                        : QStringLiteral("concat(%1)").arg(parts.join(QStringLiteral(", ")));
    }
    // ClickHouse has no LEFT here, so left(s, n) becomes substring(s, 1, n).
    if (f == u"left")
        return dialect == Dialect::TSql ? QStringLiteral("LEFT(%1, %2)").arg(arg(0), arg(1))
                                        : QStringLiteral("substring(%1, 1, %2)").arg(arg(0), arg(1));
    if (f == u"substring")
        return dialect == Dialect::TSql ? QStringLiteral("SUBSTRING(%1, %2, %3)").arg(arg(0), arg(1), arg(2))
                                        : QStringLiteral("substring(%1, %2, %3)").arg(arg(0), arg(1), arg(2));
    if (f == u"isnull")
        return dialect == Dialect::TSql ? QStringLiteral("ISNULL(%1, %2)").arg(arg(0), arg(1))
                                        : QStringLiteral("ifNull(%1, %2)").arg(arg(0), arg(1));
    return asText(arg(0), dialect);  // text
}

// n is at most 36 in this file, and 10^36 stays below the 128-bit limit of about 1.7·10^38.
__int128 power10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Both values at the larger scale; nullopt when that would not fit comfortably.
std::optional<std::pair<__int128, __int128>> aligned(const CellValue& a, const CellValue& b, int& scale)
{
    // Scales above 18 are refused, and so is any value whose units reach 10^36 once scaled. That
    // keeps a sum or difference of the two values inside 128 bits. Example: 1.5 (15, scale 1) and
    // 2.25 (225, scale 2) align at scale 2 as 150 and 225.
    scale = std::max(a.scale(), b.scale());
    if (scale > 18)
        return std::nullopt;
    const __int128 limit = power10(36);
    const __int128 x = a.units() * power10(scale - a.scale()), y = b.units() * power10(scale - b.scale());
    if (x > limit || x < -limit || y > limit || y < -limit)
        return std::nullopt;
    return std::pair{x, y};
}

CellValue evaluateNode(const CubeExpression::Node& node, const std::function<CellValue(const QString&)>& valueOf)
{
    using Kind = CubeExpression::Node::Kind;
    switch (node.kind) {
    case Kind::Number: {
        // A literal that Decimal cannot read falls back to a double.
        const auto d = db::Decimal::fromString(node.text);
        if (d)
            return CellValue::exact(d->units(), d->scale());
        return CellValue::real(node.text.toDouble());
    }
    case Kind::Name:
        return valueOf(node.text);
    case Kind::Negate: {
        const CellValue v = evaluateNode(node.args[0], valueOf);
        if (v.isEmpty())
            return v;
        // Negation keeps an exact value exact by flipping the sign of its units at the same scale.
        return v.isExact() ? CellValue::exact(-v.units(), v.scale()) : CellValue::real(-v.toDouble());
    }
    case Kind::Binary: {
        const CellValue a = evaluateNode(node.args[0], valueOf);
        const CellValue b = evaluateNode(node.args[1], valueOf);
        // An empty operand makes the whole result empty; it is not treated as zero.
        if (a.isEmpty() || b.isEmpty())
            return {};
        const char16_t op = node.text.front().unicode();
        if (op == u'/') {
            // A ratio over nothing is no number, not zero.
            if (b.toDouble() == 0)
                return {};
            return CellValue::real(a.toDouble() / b.toDouble());
        }
        if (a.isExact() && b.isExact()) {
            // The scales of a product add up: 2.5 × 4 is 25 (scale 1) times 4 (scale 0), giving
            // 100 at scale 1, which is 10.0. The test divides by |y| so the bound is checked
            // without overflowing. When the product would reach 10^36 or the scale would pass 18,
            // the result drops to a double below.
            if (op == u'*' && a.scale() + b.scale() <= 18) {
                const __int128 limit = power10(36);
                const __int128 x = a.units(), y = b.units();
                if (x == 0 || y == 0 || (x < limit / (y < 0 ? -y : y) && x > -limit / (y < 0 ? -y : y)))
                    return CellValue::exact(x * y, a.scale() + b.scale());
            } else if (op != u'*') {
                int scale = 0;
                // When aligning the scales does not fit, the sum or difference is computed as a
                // double below.
                if (const auto xy = aligned(a, b, scale))
                    return CellValue::exact(op == u'+' ? xy->first + xy->second : xy->first - xy->second, scale);
            }
        }
        switch (op) {
        case u'+': return CellValue::real(a.toDouble() + b.toDouble());
        case u'-': return CellValue::real(a.toDouble() - b.toDouble());
        default: return CellValue::real(a.toDouble() * b.toDouble());
        }
    }
    case Kind::Call:
        // The second argument is evaluated only when the first is empty. The other functions work
        // on text, so their value here is empty.
        if (node.text == u"isnull") {
            const CellValue a = evaluateNode(node.args[0], valueOf);
            return a.isEmpty() ? evaluateNode(node.args[1], valueOf) : a;
        }
        return {};
    case Kind::Text:
        return {};
    }
    return {};
}

}  // namespace

// The reason is written out only when the caller passes somewhere to put it.
std::optional<CubeExpression> CubeExpression::parse(const QString& text, QString* error)
{
    QString why;
    Parser parser(text);
    auto root = parser.parseAll(why);
    if (!root) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    CubeExpression e;
    e.source_ = text;
    e.root_ = std::move(*root);
    return e;
}

QStringList CubeExpression::names() const
{
    QStringList out;
    collectNames(root_, out);
    return out;
}

QString CubeExpression::render(Dialect dialect, const QString& qualifier) const
{
    return renderNode(root_, dialect, qualifier);
}

CellValue CubeExpression::evaluate(const std::function<CellValue(const QString&)>& valueOf) const
{
    return evaluateNode(root_, valueOf);
}

}  // namespace platform::pivot
