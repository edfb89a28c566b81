#pragma once
// How comparison predicates compare values: as SQLite compares the same values, so that a
// predicate selects the same objects in memory as the object database's SQL selects rows. The
// database's own SQL functions call the same code.
//
// Order: numbers (and dates, as their seconds since the reference date) before text, text
// before data. Numbers compare by their exact values, a 64-bit integer against a floating value
// included; text by code point, or under the case-insensitive (1) and diacritic-insensitive (2)
// options; data byte by byte, a shorter prefix first.
//
// Affinity: a key path stands for a column, whose affinity its value shows (numbers and dates
// numeric, strings text, data blob); a constant has none. Before comparing, the affinity that
// SQLite would apply converts the operands: numeric affinity turns text that reads as a number
// literal into that number, text affinity turns a number or a date into its text.
#include <optional>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSTypes.h"

enum class PredicateAffinity { None, Numeric, Text, Blob };

// The affinity of a column that holds the value.
PredicateAffinity PredicateAffinityOfValue(NSObject* value);
// The affinity a comparison of two operands applies to both: numeric when either is numeric and
// both have one; otherwise the only one there is; none between two text or blob operands, or
// between two operands without affinity.
PredicateAffinity PredicateComparisonAffinity(PredicateAffinity left, PredicateAffinity right);
// The value as the affinity converts it: a number for text that reads as a SQL number literal
// under numeric affinity ([+-]digits[.digits][e[+-]digits] or [+-].digits..., blanks around
// allowed: an integer that fits 64 bits stays an integer), the SQL text of a number or a date
// under text affinity; the value itself otherwise.
id PredicateValueWithAffinity(NSObject* value, PredicateAffinity affinity);
// The order of two values; null when either is no value (a missing one, or an object that is
// not a number, date, string or data).
std::optional<NSComparisonResult> PredicateOrderValues(NSObject* a, NSObject* b, NSUInteger options);
