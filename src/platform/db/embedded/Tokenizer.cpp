/*
 * Splits a T-SQL batch into tokens in one left-to-right pass, skipping whitespace and both comment
 * styles. Each token records its start offset and its one-past-end offset. Strings and quoted
 * identifiers keep their text without the quotes, with doubled quote characters collapsed; every
 * other kind keeps the text as written. Bare identifiers are marked reserved by looking them up in
 * a keyword set that is built once. Errors are thrown through makeError with a 1-based position,
 * and the vector always ends with an End token.
 */
#include "platform/db/embedded/Tokenizer.h"

#include "platform/db/embedded/Errors.h"

#include <QSet>

namespace db::embedded {
namespace {

// Digits are left out so that the number branch claims them. '@' is left out because variables are
// handled before this check.
bool identifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

bool identifierPart(QChar c)
{
    // '@' and '$' are accepted after the first character, so "a@b" reads as one identifier.
    const char16_t u = c.unicode();
    return c.isLetterOrNumber() || c.isMark() || u == '_' || u == '#' || u == '@' || u == '$'
           || u == 0x200C || u == 0x200D;  // zero-width (non-)joiner inside Persian words
}

bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

bool isReservedWord(const QString& word)
{
    // The set is built on the first call only, since a function-local static is initialised once.
    // Lookups upper-case the word, so "select" matches "SELECT".
    static const QSet<QString> words = [] {
        const char* list[] = {
            "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK",
            "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE",
            "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT",
            "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR",
            "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT",
            "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE",
            "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE",
            "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT",
            "IDENTITYCOL", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL",
            "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF",
            "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION",
            "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC",
            "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION",
            "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE",
            "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME",
            "STATISTICS", "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN",
            "TRANSACTION", "TRIGGER", "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE",
            "UPDATETEXT", "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH",
            "WRITETEXT"};
        QSet<QString> set;
        for (const char* w : list)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(word.toUpper());
}

bool Token::isWord(const char* word) const
{
    // Quoted identifiers never match, so [select] is a name rather than the keyword.
    return kind == TokenKind::Identifier && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    // A rough guess of one token per four characters, plus room for the End token. A 40-character
    // batch reserves 14.
    tokens.reserve(sql.size() / 4 + 4);
    const int n = static_cast<int>(sql.size());
    int i = 0;
    // Reading past the end gives a null QChar, so one-character lookahead at the last position
    // needs no bounds check.
    auto at = [&](int k) { return k < n ? sql[k] : QChar(); };

    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            // The newline itself is not consumed; the whitespace branch skips it next. A comment
            // with no newline runs to the end of the batch.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int start = i;
            int depth = 0;
            while (i < n) {
                if (sql[i] == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (sql[i] == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                throw makeError(113, QStringLiteral("Missing end comment mark '*/'."), start + 1);
            continue;
        }

        Token t;
        t.pos = i;
        // The N prefix counts only when a quote follows at once; "Name" falls through to the
        // identifier branch. t.pos stays on the N, so errors point at it.
        if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && at(i + 1) == QLatin1Char('\'')) {
            t.unicode = true;
            ++i;
        }
        // This tests sql[i] rather than c, because after an N prefix c is still 'N' and the quote
        // sits at the advanced i.
        if (sql[i] == QLatin1Char('\'')) {
            t.kind = TokenKind::String;
            ++i;
            QString value;
            bool closed = false;
            while (i < n) {
                if (sql[i] == QLatin1Char('\'')) {
                    // Two quotes in a row are one literal quote, so 'it''s' yields it's.
                    if (at(i + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += sql[i++];
            }
            if (!closed)
                throw makeError(105, QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(value), t.pos + 1);
            t.text = value;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            // Only the matching closer ends the name, and doubling it escapes it, so [a]]b] yields
            // a]b.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            t.kind = TokenKind::QuotedIdentifier;
            ++i;
            QString value;
            bool closed = false;
            while (i < n) {
                if (sql[i] == close) {
                    if (at(i + 1) == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += sql[i++];
            }
            if (!closed)
                throw makeError(105, QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(value), t.pos + 1);
            // No name holds a NUL (nor could SQLite read one).
            if (value.contains(QChar(0)))
                throw makeError(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(value.section(QChar(0), 0, 0)), t.pos + 1);
            t.text = value;
        } else if (c == QLatin1Char('0') && (at(i + 1) == QLatin1Char('x') || at(i + 1) == QLatin1Char('X'))) {
            t.kind = TokenKind::Binary;
            i += 2;
            // The text keeps its "0x" prefix, and no digit count is enforced; "0x" alone is a
            // Binary token of two characters.
            while (i < n && QStringLiteral("0123456789abcdefABCDEF").contains(sql[i]))
                ++i;
            t.text = sql.mid(t.pos, i - t.pos);
        } else if (asciiDigit(c) || (c == QLatin1Char('.') && asciiDigit(at(i + 1)))) {
            t.kind = TokenKind::Integer;
            while (i < n && asciiDigit(sql[i]))
                ++i;
            if (i < n && sql[i] == QLatin1Char('.')) {
                t.kind = TokenKind::Decimal;
                ++i;
                while (i < n && asciiDigit(sql[i]))
                    ++i;
            }
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                // The exponent is taken only when a digit follows the optional sign. "1.5e-3"
                // becomes a Float, while in "1e" the token stays Integer "1" and "e" starts an
                // identifier.
                int k = i + 1;
                if (at(k) == QLatin1Char('+') || at(k) == QLatin1Char('-'))
                    ++k;
                if (asciiDigit(at(k))) {
                    t.kind = TokenKind::Float;
                    i = k;
                    while (i < n && asciiDigit(sql[i]))
                        ++i;
                }
            }
            t.text = sql.mid(t.pos, i - t.pos);
        } else if (c == QLatin1Char('@')) {
            t.kind = TokenKind::Variable;
            ++i;
            // The second '@' passes identifierPart, so "@@ROWCOUNT" is a single Variable token. A
            // lone "@" yields the text "@".
            while (i < n && identifierPart(sql[i]))
                ++i;
            t.text = sql.mid(t.pos, i - t.pos);
        } else if (identifierStart(c)) {
            t.kind = TokenKind::Identifier;
            ++i;
            while (i < n && identifierPart(sql[i]))
                ++i;
            t.text = sql.mid(t.pos, i - t.pos);
            // Only bare identifiers are flagged; quoted ones keep reserved false.
            t.reserved = isReservedWord(t.text);
        } else if (c == QLatin1Char('?')) {
            t.kind = TokenKind::Placeholder;
            t.text = QStringLiteral("?");
            ++i;
        } else {
            t.kind = TokenKind::Symbol;
            // The two-character operators are tried first, so "<=" is not split into "<" and "=".
            // A lone "!" matches neither list and is rejected below.
            static const char* twoChar[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
            bool matched = false;
            for (const char* s : twoChar) {
                if (c == QLatin1Char(s[0]) && at(i + 1) == QLatin1Char(s[1])) {
                    t.text = QString::fromLatin1(s);
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                if (!QStringLiteral("(),.;*/%+-=<>&|^~").contains(c))
                    throw makeError(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(c), i + 1);
                t.text = QString(c);
                ++i;
            }
        }
        // For strings and quoted names the end lies past the closing quote.
        t.end = i;
        tokens.push_back(std::move(t));
    }
    // The End token sits at the batch length as a sentinel. An empty or comment-only batch yields
    // just this token.
    Token end;
    end.kind = TokenKind::End;
    end.pos = n;
    end.end = n;
    tokens.push_back(end);
    return tokens;
}

}  // namespace db::embedded
