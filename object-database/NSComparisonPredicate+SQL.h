#pragma once
#include "object-database/NSPredicate+SQL.h"
#include "platform/Foundation/NSComparisonPredicate.h"

// Ordering and equality operators, "IS NULL" and "IS NOT NULL" against a missing constant,
// begins with and contains as calls of "VYVStartsWith" and "VYVContains" with the options, and
// "IN" over a constant's members; comparisons of text under the case or diacritic option go
// through "VYVCompare". Other operators have no SQL form, and neither has ordering or a text
// search of a relationship or the evaluated object, which are objects in memory.
[[nodiscard]]
bool _appendSQL_entity_constants_error(NSComparisonPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError);
