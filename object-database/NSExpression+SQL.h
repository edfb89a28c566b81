#pragma once
#include "object-database/NSPredicate+SQL.h"
#include "platform/Foundation/NSExpression.h"

// A constant becomes "?" (a persistent object its primary key), the evaluated object the
// primary-key column, a key path its column; a to-one relationship followed by the
// destination's primary-key name becomes the relationship's column.
bool _appendSQL_entity_constants_error(NSExpression* expression, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError);

// The value a constant is bound as: a persistent object's primary key, the null object for a
// missing value, else the value itself.
NSObject* VYVSQLConstantForValue(NSObject* value);
