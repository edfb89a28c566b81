#pragma once
#include "object-database/NSPredicate+SQL.h"
#include "platform/Foundation/NSComparisonPredicate.h"

// Ordering and equality operators, "IS NULL" and "IS NOT NULL" against a missing constant,
// begins with and contains as calls of "VYVStartsWith" and "VYVContains" with the options, and
// "IN" over a constant's members. Other operators have no SQL form.
bool _appendSQL_entity_constants_error(NSComparisonPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError);
