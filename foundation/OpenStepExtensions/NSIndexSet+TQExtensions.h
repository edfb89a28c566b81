#pragma once
// NSIndexSet(TQExtensions): index sets written as and read from range strings such as
// "1-3,5,9-10": elements separated by ",", each a decimal index or an inclusive range.
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSString.h"

// The maximal runs in ascending order, without spaces; "" for the empty set.
Ref<NSString> rangeString(NSIndexSet* self);
// The maximal run of members that starts at the first member at or after the index;
// (NSNotFound, 0) when there is none.
NSRange rangeGreaterThanOrEqualToIndex(NSIndexSet* self, NSUInteger index);
bool isEmpty(NSIndexSet* self);

// One element of a range string; the empty range for a null or empty element. An element with
// a "-" is cut at its first one, and each side read as an integer (leading white space skipped,
// reading stops at the first non-digit). An open-ended or backwards range is an invalid call,
// reported for the receiver and operation given.
NSRange TQParseIndexRangeString(NSString* element, NSObject* receiver, const char* operation);

struct NSIndexSet_TQExtensions {
    // Elements may come in any order and overlap; empty elements add nothing. Null or "" gives
    // the empty set.
    [[nodiscard]] static Ref<NSIndexSet> initWithRangeString(NSString* rangeString);
    [[nodiscard]]
    static Ref<NSIndexSet> indexSetWithRangeString(NSString* rangeString) { return initWithRangeString(rangeString); }
};

struct NSMutableIndexSet_TQExtensions {
    [[nodiscard]] static Ref<NSMutableIndexSet> initWithRangeString(NSString* rangeString);
};
