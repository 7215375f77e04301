/*
 * Turns the text of a T-SQL batch into a tree of statements, selects, table references and
 * expressions, refusing with SQL Server style errors what the embedded engine cannot run. Parser
 * holds the batch's token vector and a cursor into it; parse() reads statements one by one by
 * recursive descent, each statement going through parseStatement and its kind's parser, and each
 * expression going through the precedence chain parseExpr, parseOr, parseAnd, parseNot,
 * parsePredicate, parseAdditive, parseMultiplicative, parseUnary, parsePrimary. Nesting depth,
 * CASE depth, the placeholder count and the current statement's start are shared counters that
 * guards and errors read while parsing. A GROUP BY with grouping sets is expanded by rewinding the
 * cursor and parsing the same query part again once per set. After each statement an iterative
 * walk checks the tree's depth, and parseBatch gives errors without statement text the whole batch
 * as context.
 */
#include "platform/db/embedded/Parser.h"

#include "platform/db/embedded/Errors.h"
#include "platform/db/embedded/Tokenizer.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace db::embedded {
namespace {

// Hint words accepted inside WITH ( … ) or an old-style parenthesised hint list after a table
// name; a word missing here is a syntax error in parseHintList.
const char* const kTableHints[] = {"NOLOCK", "READUNCOMMITTED", "ROWLOCK", "UPDLOCK", "HOLDLOCK", "TABLOCK",
                                   "TABLOCKX", "READPAST", "NOWAIT", "PAGLOCK", "READCOMMITTED", "XLOCK",
                                   "SERIALIZABLE", "REPEATABLEREAD"};

// A linear scan over the hint list; the match is made by Token::isWord, so its letter case rules
// apply.
bool isTableHint(const Token& t)
{
    for (const char* h : kTableHints)
        if (t.isWord(h))
            return true;
    return false;
}

// How deep the parser follows nesting: brackets, subqueries, CASE, NOT, signs and
// nested statements each add a level. Beyond it a statement is refused as SQL Server
// refuses one nested too deeply (191), before recursion can exhaust the stack. SQLite
// itself holds no more than about 90 brackets, so nothing that could run is refused.
constexpr int kMaxNesting = 128;
// How deep the syntax tree may be. Chains such as a + b + c or x = 1 OR x = 2 are
// parsed in loops but make trees as deep as they are long, and the translator (and
// the tree's destruction) walk trees recursively. SQLite holds expression trees up to
// 1000 deep.
constexpr int kMaxDepth = 1000;
// The most tables one FROM item may join; parseJoinedTable counts JOINs and throws when the count
// reaches this, so a chain holds at most 255 joins, that is 256 tables.
constexpr int kMaxTables = 256;
// SQL Server's limit on CASE expressions inside one another (error 125). A statement
// nested deeper than the parser follows is error 191 first, as it is in SQL Server.
constexpr int kMaxCaseNesting = 10;

// The deepest node of a batch's tree, walked without recursion; nullopt when no node
// is deeper than kMaxDepth, else the position (0-based) of the first one that is.
std::optional<int> tooDeep(const Statement& root)
{
    // One pending node of the walk: an untyped pointer, a tag that says which tree type to cast it
    // back to, and its depth, the root being 1.
    struct Item {
        const void* node;
        enum { Stmt, Sel, Part, Table, Exp } kind;
        int depth;
    };
    // The root statement starts at depth 1, so a node whose depth exceeds 1000 sits under at least
    // 1000 ancestors, counted across statements, selects, query parts, tables and expressions
    // alike.
    std::vector<Item> stack{{&root, Item::Stmt, 1}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        // Every child pushed from this node gets one more than its depth; the lambdas below skip
        // null children so optional parts of a node cost nothing.
        const int d = item.depth + 1;
        auto expr = [&](const ExprPtr& e) {
            if (e)
                stack.push_back({e.get(), Item::Exp, d});
        };
        auto select = [&](const SelectPtr& s) {
            if (s)
                stack.push_back({s.get(), Item::Sel, d});
        };
        auto statement = [&](const StatementPtr& s) {
            if (s)
                stack.push_back({s.get(), Item::Stmt, d});
        };
        auto table = [&](const TableRefPtr& t) {
            if (t)
                stack.push_back({t.get(), Item::Table, d});
        };
        // Each case first checks its own depth and returns its source position at once, so the
        // walk stops at the first too-deep node it pops; the stack is last-in first-out, so that
        // node is the one reached first in this order, not necessarily the leftmost in the text.
        switch (item.kind) {
        case Item::Exp: {
            const auto& e = *static_cast<const Expr*>(item.node);
            if (item.depth > kMaxDepth)
                return e.pos;
            for (const auto& a : e.args)
                expr(a);
            select(e.subquery);
            break;
        }
        case Item::Stmt: {
            const auto& s = *static_cast<const Statement*>(item.node);
            if (item.depth > kMaxDepth)
                return s.pos;
            // A statement's children are its select, VALUES rows, SET assignments, WHERE or IF
            // condition, column defaults, block body, IF branches and EXEC arguments; any that are
            // empty add nothing.
            select(s.select);
            for (const auto& row : s.rows)
                for (const auto& v : row)
                    expr(v);
            for (const auto& a : s.assignments)
                expr(a.value);
            expr(s.where);
            for (const auto& c : s.columnDefs)
                expr(c.defaultValue);
            for (const auto& b : s.body)
                statement(b);
            statement(s.thenBranch);
            statement(s.elseBranch);
            if (s.exec)
                for (const auto& a : s.exec->arguments)
                    expr(a.value);
            break;
        }
        case Item::Sel: {
            const auto& s = *static_cast<const Select*>(item.node);
            if (item.depth > kMaxDepth)
                return s.pos;
            // Query parts are pushed by address, because a Select holds its parts by value rather
            // than by pointer.
            for (const auto& q : s.parts)
                stack.push_back({&q, Item::Part, d});
            for (const auto& o : s.orderBy)
                expr(o.expr);
            break;
        }
        case Item::Part: {
            const auto& q = *static_cast<const QuerySpec*>(item.node);
            if (item.depth > kMaxDepth)
                return q.pos;
            expr(q.top);
            for (const auto& i : q.items)
                expr(i.expr);
            for (const auto& f : q.from)
                table(f);
            expr(q.where);
            for (const auto& g : q.groupBy)
                expr(g);
            expr(q.having);
            break;
        }
        case Item::Table: {
            const auto& t = *static_cast<const TableRef*>(item.node);
            if (item.depth > kMaxDepth)
                return t.pos;
            select(t.derived);
            table(t.left);
            table(t.right);
            expr(t.on);
            break;
        }
        }
    }
    return std::nullopt;
}

// Holds the batch text by reference, so the string passed in must outlive the parser, as it does
// in parseBatch. The token vector is filled once in the constructor and never changed, which is
// why Token references taken from peek() or next() stay valid across later calls and across the
// rewinds in appendQueryParts.
class Parser {
public:
    // Tokenizing happens here, so an error from the tokenizer leaves the constructor before any
    // statement has started and reaches parseBatch without statement text.
    explicit Parser(const QString& sql) : sql_(sql), tokens_(tokenize(sql)) {}

    // Reads statements until the End token, skipping stray semicolons. Only the first statement of
    // the batch may be a bare procedure name: first stays true while only semicolons have been
    // read, and turns false after the first statement. Each finished statement is checked for tree
    // depth and then for CASE nesting, and the error for either carries the statement's trimmed
    // text and a 1-based position.
    Batch parse()
    {
        Batch batch;
        batch.text = sql_;
        bool first = true;
        while (!peek().is(TokenKind::End)) {
            if (acceptSymbol(";"))
                continue;
            batch.statements.push_back(parseStatement(first));
            first = false;
            const Statement& parsed = *batch.statements.back();
            // The depth walk runs after the whole statement is built, because chains such as a + b
            // + c are parsed in loops that the Nesting guard does not count.
            if (const auto at = tooDeep(parsed))
                throw makeError(err::NestedTooDeeply, nestedTooDeeplyMessage(), *at + 1,
                                sql_.mid(parsed.pos, parsed.end - parsed.pos).trimmed());
            // deepCase_ is only recorded while parsing, so an error for nesting deeper than 128
            // levels, thrown at once, comes before the CASE error, which waits until the statement
            // has been read whole.
            if (deepCase_)
                throw makeError(err::CaseNesting, QStringLiteral("Case expressions may only be nested to level %1.").arg(kMaxCaseNesting),
                                *deepCase_ + 1, sql_.mid(parsed.pos, parsed.end - parsed.pos).trimmed());
        }
        // The count of ? placeholders read in the whole batch, each numbered in the order it
        // appears, from 0.
        batch.placeholders = placeholders_;
        return batch;
    }

private:
    // ---- depth --------------------------------------------------------------------
    // One level of nesting while it is parsed.
    class Nesting {
    public:
        // Raises the shared nesting count and throws once it passes 128; the destructor lowers it
        // again, so the count is the number of guards alive on the call stack at any moment.
        Nesting(Parser& parser, const Token& at) : parser_(parser)
        {
            if (++parser_.nesting_ > kMaxNesting)
                throw makeError(err::NestedTooDeeply, nestedTooDeeplyMessage(), at.pos + 1, parser_.statementText(&at));
        }
        ~Nesting() { --parser_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // One more level of a count while it lives.
    struct Level {
        // Used for caseDepth_: each CASE being parsed adds one while its Level lives, so
        // caseDepth_ is the number of CASE expressions open around the current token.
        explicit Level(int& depth) : depth_(depth) { ++depth_; }
        ~Level() { --depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        int& depth_;
    };
    // A count from zero while it lives, the count before it after.
    struct Restart {
        // Saves the count and sets it to zero, so that a subquery's CASE expressions start from
        // level one; the old count comes back when the subquery ends.
        explicit Restart(int& depth) : depth_(depth), saved_(depth) { depth_ = 0; }
        ~Restart() { depth_ = saved_; }
        Restart(const Restart&) = delete;
        Restart& operator=(const Restart&) = delete;
        int& depth_;
        int saved_;
    };

    // A chain longer than the tree may be deep is refused as it is read.
    void chainLink(int& links, const Token& at) const
    {
        // links is a local count kept by each loop over a chain, so the 1001st operator of one
        // chain throws; the position given is the operator's, 1-based.
        if (++links > kMaxDepth)
            throw makeError(err::NestedTooDeeply, nestedTooDeeplyMessage(), at.pos + 1, statementText(&at));
    }

    // ---- tokens -------------------------------------------------------------------
    const Token& peek(int k = 0) const
    {
        // Lookahead is clamped to the last token, so peeking past the end keeps returning it
        // instead of reading out of range; this relies on the vector holding at least one token.
        const size_t at = std::min(index_ + static_cast<size_t>(k), tokens_.size() - 1);
        return tokens_[at];
    }
    const Token& next()
    {
        // The cursor never moves past the last token, so calling next() at the end returns the
        // same token again and the parse loops keep seeing End.
        const Token& t = tokens_[index_];
        if (index_ + 1 < tokens_.size())
            ++index_;
        return t;
    }
    // At the start of the batch there is no earlier token, so the first one stands in;
    // statementText and error positions read this.
    const Token& previous() const { return tokens_[index_ > 0 ? index_ - 1 : 0]; }
    // acceptWord and acceptSymbol consume only on a match, which lets optional keywords be tried
    // one after another; expectWord and expectSymbol turn a miss into a syntax error at the token
    // found.
    bool acceptWord(const char* word)
    {
        if (peek().isWord(word)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptSymbol(const char* symbol)
    {
        if (peek().isSymbol(symbol)) {
            next();
            return true;
        }
        return false;
    }
    void expectWord(const char* word)
    {
        if (!acceptWord(word))
            syntaxError(peek());
    }
    void expectSymbol(const char* symbol)
    {
        if (!acceptSymbol(symbol))
            syntaxError(peek());
    }

    // The statement being parsed, up to the token at fault (or the last one read).
    QString statementText(const Token* at = nullptr) const
    {
        // The text runs from the current statement's start to the end of the last token read,
        // widened to the faulting token unless that is End; for "SELECT a FROM" the text ends
        // after FROM.
        int end = std::max(previous().end, statementStart_);
        if (at && !at->is(TokenKind::End))
            end = std::max(end, at->end);
        return sql_.mid(statementStart_, end - statementStart_).trimmed();
    }

    // At the end of the batch the error names the last real token, since End has no text. Strings
    // and quoted identifiers are shown by their decoded text, other tokens by their exact slice of
    // the source, and a reserved word gets the keyword form of the message.
    [[noreturn]] void syntaxError(const Token& token) const
    {
        const Token& shown = token.is(TokenKind::End) ? previous() : token;
        QString near = shown.kind == TokenKind::String || shown.kind == TokenKind::QuotedIdentifier
                           ? shown.text
                           : sql_.mid(shown.pos, shown.end - shown.pos);
        if (shown.reserved)
            throw makeError(err::SyntaxKeyword, QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(near),
                            shown.pos + 1, statementText(&token));
        throw makeError(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(near), shown.pos + 1,
                        statementText(&token));
    }

    // Builds the same "Incorrect syntax near" head as syntaxError, picked by whether the token is
    // reserved, and adds a sentence naming the feature the embedded server lacks.
    [[noreturn]] void unsupported(const Token& token, const QString& what) const
    {
        const QString near = sql_.mid(token.pos, token.end - token.pos);
        const QString head = token.reserved ? QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(near)
                                            : QStringLiteral("Incorrect syntax near '%1'.").arg(near);
        throw makeError(token.reserved ? err::SyntaxKeyword : err::Syntax,
                        head + QStringLiteral(" The embedded server does not support %1.").arg(what), token.pos + 1,
                        statementText(&token));
    }

    // Used wherever a @variable appears, since the embedded server declares no variables; the
    // message names the variable as the token holds it.
    [[noreturn]] void undeclared(const Token& token) const
    {
        throw makeError(err::MustDeclare, QStringLiteral("Must declare the scalar variable \"%1\".").arg(token.text),
                        token.pos + 1, statementText(&token));
    }

    // SQL Server keeps ORDER BY for the outermost query: a derived table, view or
    // subquery is a set, ordered only to choose its TOP rows.
    void refuseOrderWithoutTop(const Select& s) const
    {
        // A select without ORDER BY always passes, and so does one where any of its UNION parts
        // has TOP; the error points at the ORDER keyword, 1-based.
        if (s.orderBy.empty())
            return;
        for (const QuerySpec& q : s.parts)
            if (q.top)
                return;
        throw makeError(err::OrderInSubquery,
                        QStringLiteral("The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
                                       "and common table expressions, unless TOP, OFFSET or FOR XML is also specified."),
                        s.orderPos + 1, statementText());
    }

    // A name part: a bare identifier that is not reserved, or a quoted one.
    bool isNamePart(const Token& t) const
    {
        // Reserved bare words are not names, so keywords end name lists and aliases; quoted
        // identifiers such as [select] always count as names.
        return t.is(TokenKind::QuotedIdentifier) || (t.is(TokenKind::Identifier) && !t.reserved);
    }
    // Returns the token's text, so for a quoted identifier this is its decoded text.
    QString expectName()
    {
        if (!isNamePart(peek()))
            syntaxError(peek());
        return next().text;
    }

    // ---- statements -----------------------------------------------------------------
    StatementPtr parseStatement(bool first)
    {
        // Wraps every statement, including those inside IF and BEGIN … END, in one nesting level.
        // statementStart_ is set to the statement's first token while it is read, so errors quote
        // only that statement, and is put back after it, so the enclosing statement's text is used
        // again once a nested one ends.
        const Token& t = peek();
        const Nesting nesting(*this, t);
        const int savedStart = statementStart_;
        statementStart_ = t.pos;
        // pos and end are filled here rather than by each statement parser, so every statement
        // kind gets its span the same way; end is the end of the last token read.
        StatementPtr s = parseStatementBody(first);
        s->pos = t.pos;
        s->end = previous().end;
        statementStart_ = savedStart;
        return s;
    }

    // Dispatches on the first token. A select may start with "(" directly followed by SELECT; any
    // other "(" falls through to a syntax error.
    StatementPtr parseStatementBody(bool first)
    {
        const Token& t = peek();
        if (t.isWord("SELECT")) {
            auto s = std::make_unique<Statement>();
            s->kind = StatementKind::Select;
            s->select = parseSelect();
            return s;
        }
        if (t.isSymbol("(") && peek(1).isWord("SELECT")) {
            auto s = std::make_unique<Statement>();
            s->kind = StatementKind::Select;
            s->select = parseSelect();
            return s;
        }
        if (t.isWord("INSERT"))
            return parseInsert();
        if (t.isWord("UPDATE"))
            return parseUpdate();
        if (t.isWord("DELETE"))
            return parseDelete();
        if (t.isWord("TRUNCATE")) {
            next();
            expectWord("TABLE");
            auto s = std::make_unique<Statement>();
            s->kind = StatementKind::Truncate;
            s->target = parseObjectName();
            return s;
        }
        if (t.isWord("CREATE"))
            return parseCreate();
        if (t.isWord("DROP"))
            return parseDrop();
        if (t.isWord("IF"))
            return parseIf();
        if (t.isWord("BEGIN"))
            return parseBegin();
        if (t.isWord("COMMIT") || t.isWord("ROLLBACK")) {
            auto s = std::make_unique<Statement>();
            s->kind = t.isWord("COMMIT") ? StatementKind::Commit : StatementKind::Rollback;
            next();
            // The optional transaction name after TRAN, TRANSACTION or WORK is read and dropped; a
            // word that starts a statement is left alone, so "COMMIT TRAN SELECT 1" still reads
            // SELECT as the next statement.
            if (acceptWord("TRAN") || acceptWord("TRANSACTION") || acceptWord("WORK")) {
                if (isNamePart(peek()) && !startsStatement(peek()))
                    next();
            }
            return s;
        }
        if (t.isWord("EXEC") || t.isWord("EXECUTE")) {
            next();
            auto s = std::make_unique<Statement>();
            s->kind = StatementKind::Exec;
            s->exec = parseExecCall();
            return s;
        }
        if (t.isWord("SET"))
            return parseSet();
        // SQL Server runs a batch whose first statement is a procedure name as EXEC of that
        // procedure; later statements need EXEC, and a bare name there reaches the syntax error
        // below.
        if (first && isNamePart(t)) {
            auto s = std::make_unique<Statement>();
            s->kind = StatementKind::Exec;
            s->exec = parseExecCall();
            return s;
        }
        // Each row pairs a leading word with the feature named in the error message; several
        // cursor words share "cursors".
        static const char* const refused[][2] = {
            {"DECLARE", "DECLARE (variables)"}, {"WHILE", "WHILE"}, {"RETURN", "RETURN"}, {"GOTO", "GOTO"},
            {"PRINT", "PRINT"}, {"RAISERROR", "RAISERROR"}, {"THROW", "THROW"}, {"USE", "USE"}, {"ALTER", "ALTER"},
            {"MERGE", "MERGE"}, {"WITH", "common table expressions (WITH)"}, {"GO", "GO"},
            {"OPEN", "cursors"}, {"FETCH", "cursors"}, {"CLOSE", "cursors"}, {"DEALLOCATE", "cursors"},
            {"BREAK", "BREAK"}, {"CONTINUE", "CONTINUE"}, {"WAITFOR", "WAITFOR"}, {"GRANT", "GRANT"},
            {"REVOKE", "REVOKE"}, {"DENY", "DENY"}, {"BACKUP", "BACKUP"}, {"RESTORE", "RESTORE"}, {"DBCC", "DBCC"},
            {"KILL", "KILL"}, {"SAVE", "SAVE TRANSACTION"}, {"BULK", "BULK INSERT"}, {"ELSE", "ELSE without IF"}};
        for (const auto& r : refused)
            if (t.isWord(r[0]))
                unsupported(t, QString::fromLatin1(r[1]));
        syntaxError(t);
    }

    // Used to tell a transaction name from the next statement after BEGIN TRAN, COMMIT and
    // ROLLBACK; it lists words that begin statements, including some the parser refuses.
    bool startsStatement(const Token& t) const
    {
        static const char* const words[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "IF", "BEGIN",
                                            "COMMIT", "ROLLBACK", "EXEC", "EXECUTE", "SET", "TRUNCATE", "DECLARE",
                                            "WHILE", "RETURN", "ELSE", "END", "WITH", "PRINT", "USE"};
        for (const char* w : words)
            if (t.isWord(w))
                return true;
        return false;
    }

    // The condition is a full expression; an IF with nothing after its condition, or an ELSE with
    // nothing after it, is a syntax error that names the last token read. The branches are single
    // statements, so several statements need BEGIN … END.
    StatementPtr parseIf()
    {
        next();  // IF
        auto s = std::make_unique<Statement>();
        s->kind = StatementKind::If;
        s->where = parseExpr();
        if (peek().is(TokenKind::End))
            syntaxError(peek());
        s->thenBranch = parseStatement(false);
        if (acceptWord("ELSE")) {
            if (peek().is(TokenKind::End))
                syntaxError(peek());
            s->elseBranch = parseStatement(false);
        }
        return s;
    }

    // BEGIN TRAN takes the same optional name as COMMIT. Otherwise the BEGIN opens a block whose
    // statements are read until END, skipping semicolons; reaching the end of the batch first is a
    // syntax error.
    StatementPtr parseBegin()
    {
        const Token& begin = next();
        auto s = std::make_unique<Statement>();
        if (acceptWord("TRAN") || acceptWord("TRANSACTION")) {
            s->kind = StatementKind::BeginTransaction;
            if (isNamePart(peek()) && !startsStatement(peek()))
                next();
            return s;
        }
        if (peek().isWord("TRY") || peek().isWord("CATCH"))
            unsupported(begin, QStringLiteral("TRY/CATCH"));
        if (peek().isWord("DISTRIBUTED"))
            unsupported(begin, QStringLiteral("distributed transactions"));
        s->kind = StatementKind::Block;
        while (!peek().isWord("END")) {
            if (peek().is(TokenKind::End))
                syntaxError(peek());
            if (acceptSymbol(";"))
                continue;
            s->body.push_back(parseStatement(false));
        }
        next();  // END
        return s;
    }

    // Every accepted option is checked and then dropped: the statement keeps only its kind.
    // NOCOUNT and XACT_ABORT take ON or OFF; the ANSI-style options take only ON, OFF being
    // refused; only the READ COMMITTED and READ UNCOMMITTED isolation levels are accepted.
    StatementPtr parseSet()
    {
        const Token& set = next();
        if (peek().is(TokenKind::Variable))
            undeclared(peek());
        auto s = std::make_unique<Statement>();
        s->kind = StatementKind::SetOption;
        const Token& option = peek();
        if (acceptWord("NOCOUNT") || acceptWord("XACT_ABORT")) {
            if (!acceptWord("ON") && !acceptWord("OFF"))
                syntaxError(peek());
            return s;
        }
        if (acceptWord("ANSI_NULLS") || acceptWord("QUOTED_IDENTIFIER") || acceptWord("ANSI_WARNINGS")
            || acceptWord("ARITHABORT") || acceptWord("CONCAT_NULL_YIELDS_NULL") || acceptWord("ANSI_PADDING")) {
            if (acceptWord("ON"))
                return s;
            if (peek().isWord("OFF"))
                unsupported(option, QStringLiteral("SET %1 OFF").arg(option.text.toUpper()));
            syntaxError(peek());
        }
        if (acceptWord("TRANSACTION")) {
            expectWord("ISOLATION");
            expectWord("LEVEL");
            expectWord("READ");
            if (!acceptWord("COMMITTED") && !acceptWord("UNCOMMITTED"))
                unsupported(peek(), QStringLiteral("this isolation level"));
            return s;
        }
        // Any other bare word after SET is refused by name, for example SET DATEFORMAT; a symbol
        // or literal there is a syntax error pointing at SET.
        if (option.is(TokenKind::Identifier))
            unsupported(option, QStringLiteral("SET %1").arg(option.text.toUpper()));
        syntaxError(set);
    }

    // ---- EXEC ---------------------------------------------------------------------
    std::unique_ptr<ExecCall> parseExecCall()
    {
        // The procedure name is read as an object name of up to four parts, then arguments follow
        // only if the next token can start one. A named argument is "@name = value"; once one is
        // named, a later positional one throws, numbered by its place, so "EXEC p @a = 1, 2"
        // reports parameter number 2. DEFAULT leaves the value null, and OUTPUT or OUT sets the
        // flag.
        auto call = std::make_unique<ExecCall>();
        call->pos = peek().pos;
        if (peek().isSymbol("("))
            unsupported(peek(), QStringLiteral("EXEC of a text"));
        if (peek().is(TokenKind::Variable)) {
            if (peek(1).isSymbol("="))
                unsupported(peek(), QStringLiteral("EXEC @status = procedure"));
            undeclared(peek());
        }
        call->procedure = parseObjectName();
        if (!startsArgument(peek()))
            return call;
        bool named = false;
        do {
            ExecArgument arg;
            arg.pos = peek().pos;
            if (peek().is(TokenKind::Variable) && peek(1).isSymbol("=")) {
                arg.name = next().text;
                next();  // =
                named = true;
            } else if (named) {
                throw makeError(err::NamedThenPositional,
                                QStringLiteral("Must pass parameter number %1 and subsequent parameters as '@name = value'. "
                                               "After the form '@name = value' has been used, all subsequent parameters "
                                               "must be passed in the form '@name = value'.")
                                    .arg(call->arguments.size() + 1),
                                arg.pos + 1, statementText());
            }
            if (acceptWord("DEFAULT")) {
                arg.value = nullptr;
            } else {
                arg.value = parseExecValue();
            }
            if (acceptWord("OUTPUT") || acceptWord("OUT"))
                arg.output = true;
            call->arguments.push_back(std::move(arg));
        } while (acceptSymbol(","));
        return call;
    }

    // Decides whether anything after the procedure name belongs to the call: a constant, a
    // variable, a placeholder, a sign, a quoted identifier, NULL, DEFAULT or an unreserved word; a
    // reserved word such as SELECT ends the call so the next statement can start.
    bool startsArgument(const Token& t) const
    {
        switch (t.kind) {
        case TokenKind::String:
        case TokenKind::Integer:
        case TokenKind::Decimal:
        case TokenKind::Float:
        case TokenKind::Binary:
        case TokenKind::Variable:
        case TokenKind::Placeholder:
        case TokenKind::QuotedIdentifier: return true;
        case TokenKind::Symbol: return t.text == QLatin1String("-") || t.text == QLatin1String("+");
        case TokenKind::Identifier: return t.isWord("NULL") || t.isWord("DEFAULT") || !t.reserved;
        default: return false;
        }
    }

    // A constant, a placeholder, or a bare word (SQL Server reads it as text).
    ExprPtr parseExecValue()
    {
        // A bare or quoted word becomes a string literal holding the word's text, so "EXEC p abc"
        // passes 'abc'. A sign must be followed by a number: "-5" becomes the literal "-5", while
        // "+5" keeps the literal "5"; in both the position moves to the sign.
        const Token& t = peek();
        if (t.is(TokenKind::Variable))
            undeclared(t);
        if (t.is(TokenKind::Identifier) && !t.reserved) {
            next();
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Literal;
            e->literal = LiteralKind::String;
            e->op = t.text;
            e->pos = t.pos;
            e->end = t.end;
            return e;
        }
        if (t.is(TokenKind::QuotedIdentifier)) {
            next();
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Literal;
            e->literal = LiteralKind::String;
            e->op = t.text;
            e->pos = t.pos;
            e->end = t.end;
            return e;
        }
        if (t.isSymbol("-") || t.isSymbol("+")) {
            const Token& sign = next();
            const Token& number = peek();
            if (!number.is(TokenKind::Integer) && !number.is(TokenKind::Decimal) && !number.is(TokenKind::Float))
                syntaxError(number);
            auto e = parsePrimary();
            if (sign.text == QLatin1String("-"))
                e->op.prepend(QLatin1Char('-'));
            e->pos = sign.pos;
            return e;
        }
        if (t.is(TokenKind::String) || t.is(TokenKind::Integer) || t.is(TokenKind::Decimal) || t.is(TokenKind::Float)
            || t.is(TokenKind::Binary) || t.is(TokenKind::Placeholder) || t.isWord("NULL"))
            return parsePrimary();
        syntaxError(t);
    }

    // ---- DML ----------------------------------------------------------------------
    StatementPtr parseInsert()
    {
        // INTO is optional. A "(" right after the table is a column list unless SELECT follows, so
        // "INSERT t (SELECT …)" is read as a query. VALUES may hold several rows; each row is a
        // list of expressions, and DEFAULT inside a row is refused.
        next();  // INSERT
        acceptWord("INTO");
        auto s = std::make_unique<Statement>();
        s->kind = StatementKind::Insert;
        s->target = parseObjectName();
        skipTableHints();
        if (peek().isSymbol("(") && !peek(1).isWord("SELECT")) {
            next();
            do {
                s->columns << expectName();
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        if (acceptWord("VALUES")) {
            do {
                expectSymbol("(");
                std::vector<ExprPtr> row;
                do {
                    if (peek().isWord("DEFAULT"))
                        unsupported(peek(), QStringLiteral("DEFAULT in VALUES"));
                    row.push_back(parseExpr());
                } while (acceptSymbol(","));
                expectSymbol(")");
                s->rows.push_back(std::move(row));
            } while (acceptSymbol(","));
            return s;
        }
        if (peek().isWord("SELECT") || (peek().isSymbol("(") && peek(1).isWord("SELECT"))) {
            s->select = parseSelect();
            return s;
        }
        // INSERT … EXEC keeps the call on the statement, with its arguments parsed as for a
        // stand-alone EXEC.
        if (acceptWord("EXEC") || acceptWord("EXECUTE")) {
            s->exec = parseExecCall();
            return s;
        }
        if (peek().isWord("DEFAULT"))
            unsupported(peek(), QStringLiteral("DEFAULT VALUES"));
        if (peek().isWord("OUTPUT"))
            unsupported(peek(), QStringLiteral("OUTPUT clauses"));
        syntaxError(peek());
    }

    // Each assignment's column may be written with dots, every part kept in order, and must be
    // followed by "="; a @variable target is refused as undeclared. FROM, OUTPUT and WHERE CURRENT
    // OF are refused; the WHERE condition is optional.
    StatementPtr parseUpdate()
    {
        next();  // UPDATE
        auto s = std::make_unique<Statement>();
        s->kind = StatementKind::Update;
        if (peek().isWord("TOP"))
            unsupported(peek(), QStringLiteral("UPDATE TOP"));
        s->target = parseObjectName();
        skipTableHints();
        expectWord("SET");
        do {
            Assignment a;
            a.pos = peek().pos;
            if (peek().is(TokenKind::Variable))
                undeclared(peek());
            a.column << expectName();
            while (acceptSymbol("."))
                a.column << expectName();
            if (!peek().isSymbol("="))
                syntaxError(peek());
            next();
            a.value = parseExpr();
            s->assignments.push_back(std::move(a));
        } while (acceptSymbol(","));
        if (peek().isWord("FROM"))
            unsupported(peek(), QStringLiteral("UPDATE ... FROM"));
        if (peek().isWord("OUTPUT"))
            unsupported(peek(), QStringLiteral("OUTPUT clauses"));
        if (acceptWord("WHERE")) {
            if (peek().isWord("CURRENT"))
                unsupported(peek(), QStringLiteral("cursors"));
            s->where = parseExpr();
        }
        return s;
    }

    // FROM after DELETE is optional, so "DELETE t" and "DELETE FROM t" read alike; a second FROM
    // naming joined tables is refused, as are TOP, OUTPUT and WHERE CURRENT OF.
    StatementPtr parseDelete()
    {
        next();  // DELETE
        auto s = std::make_unique<Statement>();
        s->kind = StatementKind::Delete;
        if (peek().isWord("TOP"))
            unsupported(peek(), QStringLiteral("DELETE TOP"));
        acceptWord("FROM");
        s->target = parseObjectName();
        skipTableHints();
        if (peek().isWord("FROM"))
            unsupported(peek(), QStringLiteral("DELETE ... FROM"));
        if (peek().isWord("OUTPUT"))
            unsupported(peek(), QStringLiteral("OUTPUT clauses"));
        if (acceptWord("WHERE")) {
            if (peek().isWord("CURRENT"))
                unsupported(peek(), QStringLiteral("cursors"));
            s->where = parseExpr();
        }
        return s;
    }

    // ---- DDL ----------------------------------------------------------------------
    StatementPtr parseCreate()
    {
        // Handles CREATE TABLE, CREATE VIEW and CREATE [UNIQUE] [CLUSTERED | NONCLUSTERED] INDEX;
        // anything else is refused with the following word in the message.
        const Token& create = next();
        auto s = std::make_unique<Statement>();
        if (acceptWord("TABLE")) {
            s->kind = StatementKind::CreateTable;
            s->target = parseObjectName();
            expectSymbol("(");
            // A ")" where an element would start ends the list without reading an element.
            do {
                if (peek().isSymbol(")"))
                    break;
                parseTableElement(*s);
            } while (acceptSymbol(","));
            expectSymbol(")");
            // The filegroup after ON, a name or PRIMARY, is read and dropped.
            if (acceptWord("ON")) {
                if (!isNamePart(peek()) && !peek().isWord("PRIMARY"))
                    syntaxError(peek());
                next();
            }
            return s;
        }
        if (acceptWord("VIEW")) {
            s->kind = StatementKind::CreateView;
            s->target = parseObjectName();
            if (peek().isSymbol("("))
                unsupported(peek(), QStringLiteral("a column list on a view"));
            if (peek().isWord("WITH"))
                unsupported(peek(), QStringLiteral("view options"));
            expectWord("AS");
            s->select = parseSelect();
            // A view's select is checked for ORDER BY without TOP, as in SQL Server; the view text
            // itself is the statement's span.
            refuseOrderWithoutTop(*s->select);
            return s;
        }
        if (peek().isWord("UNIQUE") || peek().isWord("CLUSTERED") || peek().isWord("NONCLUSTERED")
            || peek().isWord("INDEX")) {
            // columns and descending grow together, one entry each per index column, so
            // descending[i] belongs to columns[i]; CLUSTERED or NONCLUSTERED is read and dropped.
            s->kind = StatementKind::CreateIndex;
            s->unique = acceptWord("UNIQUE");
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            expectWord("INDEX");
            s->indexName = expectName();
            expectWord("ON");
            s->target = parseObjectName();
            expectSymbol("(");
            do {
                s->columns << expectName();
                bool desc = false;
                if (acceptWord("DESC"))
                    desc = true;
                else
                    acceptWord("ASC");
                s->descending.push_back(desc);
            } while (acceptSymbol(","));
            expectSymbol(")");
            if (peek().isWord("INCLUDE") || peek().isWord("WHERE") || peek().isWord("WITH"))
                unsupported(peek(), QStringLiteral("index options"));
            return s;
        }
        unsupported(create, QStringLiteral("CREATE %1").arg(peek().text.toUpper()));
    }

    // Reads one element of a CREATE TABLE list: a table-level PRIMARY KEY or UNIQUE with its
    // column list, or a column definition. Constraint names are read and dropped. A second PRIMARY
    // KEY on the table is a syntax error at PRIMARY; unique keys may repeat.
    void parseTableElement(Statement& s)
    {
        if (acceptWord("CONSTRAINT"))
            expectName();
        const Token& t = peek();
        if (t.isWord("PRIMARY") || t.isWord("UNIQUE")) {
            const bool primary = t.isWord("PRIMARY");
            next();
            if (primary)
                expectWord("KEY");
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            expectSymbol("(");
            QStringList cols;
            do {
                cols << expectName();
                // ASC or DESC on a key column is read and dropped; only index definitions keep the
                // order.
                if (!acceptWord("ASC"))
                    acceptWord("DESC");
            } while (acceptSymbol(","));
            expectSymbol(")");
            if (primary) {
                if (!s.primaryKeys.empty())
                    syntaxError(t);
                s.primaryKeys.push_back(cols);
            } else {
                s.uniqueKeys.push_back(cols);
            }
            return;
        }
        if (t.isWord("FOREIGN") || t.isWord("CHECK"))
            unsupported(t, t.isWord("CHECK") ? QStringLiteral("CHECK constraints") : QStringLiteral("FOREIGN KEY constraints"));

        // After the name and type, column options may come in any order and any number of times
        // until a word that is none of them; NULL is read and ignored, NOT NULL sets notNull.
        ColumnDef col;
        col.pos = peek().pos;
        col.name = expectName();
        if (peek().isWord("AS"))
            unsupported(peek(), QStringLiteral("computed columns"));
        // forCast is false, so a text type written without a length, such as char, gets length 1
        // here rather than the 30 of CAST.
        col.type = parseTypeSpec(false);
        for (;;) {
            if (acceptWord("CONSTRAINT")) {
                expectName();
                continue;
            }
            const Token& c = peek();
            if (acceptWord("NULL"))
                continue;
            if (c.isWord("NOT")) {
                next();
                expectWord("NULL");
                col.notNull = true;
                continue;
            }
            if (c.isWord("PRIMARY")) {
                next();
                expectWord("KEY");
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                col.primaryKey = true;
                continue;
            }
            if (c.isWord("UNIQUE")) {
                next();
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                col.unique = true;
                continue;
            }
            if (c.isWord("IDENTITY")) {
                next();
                col.identity = true;
                if (acceptSymbol("(")) {
                    // Seed and increment are signed integers: "IDENTITY(100, -1)" gives seed 100
                    // and increment -1; an increment of 0 is a syntax error at the closing
                    // bracket.
                    col.seed = parseSignedInteger();
                    expectSymbol(",");
                    col.increment = parseSignedInteger();
                    expectSymbol(")");
                    if (col.increment == 0)
                        syntaxError(previous());
                }
                continue;
            }
            if (c.isWord("DEFAULT")) {
                next();
                // A default is one unary term, not a full expression: "DEFAULT 0", "DEFAULT -1",
                // "DEFAULT GETDATE()" and "DEFAULT (1 + 2)" parse, while in "DEFAULT 1 + 2" the
                // "+" is left for the option loop, which stops there.
                col.defaultValue = parseUnary();
                continue;
            }
            if (c.isWord("COLLATE")) {
                next();
                expectName();
                continue;
            }
            if (c.isWord("CHECK") || c.isWord("REFERENCES") || c.isWord("FOREIGN"))
                unsupported(c, QStringLiteral("%1 constraints").arg(c.text.toUpper()));
            if (c.isWord("ROWGUIDCOL") || c.isWord("SPARSE"))
                unsupported(c, c.text.toUpper());
            break;
        }
        s.columnDefs.push_back(std::move(col));
    }

    // An optional sign then an integer token, converted with toLongLong; "-5" gives -5 and "+5"
    // gives 5.
    qint64 parseSignedInteger()
    {
        bool negative = false;
        if (acceptSymbol("-"))
            negative = true;
        else
            acceptSymbol("+");
        if (!peek().is(TokenKind::Integer))
            syntaxError(peek());
        const qint64 v = next().text.toLongLong();
        return negative ? -v : v;
    }

    // Handles DROP TABLE, DROP VIEW and DROP INDEX, each with optional IF EXISTS; TABLE and VIEW
    // take a comma-separated list of names. Other objects are refused.
    StatementPtr parseDrop()
    {
        const Token& drop = next();
        auto s = std::make_unique<Statement>();
        if (acceptWord("TABLE") || peek().isWord("VIEW")) {
            // When VIEW was not consumed by the test above it is consumed here; either way it
            // decides between DropView and DropTable.
            const bool view = previous().isWord("VIEW") || acceptWord("VIEW");
            s->kind = view ? StatementKind::DropView : StatementKind::DropTable;
            if (peek().isWord("IF") && peek(1).isWord("EXISTS")) {
                next();
                next();
                s->ifExists = true;
            }
            do {
                s->names.push_back(parseObjectName());
            } while (acceptSymbol(","));
            return s;
        }
        if (acceptWord("INDEX")) {
            s->kind = StatementKind::DropIndex;
            if (peek().isWord("IF") && peek(1).isWord("EXISTS")) {
                next();
                next();
                s->ifExists = true;
            }
            ObjectName first = parseObjectName();
            // "DROP INDEX ix ON t" names the index and the table separately.
            if (acceptWord("ON")) {
                s->indexName = first.object;
                s->target = parseObjectName();
            } else {
                // table.index
                s->indexName = first.object;
                // In "t.ix" the last part is the index and the part before it the table; the
                // written text loses its last part, so "t.ix" becomes "t". A single name with no
                // table is a syntax error.
                s->target.object = first.schema;
                s->target.database = first.database;
                s->target.written = first.written.section(QLatin1Char('.'), 0, -2);
                if (s->target.object.isEmpty())
                    syntaxError(previous());
            }
            return s;
        }
        unsupported(drop, QStringLiteral("DROP %1").arg(peek().text.toUpper()));
    }

    // Only "WITH (" starts a hint list, so a WITH not followed by "(" is left for the caller.
    void skipTableHints()
    {
        if (peek().isWord("WITH") && peek(1).isSymbol("(")) {
            next();
            next();
            parseHintList();
        }
    }

    // INDEX hints are skipped as a whole: "INDEX(ix1, ix2)" by counting brackets until they
    // balance or the batch ends, and "INDEX = ix" by skipping the one token after "=". Every other
    // hint must be a word in the hint list, and the list must end in ")".
    void parseHintList()
    {
        do {
            const Token& h = peek();
            if (h.isWord("INDEX")) {
                next();
                if (acceptSymbol("(")) {
                    int depth = 1;
                    while (depth > 0 && !peek().is(TokenKind::End)) {
                        if (peek().isSymbol("("))
                            ++depth;
                        else if (peek().isSymbol(")"))
                            --depth;
                        next();
                    }
                } else {
                    expectSymbol("=");
                    next();
                }
                continue;
            }
            if (!isTableHint(h))
                syntaxError(h);
            next();
        } while (acceptSymbol(","));
        expectSymbol(")");
    }

    // ---- names --------------------------------------------------------------------
    ObjectName parseObjectName()
    {
        // Reads up to four dot-separated parts and assigns them from the right: "srv.db.dbo.t"
        // gives server srv, database db, schema dbo and object t. Two dots in a row leave an empty
        // part, so "db..t" has database db and an empty schema. written keeps the exact source
        // text of the whole name.
        ObjectName name;
        name.pos = peek().pos;
        QStringList parts;
        if (peek().is(TokenKind::Variable))
            undeclared(peek());
        parts << expectName();
        while (peek().isSymbol(".")) {
            next();
            if (peek().isSymbol(".")) {
                parts << QString();  // db..object
                continue;
            }
            parts << expectName();
        }
        if (parts.size() > 4 || parts.back().isEmpty())
            syntaxError(previous());
        name.end = previous().end;
        name.written = sql_.mid(name.pos, name.end - name.pos);
        name.object = parts.takeLast();
        if (!parts.isEmpty())
            name.schema = parts.takeLast();
        if (!parts.isEmpty())
            name.database = parts.takeLast();
        if (!parts.isEmpty())
            name.server = parts.takeLast();
        return name;
    }

    // ---- types --------------------------------------------------------------------
    SqlType parseTypeSpec(bool forCast)
    {
        // The type name is any identifier, reserved or quoted; "double precision" is read as
        // float. "(MAX)" is stored as length -1. typeFromName decides whether the name is known,
        // and a decimal whose precision is outside 1 to 38 or whose scale exceeds its precision is
        // refused.
        const Token& t = peek();
        if (!t.is(TokenKind::Identifier) && !t.is(TokenKind::QuotedIdentifier))
            syntaxError(t);
        next();
        QString name = t.text;
        if (name.compare(QLatin1String("double"), Qt::CaseInsensitive) == 0 && acceptWord("PRECISION"))
            name = QStringLiteral("float");
        int n1 = 0;
        int n2 = 0;
        bool hasN1 = false;
        bool hasN2 = false;
        if (acceptSymbol("(")) {
            if (acceptWord("MAX")) {
                n1 = -1;
                hasN1 = true;
            } else {
                if (!peek().is(TokenKind::Integer))
                    syntaxError(peek());
                n1 = next().text.toInt();
                hasN1 = true;
                if (acceptSymbol(",")) {
                    if (!peek().is(TokenKind::Integer))
                        syntaxError(peek());
                    n2 = next().text.toInt();
                    hasN2 = true;
                }
            }
            expectSymbol(")");
        }
        const auto type = typeFromName(name, n1, n2, hasN1, hasN2, forCast);
        if (!type)
            throw makeError(243, QStringLiteral("Type %1 is not a defined system type.").arg(name), t.pos + 1,
                            statementText());
        if (type->kind == Kind::Decimal && (type->precision < 1 || type->precision > 38 || type->scale > type->precision))
            throw makeError(err::Syntax, QStringLiteral("The size (%1) given to the type 'decimal' exceeds the maximum allowed (38).").arg(type->precision),
                            t.pos + 1, statementText());
        return *type;
    }

    // ---- SELECT ---------------------------------------------------------------------
    SelectPtr parseSelect()
    {
        // Every select, including subqueries and derived tables, is one nesting level and restarts
        // the CASE count. Parts are read by appendQueryParts, joined by UNION or UNION ALL;
        // unionAll gets one flag per UNION, true for ALL. ORDER BY belongs to the whole select and
        // its keyword's position is kept for refuseOrderWithoutTop.
        const Nesting nesting(*this, peek());
        // A subquery's CASE expressions count from level one again.
        const Restart caseLevels(caseDepth_);
        auto select = std::make_unique<Select>();
        select->pos = peek().pos;
        appendQueryParts(*select);
        for (;;) {
            // A part written once per grouping set is a UNION ALL of its own.
            if (peek().isWord("UNION") && groupingExpanded_)
                unsupported(peek(), QStringLiteral("GROUPING SETS, ROLLUP or CUBE in a UNION"));
            // The check above refuses a UNION after a part that was expanded into several sets,
            // and this one a part after UNION that was expanded; a part with a single grouping set
            // is one part and may take part in a UNION.
            if (acceptWord("UNION")) {
                select->unionAll.push_back(acceptWord("ALL"));
                const Token& at = peek();
                appendQueryParts(*select);
                if (groupingExpanded_)
                    unsupported(at, QStringLiteral("GROUPING SETS, ROLLUP or CUBE in a UNION"));
                continue;
            }
            if (peek().isWord("EXCEPT") || peek().isWord("INTERSECT"))
                unsupported(peek(), peek().text.toUpper());
            break;
        }
        if (peek().isWord("ORDER")) {
            select->orderPos = next().pos;
            expectWord("BY");
            do {
                OrderItem item;
                item.expr = parseExpr();
                if (acceptWord("DESC"))
                    item.descending = true;
                else
                    acceptWord("ASC");
                select->orderBy.push_back(std::move(item));
            } while (acceptSymbol(","));
            if (peek().isWord("OFFSET"))
                unsupported(peek(), QStringLiteral("OFFSET/FETCH"));
        }
        if (peek().isWord("FOR"))
            unsupported(peek(), QStringLiteral("FOR XML/BROWSE"));
        if (peek().isWord("OPTION"))
            unsupported(peek(), QStringLiteral("query hints (OPTION)"));
        if (peek().isWord("COMPUTE"))
            unsupported(peek(), QStringLiteral("COMPUTE"));
        select->end = previous().end;
        return select;
    }

    // ---- GROUP BY with grouping sets -----------------------------------------------
    // GROUP BY e, ROLLUP (…), CUBE (…), GROUPING SETS ((…), (), e, …), and the old
    // WITH ROLLUP / WITH CUBE after a plain list. The grouping expressions go to
    // q.groupBy once each; the sets (the cross product of the elements) to
    // q.groupingSets, left empty for a plain list.
    void parseGroupBy(QuerySpec& q)
    {
        // keys and q.groupBy grow together, so column() returns the index of an expression in
        // q.groupBy; an expression whose key is already there returns the earlier index, so "GROUP
        // BY a, A" keeps a single column.
        std::vector<QString> keys;
        auto column = [&](ExprPtr e) {
            const QString key = groupingKey(*e);
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == key)
                    return int(i);
            keys.push_back(key);
            q.groupBy.push_back(std::move(e));
            return int(keys.size()) - 1;
        };
        // Reads a bracketed list of grouping expressions as their indices; "()" gives the empty
        // list, the grand total set.
        auto list = [&]() {
            std::vector<int> out;
            expectSymbol("(");
            if (!peek().isSymbol(")")) {
                do {
                    out.push_back(column(parseExpr()));
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
            return out;
        };
        // ROLLUP of [a, b] gives the sets {a, b}, {a} and {}: the prefixes from longest to empty.
        auto rollup = [](const std::vector<int>& cols) {
            std::vector<std::vector<int>> sets;
            for (size_t n = cols.size() + 1; n-- > 0;)
                sets.emplace_back(cols.begin(), cols.begin() + long(n));
            return sets;
        };
        // CUBE of [a, b] counts the mask down from 3 to 0, the highest bit standing for the first
        // column: mask 3 gives {a, b}, 2 gives {a}, 1 gives {b}, 0 gives {}. More than 6 columns,
        // that is more than 64 sets, is refused.
        auto cube = [&](const std::vector<int>& cols, const Token& at) {
            if (cols.size() > 6)
                unsupported(at, QStringLiteral("CUBE of more than 6 columns"));
            std::vector<std::vector<int>> sets;
            for (unsigned mask = (1u << cols.size()); mask-- > 0;) {
                std::vector<int> set;
                for (size_t i = 0; i < cols.size(); ++i)
                    if (mask & (1u << (cols.size() - 1 - i)))
                        set.push_back(cols[i]);
                sets.push_back(std::move(set));
            }
            return sets;
        };
        // The running product starts as one empty set, so the first element's sets are taken as
        // they are.
        std::vector<std::vector<int>> sets{{}};
        bool grouping = false;
        // Each set so far is combined with each set of the element, adding columns not already
        // present: "GROUP BY a, ROLLUP(b)" goes from {{a}} to {{a, b}, {a}}. A product of more
        // than 64 sets is refused at the element's first token.
        auto cross = [&](const std::vector<std::vector<int>>& element, const Token& at) {
            std::vector<std::vector<int>> out;
            for (const auto& a : sets) {
                for (const auto& b : element) {
                    std::vector<int> set = a;
                    for (int c : b)
                        if (std::find(set.begin(), set.end(), c) == set.end())
                            set.push_back(c);
                    out.push_back(std::move(set));
                }
            }
            if (out.size() > kMaxGroupingSets)
                unsupported(at, QStringLiteral("more than %1 grouping sets").arg(kMaxGroupingSets));
            sets = std::move(out);
        };
        do {
            const Token& at = peek();
            if (at.isWord("ROLLUP") && peek(1).isSymbol("(")) {
                next();
                grouping = true;
                cross(rollup(list()), at);
            } else if (at.isWord("CUBE") && peek(1).isSymbol("(")) {
                next();
                grouping = true;
                cross(cube(list(), at), at);
            } else if (at.isWord("GROUPING") && peek(1).isWord("SETS")) {
                next();
                next();
                grouping = true;
                std::vector<std::vector<int>> element;
                expectSymbol("(");
                do {
                    const Token& inner = peek();
                    if (inner.isWord("ROLLUP") && peek(1).isSymbol("(")) {
                        next();
                        for (auto& set : rollup(list()))
                            element.push_back(std::move(set));
                    } else if (inner.isWord("CUBE") && peek(1).isSymbol("(")) {
                        next();
                        for (auto& set : cube(list(), inner))
                            element.push_back(std::move(set));
                    } else if (inner.isSymbol("(")) {
                        element.push_back(list());
                    } else {
                        element.push_back({column(parseExpr())});
                    }
                } while (acceptSymbol(","));
                expectSymbol(")");
                cross(element, at);
            } else {
                cross({{column(parseExpr())}}, at);
            }
        } while (acceptSymbol(","));
        // WITH ROLLUP or WITH CUBE applies to every grouping column in order; after ROLLUP, CUBE
        // or GROUPING SETS it is a syntax error at the ROLLUP or CUBE word.
        if (peek().isWord("WITH") && (peek(1).isWord("ROLLUP") || peek(1).isWord("CUBE"))) {
            next();
            const Token& how = next();
            if (grouping)
                syntaxError(how);
            std::vector<int> all(q.groupBy.size());
            std::iota(all.begin(), all.end(), 0);
            sets = how.isWord("ROLLUP") ? rollup(all) : cube(all, how);
            grouping = true;
        }
        // A plain list leaves groupingSets empty, which appendQueryParts reads as one part grouped
        // by all its expressions.
        if (grouping)
            q.groupingSets = std::move(sets);
    }

    // The text of a grouping expression, for matching its uses in the select list:
    // blanks, brackets and letter case do not count.
    QString groupingKey(const Expr& e) const
    {
        // Built from the expression's source span, so "[Name]" and "name" give the same key
        // "name"; the expression's pos and end must be set for the key to mean anything.
        QString key;
        for (QChar c : sql_.mid(e.pos, e.end - e.pos))
            if (!c.isSpace() && c != u'[' && c != u']')
                key += c.toLower();
        return key;
    }

    // Parses one part of a SELECT (or its parenthesised form) and appends it; a part
    // with grouping sets is parsed again for every set and appended once per set.
    void appendQueryParts(Select& select)
    {
        // groupingExpanded_ is cleared first, so it only ever describes the part appended last.
        // The cursor and placeholder count are saved before the part is read, so it can be read
        // again from the same tokens.
        groupingExpanded_ = false;
        const size_t start = index_;
        const int firstPlaceholder = placeholders_;
        QuerySpec q = parseQuerySpecOrParenthesised();
        if (q.groupingSets.empty()) {
            applyGroupingSet(q, nullptr);
            select.parts.push_back(std::move(q));
            return;
        }
        const size_t end = index_;
        const int endPlaceholders = placeholders_;
        // The sets are copied before q is moved into the first part, since the move takes
        // groupingSets with it.
        const std::vector<std::vector<int>> sets = q.groupingSets;
        // For "SELECT a, b, SUM(c) FROM t GROUP BY ROLLUP(a, b)" this appends three parts, for the
        // sets {a, b}, {a} and {}, joined by UNION ALL. The first part is the tree already read;
        // each later one is a fresh parse of the same tokens, which applyGroupingSet then rewrites
        // for its own set.
        for (size_t k = 0; k < sets.size(); ++k) {
            QuerySpec part;
            if (k == 0) {
                part = std::move(q);
            } else {
                // Every part reads the same bound values: its placeholders keep their numbers.
                index_ = start;
                placeholders_ = firstPlaceholder;
                part = parseQuerySpecOrParenthesised();
            }
            applyGroupingSet(part, &sets[k]);
            if (k > 0)
                select.unionAll.push_back(true);
            select.parts.push_back(std::move(part));
        }
        // The cursor and placeholder count move to where the first reading ended, so parsing goes
        // on after the part and later placeholders continue the numbering.
        index_ = end;
        placeholders_ = endPlaceholders;
        groupingExpanded_ = sets.size() > 1;
    }

    // One grouping set of a part: the GROUP BY keeps the set's expressions, the others
    // read as NULL outside aggregates, and GROUPING (…) / GROUPING_ID (…) become their
    // numbers. A plain GROUP BY is the set of all its expressions.
    void applyGroupingSet(QuerySpec& q, const std::vector<int>* set)
    {
        // in[i] says whether the i-th GROUP BY expression belongs to this set; with no set given
        // all of them do. For set {a} of ROLLUP(a, b), in is [true, false]: b in the select list
        // becomes NULL, GROUPING(b) becomes 1, and the GROUP BY keeps only a.
        std::vector<QString> keys;
        for (const ExprPtr& g : q.groupBy)
            keys.push_back(groupingKey(*g));
        std::vector<bool> in(keys.size(), set == nullptr);
        if (set)
            for (int i : *set)
                in[size_t(i)] = true;
        if (q.groupBy.empty())
            return;  // GROUPING outside a GROUP BY stays a call the translator refuses
        // Only the select list and HAVING are rewritten; WHERE runs before grouping and is left as
        // it is.
        for (SelectItem& item : q.items)
            rewriteGrouping(item.expr, keys, in);
        rewriteGrouping(q.having, keys, in);
        std::vector<ExprPtr> kept;
        for (size_t i = 0; i < q.groupBy.size(); ++i)
            if (in[i])
                kept.push_back(std::move(q.groupBy[i]));
        q.groupBy = std::move(kept);
        q.groupingSets.clear();
    }

    // Walks with a stack of its own: the tree may be deeper here than the depth check
    // after the statement allows.
    void rewriteGrouping(ExprPtr& root, const std::vector<QString>& keys, const std::vector<bool>& in)
    {
        // Each pending entry points at the owning pointer, so a match can be replaced in place. A
        // match is tried on a whole node before its arguments, so with GROUP BY a + 1 the
        // expression a + 1 is replaced as a unit.
        std::vector<ExprPtr*> pending{&root};
        while (!pending.empty()) {
            ExprPtr& e = *pending.back();
            pending.pop_back();
            if (!e)
                continue;
            if (e->kind == ExprKind::Function && e->parts.size() == 1) {
                const QString name = e->parts.front().toUpper();
                if (name == u"GROUPING" || name == u"GROUPING_ID") {
                    if (e->args.empty() || (name == u"GROUPING" && e->args.size() != 1) || e->star || e->distinct)
                        throw makeError(err::WrongArgumentCount,
                                        QStringLiteral("The %1 function requires %2 argument(s).")
                                            .arg(name.toLower(), name == u"GROUPING" ? QStringLiteral("1") : QStringLiteral("1 or more")),
                                        e->pos + 1, statementText());
                    // Each argument adds one bit, the first argument the highest, set when its
                    // expression is not in the set. For GROUPING_ID(a, b) with set {a}: 0 for a,
                    // then 0 * 2 + 1 = 1 for b, so the call becomes the literal 1.
                    qint64 bits = 0;
                    for (const ExprPtr& arg : e->args) {
                        const auto it = std::find(keys.begin(), keys.end(), groupingKey(*arg));
                        if (it == keys.end())
                            throw makeError(err::Syntax,
                                            QStringLiteral("Argument 1 of the %1 function does not match any of the "
                                                           "expressions in the GROUP BY clause.").arg(name),
                                            arg->pos + 1, statementText());
                        bits = bits * 2 + (in[size_t(it - keys.begin())] ? 0 : 1);
                    }
                    auto number = make(ExprKind::Literal, e->pos);
                    number->literal = LiteralKind::Integer;
                    number->op = QString::number(bits);
                    number->end = e->end;
                    e = std::move(number);
                    continue;
                }
                if (name == u"SUM" || name == u"COUNT" || name == u"AVG" || name == u"MIN" || name == u"MAX")
                    continue;  // an aggregate reads the rows, not the group's key
            }
            // A subquery reads its own rows, so expressions inside it are not matched against this
            // part's grouping.
            if (e->kind == ExprKind::Subquery || e->kind == ExprKind::Exists)
                continue;
            if (e->kind == ExprKind::Column || e->kind == ExprKind::Function || e->kind == ExprKind::Binary
                || e->kind == ExprKind::Cast || e->kind == ExprKind::Case || e->kind == ExprKind::Unary) {
                const auto it = std::find(keys.begin(), keys.end(), groupingKey(*e));
                if (it != keys.end() && !in[size_t(it - keys.begin())]) {
                    // NULL of the expression's own type, so that the parts' column types
                    // agree: MIN(CASE WHEN 1 = 0 THEN e END), an aggregate the part may hold.
                    const int pos = e->pos, end = e->end;
                    auto number = [&](const char* digits) {
                        auto n = make(ExprKind::Literal, pos);
                        n->literal = LiteralKind::Integer;
                        n->op = QString::fromLatin1(digits);
                        n->end = end;
                        return n;
                    };
                    // The CASE args follow parseCase's layout for a searched CASE with no ELSE:
                    // one condition then one result, so the CASE yields NULL. The MIN built around
                    // it is not walked again, because the loop moves on without pushing its
                    // arguments.
                    auto never = make(ExprKind::Compare, pos);
                    never->op = QStringLiteral("=");
                    never->args.push_back(number("1"));
                    never->args.push_back(number("0"));
                    never->end = end;
                    auto choice = make(ExprKind::Case, pos);
                    choice->args.push_back(std::move(never));
                    choice->args.push_back(std::move(e));
                    choice->end = end;
                    auto least = make(ExprKind::Function, pos);
                    least->parts << QStringLiteral("MIN");
                    least->args.push_back(std::move(choice));
                    least->end = end;
                    e = std::move(least);
                    continue;
                }
            }
            for (ExprPtr& arg : e->args)
                pending.push_back(&arg);
        }
    }

    // A parenthesised part of a UNION may hold only one part and no ORDER BY; a part whose GROUP
    // BY was expanded into several sets counts as several parts here and is refused.
    QuerySpec parseQuerySpecOrParenthesised()
    {
        if (peek().isSymbol("(") && peek(1).isWord("SELECT")) {
            const Token& open = next();
            SelectPtr inner = parseSelect();
            expectSymbol(")");
            if (inner->parts.size() != 1 || !inner->orderBy.empty())
                unsupported(open, QStringLiteral("nested UNION or ORDER BY in parentheses"));
            return std::move(inner->parts.front());
        }
        return parseQuerySpec();
    }

    // Reads one SELECT … FROM … WHERE … GROUP BY … HAVING part in that order. TOP takes a
    // bracketed expression, or else an integer or placeholder written bare; PERCENT and WITH TIES
    // are refused. FROM takes comma-separated joined tables; GROUP BY ALL and SELECT … INTO are
    // refused.
    QuerySpec parseQuerySpec()
    {
        QuerySpec q;
        q.pos = peek().pos;
        expectWord("SELECT");
        if (acceptWord("DISTINCT"))
            q.distinct = true;
        else
            acceptWord("ALL");
        if (peek().isWord("TOP")) {
            next();
            if (acceptSymbol("(")) {
                q.top = parseExpr();
                expectSymbol(")");
            } else {
                const Token& n = peek();
                if (!n.is(TokenKind::Integer) && !n.is(TokenKind::Placeholder))
                    syntaxError(n);
                q.top = parsePrimary();
            }
            if (peek().isWord("PERCENT"))
                unsupported(peek(), QStringLiteral("TOP ... PERCENT"));
            if (peek().isWord("WITH") && peek(1).isWord("TIES"))
                unsupported(peek(), QStringLiteral("TOP ... WITH TIES"));
        }
        do {
            q.items.push_back(parseSelectItem());
        } while (acceptSymbol(","));
        if (peek().isWord("INTO"))
            unsupported(peek(), QStringLiteral("SELECT ... INTO"));
        if (acceptWord("FROM")) {
            do {
                q.from.push_back(parseJoinedTable());
            } while (acceptSymbol(","));
        }
        if (acceptWord("WHERE"))
            q.where = parseExpr();
        if (acceptWord("GROUP")) {
            expectWord("BY");
            if (peek().isWord("ALL"))
                unsupported(peek(), QStringLiteral("GROUP BY ALL"));
            parseGroupBy(q);
        }
        if (acceptWord("HAVING"))
            q.having = parseExpr();
        return q;
    }

    // An alias may be written as a text ('name'); like every name, it holds no NUL.
    QString aliasText(const Token& t) const
    {
        // The message shows the alias only up to its first NUL, so "'ab' followed by NUL then
        // 'cd'" in one string is reported near 'ab'.
        if (t.text.contains(QChar(0)))
            throw makeError(err::Syntax, QStringLiteral("Incorrect syntax near '%1'.").arg(t.text.section(QChar(0), 0, 0)), t.pos + 1,
                            statementText(&t));
        return t.text;
    }

    // A select item is "*", a qualified star such as "t.*" or "dbo.t.*", "alias = expression", or
    // an expression with an optional alias, written with or without AS and possibly as a string.
    SelectItem parseSelectItem()
    {
        SelectItem item;
        item.pos = peek().pos;
        // *
        if (peek().isSymbol("*")) {
            const Token& star = next();
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Star;
            e->pos = star.pos;
            e->end = star.end;
            item.expr = std::move(e);
            item.end = star.end;
            return item;
        }
        // qualifier.*
        {
            // k steps over name-dot pairs without consuming: for "dbo.t.*" it stops at 4, on the
            // star, and only then are the tokens read.
            size_t k = 0;
            while (isNamePart(peek(static_cast<int>(k))) && peek(static_cast<int>(k) + 1).isSymbol("."))
                k += 2;
            if (k > 0 && peek(static_cast<int>(k)).isSymbol("*")) {
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::Star;
                e->pos = peek().pos;
                for (size_t j = 0; j < k; j += 2) {
                    e->parts << next().text;
                    next();  // .
                }
                e->end = next().end;  // *
                item.expr = std::move(e);
                item.end = item.expr->end;
                return item;
            }
        }
        // alias = expression
        if (isNamePart(peek()) || peek().is(TokenKind::String)) {
            // Only a name can stand before "=" as an alias; "'x' = 1" is parsed below as a
            // comparison of the string with 1.
            if (peek(1).isSymbol("=") && !peek().is(TokenKind::String)) {
                item.alias = aliasText(next());
                item.hasAlias = true;
                next();  // =
                item.expr = parseExpr();
                item.end = previous().end;
                return item;
            }
        }
        item.expr = parseExpr();
        if (acceptWord("AS")) {
            const Token& a = peek();
            if (a.is(TokenKind::String) || isNamePart(a)) {
                item.alias = aliasText(next());
                item.hasAlias = true;
            } else {
                syntaxError(a);
            }
        } else if (isNamePart(peek()) || peek().is(TokenKind::String)) {
            item.alias = aliasText(next());
            item.hasAlias = true;
        }
        item.end = previous().end;
        return item;
    }

    // Joins are built left-deep: "a JOIN b ON p LEFT JOIN c ON q" becomes a left join of (a inner
    // join b) with c. CROSS JOIN takes no ON, every other join requires one. The whole chain is
    // one nesting level.
    TableRefPtr parseJoinedTable()
    {
        const Nesting nesting(*this, peek());
        TableRefPtr left = parseTablePrimary();
        int links = 0;
        for (;;) {
            const Token& t = peek();
            TableRef::Join join = TableRef::Join::Inner;
            if (t.isWord("JOIN")) {
                next();
            } else if (t.isWord("INNER")) {
                next();
                expectWord("JOIN");
            } else if (t.isWord("LEFT") || t.isWord("RIGHT")) {
                join = t.isWord("LEFT") ? TableRef::Join::Left : TableRef::Join::Right;
                next();
                acceptWord("OUTER");
                expectWord("JOIN");
            } else if (t.isWord("FULL")) {
                unsupported(t, QStringLiteral("FULL OUTER JOIN"));
            } else if (t.isWord("CROSS")) {
                if (peek(1).isWord("APPLY"))
                    unsupported(t, QStringLiteral("CROSS APPLY"));
                next();
                expectWord("JOIN");
                join = TableRef::Join::Cross;
            } else if (t.isWord("OUTER") && peek(1).isWord("APPLY")) {
                unsupported(t, QStringLiteral("OUTER APPLY"));
            } else {
                break;
            }
            // SQL Server reads at most 256 tables in a query; SQLite joins at most 64.
            if (++links >= kMaxTables)
                throw makeError(106, QStringLiteral("Too many table names in the query. The maximum allowable is %1.").arg(kMaxTables),
                                t.pos + 1, statementText(&t));
            // Join hints such as LOOP or HASH sit between the join words and the table, so they
            // are checked before the right table is read.
            if (peek().isWord("LOOP") || peek().isWord("HASH") || peek().isWord("MERGE") || peek().isWord("REMOTE"))
                unsupported(peek(), QStringLiteral("join hints"));
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Kind::Join;
            j->join = join;
            j->pos = t.pos;
            j->left = std::move(left);
            j->right = parseTablePrimary();
            if (join != TableRef::Join::Cross) {
                expectWord("ON");
                j->on = parseExpr();
            }
            left = std::move(j);
        }
        return left;
    }

    // Reads one table: a derived table "(SELECT …) alias", a bracketed joined table, or a named
    // table with optional hints and alias. A bracketed join adds no node of its own; its inner
    // tree is returned as it is.
    TableRefPtr parseTablePrimary()
    {
        auto ref = std::make_unique<TableRef>();
        ref->pos = peek().pos;
        if (peek().isSymbol("(")) {
            if (peek(1).isWord("SELECT")) {
                next();
                ref->kind = TableRef::Kind::Derived;
                ref->derived = parseSelect();
                refuseOrderWithoutTop(*ref->derived);
                expectSymbol(")");
                if (peek().isWord("PIVOT") || peek().isWord("UNPIVOT"))
                    unsupported(peek(), peek().text.toUpper());
                acceptWord("AS");
                // A derived table must have an alias, written with or without AS; its absence is
                // reported at the closing bracket.
                if (!isNamePart(peek()))
                    throw makeError(err::Syntax, QStringLiteral("Incorrect syntax near ')'. A derived table needs an alias."),
                                    previous().pos + 1, statementText());
                ref->alias = next().text;
                if (peek().isSymbol("("))
                    unsupported(peek(), QStringLiteral("column aliases on a derived table"));
                return ref;
            }
            next();
            TableRefPtr inner = parseJoinedTable();
            expectSymbol(")");
            return inner;
        }
        if (peek().isWord("OPENQUERY") || peek().isWord("OPENROWSET") || peek().isWord("OPENDATASOURCE"))
            unsupported(peek(), peek().text.toUpper());
        ref->kind = TableRef::Kind::Named;
        ref->name = parseObjectName();
        // A "(" right after a table name is an old-style hint list such as "t (NOLOCK)" when a
        // hint word follows; otherwise the name is taken to be a table-valued function call, which
        // is refused.
        if (peek().isSymbol("(")) {
            if (isTableHint(peek(1))) {
                next();
                parseHintList();
            } else {
                unsupported(peek(), QStringLiteral("table-valued functions"));
            }
        }
        skipTableHints();
        if (peek().isWord("PIVOT") || peek().isWord("UNPIVOT"))
            unsupported(peek(), peek().text.toUpper());
        if (peek().isWord("TABLESAMPLE"))
            unsupported(peek(), QStringLiteral("TABLESAMPLE"));
        if (acceptWord("AS")) {
            ref->alias = expectName();
        } else if (isNamePart(peek()) && !peek().isWord("OUTER") && !peek().isWord("CROSS")) {
            ref->alias = next().text;
        }
        if (!ref->alias.isEmpty() && peek().isSymbol("(") && isTableHint(peek(1))) {
            next();
            parseHintList();
        }
        skipTableHints();
        return ref;
    }

    // ---- expressions ------------------------------------------------------------------
    ExprPtr make(ExprKind kind, int pos)
    {
        // Sets only kind and position; callers fill end, op and args.
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }

    // Each full expression is one nesting level, so brackets, subquery arguments and function
    // arguments all count toward the limit of 128.
    ExprPtr parseExpr()
    {
        const Nesting nesting(*this, peek());
        return parseOr();
    }

    // OR binds loosest and chains to the left: "a OR b OR c" becomes (a OR b) OR c, with the
    // node's start taken from its left operand and its end from the last token read.
    ExprPtr parseOr()
    {
        ExprPtr left = parseAnd();
        int links = 0;
        while (peek().isWord("OR")) {
            chainLink(links, next());
            auto e = make(ExprKind::Or, left->pos);
            e->args.push_back(std::move(left));
            e->args.push_back(parseAnd());
            e->end = previous().end;
            left = std::move(e);
        }
        return left;
    }

    // AND binds tighter than OR, so "a OR b AND c" becomes a OR (b AND c).
    ExprPtr parseAnd()
    {
        ExprPtr left = parseNot();
        int links = 0;
        while (peek().isWord("AND")) {
            chainLink(links, next());
            auto e = make(ExprKind::And, left->pos);
            e->args.push_back(std::move(left));
            e->args.push_back(parseNot());
            e->end = previous().end;
            left = std::move(e);
        }
        return left;
    }

    // Each NOT recurses and holds a nesting level, so "NOT NOT NOT …" is bounded by the nesting
    // limit rather than by the stack.
    ExprPtr parseNot()
    {
        if (peek().isWord("NOT")) {
            const Token& t = next();
            const Nesting nesting(*this, t);
            auto e = make(ExprKind::Not, t.pos);
            e->args.push_back(parseNot());
            e->end = previous().end;
            return e;
        }
        return parsePredicate();
    }

    // Reads at most one predicate on an additive expression: a comparison, IS [NOT] NULL, [NOT]
    // IN, [NOT] BETWEEN or [NOT] LIKE. EXISTS takes a bracketed select that must start with
    // SELECT.
    ExprPtr parsePredicate()
    {
        if (peek().isWord("EXISTS")) {
            const Token& t = next();
            expectSymbol("(");
            auto e = make(ExprKind::Exists, t.pos);
            if (!peek().isWord("SELECT"))
                syntaxError(peek());
            e->subquery = parseSelect();
            refuseOrderWithoutTop(*e->subquery);
            expectSymbol(")");
            e->end = previous().end;
            return e;
        }
        ExprPtr left = parseAdditive();
        const Token& t = peek();
        if (t.kind == TokenKind::Symbol) {
            static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
            for (const char* op : ops) {
                if (t.text == QLatin1String(op)) {
                    next();
                    if (peek().isWord("ANY") || peek().isWord("ALL") || peek().isWord("SOME"))
                        unsupported(peek(), QStringLiteral("%1 with a subquery").arg(peek().text.toUpper()));
                    auto e = make(ExprKind::Compare, left->pos);
                    QString o = t.text;
                    // The alternative spellings are stored in one form each: "!=" as "<>", "!<" as
                    // ">=" and "!>" as "<=".
                    if (o == QLatin1String("!="))
                        o = QStringLiteral("<>");
                    else if (o == QLatin1String("!<"))
                        o = QStringLiteral(">=");
                    else if (o == QLatin1String("!>"))
                        o = QStringLiteral("<=");
                    e->op = o;
                    e->args.push_back(std::move(left));
                    e->args.push_back(parseAdditive());
                    e->end = previous().end;
                    return e;
                }
            }
            return left;
        }
        bool negated = false;
        // NOT here is taken only when IN, BETWEEN or LIKE follows; otherwise it is left unread for
        // the caller.
        if (t.isWord("NOT") && (peek(1).isWord("IN") || peek(1).isWord("BETWEEN") || peek(1).isWord("LIKE"))) {
            next();
            negated = true;
        }
        if (acceptWord("IS")) {
            auto e = make(ExprKind::IsNull, left->pos);
            e->negated = acceptWord("NOT");
            expectWord("NULL");
            e->args.push_back(std::move(left));
            e->end = previous().end;
            return e;
        }
        // IN keeps the tested value as args[0]; a list adds its items after it, while a subquery
        // goes to subquery and leaves args with the one value.
        if (acceptWord("IN")) {
            auto e = make(ExprKind::In, left->pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            expectSymbol("(");
            if (peek().isWord("SELECT")) {
                e->subquery = parseSelect();
                refuseOrderWithoutTop(*e->subquery);
            } else {
                do {
                    e->args.push_back(parseExpr());
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
            e->end = previous().end;
            return e;
        }
        // The bounds are additive expressions, so in "x BETWEEN 1 AND 2 AND y" the first AND
        // belongs to BETWEEN and the second to parseAnd.
        if (acceptWord("BETWEEN")) {
            auto e = make(ExprKind::Between, left->pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseAdditive());
            expectWord("AND");
            e->args.push_back(parseAdditive());
            e->end = previous().end;
            return e;
        }
        if (acceptWord("LIKE")) {
            auto e = make(ExprKind::Like, left->pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseAdditive());
            // The ESCAPE expression, when given, is args[2] after the value and the pattern.
            if (acceptWord("ESCAPE"))
                e->args.push_back(parseAdditive());
            e->end = previous().end;
            return e;
        }
        if (negated)
            syntaxError(peek());
        return left;
    }

    // Additive level: + and -, and also the bitwise &, | and ^ at the same precedence, all
    // left-associative, so "a - b - c" is (a - b) - c.
    ExprPtr parseAdditive()
    {
        ExprPtr left = parseMultiplicative();
        int links = 0;
        for (;;) {
            const Token& t = peek();
            if (!(t.isSymbol("+") || t.isSymbol("-") || t.isSymbol("&") || t.isSymbol("|") || t.isSymbol("^")))
                return left;
            chainLink(links, next());
            auto e = make(ExprKind::Binary, left->pos);
            e->op = t.text;
            e->args.push_back(std::move(left));
            e->args.push_back(parseMultiplicative());
            e->end = previous().end;
            left = std::move(e);
        }
    }

    // *, / and % bind tighter than the additive operators: "a + b * c" becomes a + (b * c).
    ExprPtr parseMultiplicative()
    {
        ExprPtr left = parseUnary();
        int links = 0;
        for (;;) {
            const Token& t = peek();
            if (!(t.isSymbol("*") || t.isSymbol("/") || t.isSymbol("%")))
                return left;
            chainLink(links, next());
            auto e = make(ExprKind::Binary, left->pos);
            e->op = t.text;
            e->args.push_back(std::move(left));
            e->args.push_back(parseUnary());
            e->end = previous().end;
            left = std::move(e);
        }
    }

    // A sign or ~ is one nesting level. "-5" and "-5.5" become literals holding their sign, with
    // the position of the sign; "+5" becomes the literal 5. "-(5)", "-x" and any "~" become Unary
    // nodes over the operand.
    ExprPtr parseUnary()
    {
        const Token& t = peek();
        if (t.isSymbol("-") || t.isSymbol("+") || t.isSymbol("~")) {
            next();
            const Nesting nesting(*this, t);
            // A signed number literal stays a literal, so that -2147483648 and -5.5 type as written.
            const Token& n = peek();
            if (t.text != QLatin1String("~")
                && (n.is(TokenKind::Integer) || n.is(TokenKind::Decimal) || n.is(TokenKind::Float))) {
                ExprPtr lit = parsePrimary();
                if (lit->kind == ExprKind::Literal) {
                    if (t.text == QLatin1String("-"))
                        lit->op.prepend(QLatin1Char('-'));
                    lit->pos = t.pos;
                    return lit;
                }
            }
            auto e = make(ExprKind::Unary, t.pos);
            e->op = t.text;
            e->args.push_back(parseUnary());
            e->end = previous().end;
            return e;
        }
        return parsePrimary();
    }

    // Copies the token's text, unicode flag and span into a literal of the given kind; for a
    // string, the text is as the token holds it.
    ExprPtr literal(const Token& t, LiteralKind kind)
    {
        auto e = make(ExprKind::Literal, t.pos);
        e->literal = kind;
        e->op = t.text;
        e->unicode = t.unicode;
        e->end = t.end;
        return e;
    }

    // Reads one operand: a literal, a placeholder, a bracketed subquery or expression, CASE, CAST,
    // CONVERT, CURRENT_TIMESTAMP, NULL, or a name that is a column, or a function call when "("
    // follows.
    ExprPtr parsePrimary()
    {
        const Token& t = peek();
        switch (t.kind) {
        case TokenKind::String: next(); return literal(t, LiteralKind::String);
        case TokenKind::Integer: next(); return literal(t, LiteralKind::Integer);
        case TokenKind::Decimal: next(); return literal(t, LiteralKind::Decimal);
        case TokenKind::Float: next(); return literal(t, LiteralKind::Float);
        case TokenKind::Binary: next(); return literal(t, LiteralKind::Binary);
        case TokenKind::Placeholder: {
            next();
            auto e = make(ExprKind::Placeholder, t.pos);
            // Placeholders are numbered 0, 1, 2 … in the order they are read; appendQueryParts
            // resets this count when it reparses a part, so each copy reuses the same numbers.
            e->index = placeholders_++;
            e->end = t.end;
            return e;
        }
        case TokenKind::Variable:
            if (t.text.startsWith(QLatin1String("@@")))
                unsupported(t, QStringLiteral("system variables (%1)").arg(t.text));
            undeclared(t);
        case TokenKind::Symbol:
            if (t.isSymbol("(")) {
                next();
                if (peek().isWord("SELECT")) {
                    auto e = make(ExprKind::Subquery, t.pos);
                    e->subquery = parseSelect();
                    refuseOrderWithoutTop(*e->subquery);
                    expectSymbol(")");
                    e->end = previous().end;
                    return e;
                }
                // A bracketed expression adds no node: the inner tree is returned with its own
                // span, without the brackets.
                ExprPtr inner = parseExpr();
                expectSymbol(")");
                return inner;
            }
            syntaxError(t);
        case TokenKind::End: syntaxError(t);
        case TokenKind::Identifier:
        case TokenKind::QuotedIdentifier: break;
        }

        if (t.isWord("NULL")) {
            next();
            return literal(t, LiteralKind::Null);
        }
        if (t.isWord("CASE"))
            return parseCase();
        if (t.isWord("CAST") && peek(1).isSymbol("("))
            return parseCast();
        if (t.isWord("CONVERT") && peek(1).isSymbol("("))
            return parseConvert();
        if (t.isWord("TRY_CONVERT") || t.isWord("TRY_CAST") || t.isWord("PARSE") || t.isWord("TRY_PARSE"))
            unsupported(t, t.text.toUpper());
        // CURRENT_TIMESTAMP becomes a call of GETDATE with no arguments, so both are handled alike
        // afterwards.
        if (t.isWord("CURRENT_TIMESTAMP")) {
            next();
            auto e = make(ExprKind::Function, t.pos);
            e->parts << QStringLiteral("GETDATE");
            e->end = t.end;
            return e;
        }
        // Reserved words that are also functions.
        const bool functionWord = t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("COALESCE") || t.isWord("NULLIF");
        // LEFT, RIGHT, COALESCE and NULLIF are reserved but may be called as functions; any other
        // reserved word, or one of these without "(", is a syntax error.
        if (t.reserved && !(functionWord && peek(1).isSymbol("(")))
            syntaxError(t);

        // A name: column, or function when "(" follows.
        QStringList parts;
        // Names may have empty parts as in object names, "db..t.c"; a column name of more than
        // four parts is refused below, while a function name has no such check here.
        const int start = t.pos;
        parts << next().text;
        while (peek().isSymbol(".")) {
            next();
            if (peek().isSymbol(".")) {
                parts << QString();
                continue;
            }
            if (peek().isSymbol("*"))
                syntaxError(peek());  // t.* only in a select list or COUNT(*)
            parts << expectName();
        }
        if (peek().isSymbol("(")) {
            next();
            auto e = make(ExprKind::Function, start);
            e->parts = parts;
            // COUNT(*) sets star with no arguments; DISTINCT or ALL may come before the first
            // argument, and only the first argument is read by parseFunctionArgument.
            if (acceptSymbol("*")) {
                e->star = true;
            } else if (!peek().isSymbol(")")) {
                if (acceptWord("DISTINCT"))
                    e->distinct = true;
                else
                    acceptWord("ALL");
                do {
                    e->args.push_back(e->args.empty() ? parseFunctionArgument(parts) : parseExpr());
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
            if (peek().isWord("OVER"))
                unsupported(peek(), QStringLiteral("window functions (OVER)"));
            if (peek().isWord("WITHIN"))
                unsupported(peek(), QStringLiteral("WITHIN GROUP"));
            e->end = previous().end;
            return e;
        }
        if (parts.size() > 4)
            syntaxError(previous());
        auto e = make(ExprKind::Column, start);
        e->parts = parts;
        e->end = previous().end;
        return e;
    }

    // DATEADD(day, ...) and friends take a bare date part as their first argument.
    ExprPtr parseFunctionArgument(const QStringList& function)
    {
        // Only an unqualified DATEADD, DATEDIFF, DATEPART or DATENAME takes a bare word as its
        // first argument, and only when "," or ")" follows it, so "DATEADD(day, 1, d)" reads day
        // as a string literal, marked through its star flag.
        const QString name = function.back().toUpper();
        const bool datePartFirst = function.size() == 1
                                   && (name == QLatin1String("DATEADD") || name == QLatin1String("DATEDIFF")
                                       || name == QLatin1String("DATEPART") || name == QLatin1String("DATENAME"));
        if (datePartFirst && peek().is(TokenKind::Identifier) && (peek(1).isSymbol(",") || peek(1).isSymbol(")"))) {
            const Token& t = next();
            auto e = make(ExprKind::Literal, t.pos);
            e->literal = LiteralKind::String;
            e->op = t.text;
            e->end = t.end;
            e->star = true;  // marks a bare date part
            return e;
        }
        return parseExpr();
    }

    // The args layout is an optional operand, then WHEN and THEN pairs, then an optional ELSE
    // value: "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives [x, 1, 'a', 'b'] with hasOperand and
    // hasElse set. A CASE more than 10 deep records its position once and parsing goes on.
    ExprPtr parseCase()
    {
        const Token& t = next();  // CASE
        const Level level(caseDepth_);
        if (caseDepth_ > kMaxCaseNesting && !deepCase_)
            deepCase_ = t.pos;
        auto e = make(ExprKind::Case, t.pos);
        if (!peek().isWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(parseExpr());
        }
        if (!peek().isWord("WHEN"))
            syntaxError(peek());
        while (acceptWord("WHEN")) {
            e->args.push_back(parseExpr());
            expectWord("THEN");
            e->args.push_back(parseExpr());
        }
        if (acceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(parseExpr());
        }
        expectWord("END");
        e->end = previous().end;
        return e;
    }

    // args holds the single operand; forCast is true, so "CAST(x AS varchar)" gets length 30.
    ExprPtr parseCast()
    {
        const Token& t = next();  // CAST
        expectSymbol("(");
        auto e = make(ExprKind::Cast, t.pos);
        e->args.push_back(parseExpr());
        expectWord("AS");
        e->castType = parseTypeSpec(true);
        expectSymbol(")");
        e->end = previous().end;
        return e;
    }

    // CONVERT is stored as a Cast with isConvert set: the type comes first in the text, then the
    // value as args[0], and an optional style as args[1].
    ExprPtr parseConvert()
    {
        const Token& t = next();  // CONVERT
        expectSymbol("(");
        auto e = make(ExprKind::Cast, t.pos);
        e->isConvert = true;
        e->castType = parseTypeSpec(true);
        expectSymbol(",");
        e->args.push_back(parseExpr());
        if (acceptSymbol(","))
            e->args.push_back(parseExpr());
        expectSymbol(")");
        e->end = previous().end;
        return e;
    }

    // A reference to the caller's text: it must outlive the parser.
    const QString& sql_;
    std::vector<Token> tokens_;
    size_t index_ = 0;
    // Count of placeholders read so far, which is also the next placeholder's number.
    int placeholders_ = 0;
    // Source position of the statement being read, for error texts; parseStatement sets it and
    // restores the enclosing statement's value.
    int statementStart_ = 0;
    int nesting_ = 0;  // levels of nesting being parsed
    int caseDepth_ = 0;  // CASE expressions being parsed, inside one another
    std::optional<int> deepCase_;  // the first CASE nested deeper than SQL Server takes
    bool groupingExpanded_ = false;  // the last part appended was written once per grouping set
    // The most sets one GROUP BY may produce, checked after each element's product and matching
    // the 64 sets of a six-column CUBE.
    static constexpr size_t kMaxGroupingSets = 64;
};

}  // namespace

// Checks the lowercase name against the known types, then builds a declared type text for
// parseDeclaredType. Lengths are written out, with -1 as max: "varchar(max)", "decimal(10,2)".
// float and datetime2 drop their argument. A text or binary type with no length gets (30) in CAST
// and CONVERT and (1) in declarations, so a column "char" becomes "char(1)". sysname is given its
// own text type directly.
std::optional<SqlType> typeFromName(const QString& name, int n1, int n2, bool hasN1, bool hasN2, bool forCast)
{
    const QString lower = name.toLower();
    static const char* const known[] = {"bit", "tinyint", "smallint", "int", "integer", "bigint", "decimal", "numeric",
                                        "dec", "money", "smallmoney", "float", "real", "char", "varchar", "nchar",
                                        "nvarchar", "text", "ntext", "datetime", "smalldatetime", "datetime2", "date",
                                        "varbinary", "binary", "image", "uniqueidentifier", "sysname"};
    bool ok = false;
    for (const char* k : known)
        if (lower == QLatin1String(k))
            ok = true;
    if (!ok)
        return std::nullopt;
    const bool textual = lower == QLatin1String("char") || lower == QLatin1String("varchar") || lower == QLatin1String("nchar")
                         || lower == QLatin1String("nvarchar") || lower == QLatin1String("binary")
                         || lower == QLatin1String("varbinary");
    QString declared = lower;
    if (lower == QLatin1String("float") || lower == QLatin1String("datetime2")) {
        // float(53) and datetime2(7): the argument is not a length here
    } else if (hasN1) {
        declared += QLatin1Char('(') + (n1 < 0 ? QStringLiteral("max") : QString::number(n1));
        if (hasN2)
            declared += QLatin1Char(',') + QString::number(n2);
        declared += QLatin1Char(')');
    } else if (textual) {
        declared += forCast ? QStringLiteral("(30)") : QStringLiteral("(1)");
    }
    if (lower == QLatin1String("sysname"))
        return SqlType::text(128, false, true);
    return parseDeclaredType(declared);
}

// Parser errors raised inside a statement already carry that statement's text and pass on
// unchanged.
Batch parseBatch(const QString& sql)
{
    try {
        Parser parser(sql);
        return parser.parse();
    } catch (const db::Error& e) {
        // An error without statement text keeps its message, native code, SQL state and position,
        // and gets the trimmed batch as its statement.
        if (!e.statement().isEmpty())
            throw;
        // The tokenizer's errors come before statements are known.
        throw db::Error(e.message(), e.nativeCode(), e.sqlState(), sql.trimmed(), e.position());
    }
}

}  // namespace db::embedded
