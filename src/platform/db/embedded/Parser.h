#pragma once
// Recursive-descent parser of the T-SQL subset (docs/embedded-engine.md). The whole
// batch is parsed before anything runs; an error carries the 1-based position of the
// offending token and the text of the statement being parsed.

#include "platform/db/embedded/Ast.h"

namespace db::embedded {

Batch parseBatch(const QString& sql);

// A type name as CAST/CONVERT (forCast) or a column definition reads it: "varchar" is
// varchar(30) in the first, varchar(1) in the second. nullopt for an unknown name.
std::optional<SqlType> typeFromName(const QString& name, int n1, int n2, bool hasN1, bool hasN2, bool forCast);

}  // namespace db::embedded
