#pragma once
// What a SQLite connection needs to read and write the embedded server's files: the
// collation TSQL of text columns and the engine's SQL functions. The engine's own
// sessions register them; a tool that opens the files with sqlite3 directly (a demo
// data generator, a repair script) calls this first.

struct sqlite3;

namespace db::embedded {

// GETDATE() on such a connection reads the program's clock at each call.
// Returns SQLITE_OK or SQLite's error code.
int registerSqliteExtensions(sqlite3* db);

}  // namespace db::embedded
