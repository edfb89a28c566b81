#pragma once
#include "object-database/NSPredicate+SQL.h"
#include "platform/Foundation/NSCompoundPredicate.h"

// "(a AND b)", "(a OR b)", or "(NOT c)" of the last subpredicate.
[[nodiscard]]
bool _appendSQL_entity_constants_error(NSCompoundPredicate* predicate, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError);
