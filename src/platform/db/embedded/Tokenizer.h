#pragma once
// The T-SQL tokenizer: N'..' strings, [bracketed] and "quoted" identifiers, Persian
// letters in names, -- and /* */ comments, numbers, @variables, #temp names, ?.

#include <QString>

#include <vector>

namespace db::embedded {

enum class TokenKind { Identifier, QuotedIdentifier, String, Integer, Decimal, Float, Binary, Variable, Placeholder, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;   // identifiers and strings without quotes; symbols and numbers as written
    int pos = 0;    // 0-based offset of the first character in the batch
    int end = 0;    // one past the last character
    bool unicode = false;  // N'..'
    bool reserved = false; // a bare identifier that is a reserved word of T-SQL

    bool is(TokenKind k) const { return kind == k; }
    // A bare identifier spelled as the keyword, any case.
    bool isWord(const char* word) const;
    bool isSymbol(const char* symbol) const { return kind == TokenKind::Symbol && text == QLatin1String(symbol); }
};

// Throws db::Error (105 unclosed quotation, 113 missing end comment) with the position.
std::vector<Token> tokenize(const QString& sql);

bool isReservedWord(const QString& word);

}  // namespace db::embedded
