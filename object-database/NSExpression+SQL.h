#pragma once
#include "object-database/NSPredicate+SQL.h"
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/PredicateValueOrder.h"

// A constant becomes "?" (a persistent object its primary key), the evaluated object the
// primary-key column, a key path its column; a to-one relationship followed by the
// destination's primary-key name becomes the relationship's column.
[[nodiscard]] bool _appendSQL_entity_constants_error(NSExpression* expression, NSMutableString* sql, VYVEntity* entity,
                                       NSMutableArray* constants, Ref<NSError>* outError);

// The value a constant is bound as: a persistent object's primary key, the null object for a
// missing value, else the value itself.
NSObject* VYVSQLConstantForValue(NSObject* value);

// What an operand compares as in SQL: the affinity of its column (a constant has none), and
// whether the in-memory evaluation sees text there, where the case and diacritic options apply
// (a string attribute, or a to-one relationship followed by its destination's key; not a bare
// relationship or the evaluated object, which stand for objects in memory).
struct VYVSQLOperand {
    PredicateAffinity affinity = PredicateAffinity::None;
    bool comparesText = false;
    // A bare to-one relationship, the evaluated object or a persistent object as a constant:
    // objects in memory, which have no order and no text, only identity.
    bool standsForObjects = false;
    // A column of numbers, text, dates or data, or a constant of one. In memory such a value
    // equals no object, where SQL would compare it with the object's key.
    bool standsForValues = false;
};
VYVSQLOperand VYVSQLOperandOfExpression(NSExpression* expression, VYVEntity* entity);
// A constant operand, or one member of the constant of an IN: a missing value stands for neither.
VYVSQLOperand VYVSQLOperandOfConstant(NSObject* value);
// True when one operand stands for objects and the other for values: SQL cannot answer such a
// comparison as memory does.
bool VYVSQLOperandsMixObjectsAndValues(const VYVSQLOperand& left, const VYVSQLOperand& right);

// Appends a constant as "?" after giving it the affinity of the column it is compared with, as
// the in-memory evaluation does: text that reads as an integer binds as that integer, a number
// or a date beside text binds as its text. Text that reads as a floating number stays text,
// which SQLite turns into the number itself (predicate constants never bind as floating values).
void VYVAppendSQLConstant(NSObject* value, PredicateAffinity affinity, NSMutableString* sql, NSMutableArray* constants);
// An operand's SQL, a constant with the affinity as above.
bool VYVAppendSQLOperand(NSExpression* expression, PredicateAffinity affinity, NSMutableString* sql, VYVEntity* entity,
                         NSMutableArray* constants, Ref<NSError>* outError);
