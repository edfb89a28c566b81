#pragma once
// The SQL functions every connection of the object database registers: "VYVStartsWith" and
// "VYVContains" (text, pattern, options) for begins-with and contains, "VYVCompare" (a, b,
// options) for comparisons under the text options. Each answers as the in-memory evaluation of
// the same predicate does, through the same code.
#include "foundation/Base/KZError.h"

struct sqlite3;

bool VYVRegisterSQLFunctions(sqlite3* sqlite, Ref<NSError>* outError);
