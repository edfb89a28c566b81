#pragma once
// The SQL form of predicates: the WHERE condition of a select or count over an entity's table.
// Every constant becomes one "?" in the text and is appended to the constants, so the n-th "?"
// is bound to the n-th constant. Key paths become text only when they name a column of the
// entity, so nothing from a predicate but column names and placeholders reaches the SQL.
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSPredicate.h"

class VYVEntity;

// The always-true predicate appends "1=1", the always-false one "1=0"; compound and comparison
// predicates translate by their own kind. A failure (code 5, "Unable to create SQL query.")
// leaves the text and constants partly written: the caller drops them.
[[nodiscard]] bool _appendSQL_entity_constants_error(NSPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError);
