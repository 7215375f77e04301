/*
 * Builds the pieces of SQL text the cube engine uses: quoted names, quoted table names and text
 * literals, each for T-SQL or ClickHouse. Only names that pass isPlainName get as far as
 * quoteName, and that is why quoting needs no escaping.
 */
#include "platform/pivot/CubeSql.h"

namespace platform::pivot {

// A plain name is 1 to 128 letters, digits, underscores and inner spaces, with no leading or
// trailing space.
bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128 || name.front() == u' ' || name.back() == u' ')
        return false;
    for (QChar c : name) {
        if (c.isLetterOrNumber() || c == u'_' || c == u' ')
            continue;
        return false;
    }
    return true;
}

QString quoteName(const QString& name, Dialect dialect)
{
    // Plain names hold no quoting character, so none needs escaping.
    return dialect == Dialect::TSql ? u'[' + name + u']' : u'`' + name + u'`';
}

// Accepts one to three dot-separated parts, each optionally in brackets, which are removed. Each
// part must be a plain name, except that a three-part name may leave its middle empty.
std::optional<QStringList> splitTableName(const QString& text)
{
    const QString trimmed = text.trimmed();
    QStringList parts = trimmed.split(u'.');
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i].trimmed();
        if (part.startsWith(u'[') && part.endsWith(u']') && part.size() >= 2)
            part = part.mid(1, part.size() - 2);
        // Only the schema of a three-part name may be left out ("Sales..Fact").
        const bool mayBeEmpty = parts.size() == 3 && i == 1;
        if (part.isEmpty() ? !mayBeEmpty : !isPlainName(part))
            return std::nullopt;
        parts[i] = part;
    }
    return parts;
}

std::optional<QString> quotedTableName(const QString& text, Dialect dialect)
{
    const auto parts = splitTableName(text);
    if (!parts)
        return std::nullopt;
    // ClickHouse gets only database.table from the first and last parts, so "Sales..Fact" becomes
    // `Sales`.`Fact`.
    if (dialect == Dialect::ClickHouse) {
        if (parts->size() == 1)
            return quoteName(parts->front(), dialect);
        return quoteName(parts->front(), dialect) + u'.' + quoteName(parts->back(), dialect);
    }
    QStringList quoted;
    for (const QString& part : *parts)
        quoted << (part.isEmpty() ? QString() : quoteName(part, dialect));
    return quoted.join(u'.');
}

QString textLiteral(const QString& text, Dialect dialect)
{
    // T-SQL doubles each quote and marks the literal N'' as Unicode.
    if (dialect == Dialect::TSql) {
        QString doubled = text;
        doubled.replace(u'\'', QStringLiteral("''"));
        return QStringLiteral("N'") + doubled + u'\'';
    }
    // ClickHouse escapes with backslashes: a tab becomes \t, and any other control character below
    // 0x20 becomes \x and two hex digits, so 0x01 gives \x01.
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case 0: out += QStringLiteral("\\0"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'\'';
    return out;
}

// A listable name is not blank and contains no comma, carriage return or line feed.
bool isListableName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(u',') && !name.contains(u'\n') && !name.contains(u'\r');
}

}  // namespace platform::pivot
