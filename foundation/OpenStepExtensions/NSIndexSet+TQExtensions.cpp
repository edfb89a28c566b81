/*
 * Converts index sets to range text and back, and finds the run at or after an index. Writing
 * relies on the set keeping its members as ascending maximal runs. Reading splits the text at
 * commas, turns each element into a range and collects the ranges in a mutable set, from which the
 * immutable one is made.
 */
#include "foundation/OpenStepExtensions/NSIndexSet+TQExtensions.h"

#include <algorithm>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableString.h"

Ref<NSString> rangeString(NSIndexSet* self) {
    auto text = NSMutableString::string();
    if (!self)
        return text;
    for (const NSRange& range : self->ranges()) {
        if (text->length() > 0)
            text->appendString(NS(","));
        // A run stores its length while the text shows its last member: location 9 with length 2
        // is written "9-10".
        if (range.length == 1)
            text->appendFormat(NS("%lu"), range.location);
        else
            text->appendFormat(NS("%lu-%lu"), range.location, NSMaxRange(range) - 1);
    }
    return text;
}

NSRange rangeGreaterThanOrEqualToIndex(NSIndexSet* self, NSUInteger index) {
    if (!self)
        return NSMakeRange(NSNotFound, 0);
    // The set keeps its members as maximal runs: the answer is the tail of the run holding the
    // first member at or after the index.
    const std::vector<NSRange>& runs = self->ranges();
    // Runs are ascending and disjoint, so their ends ascend too and can be searched. With runs 1-3
    // and 9-10, index 4 is not below the first end, 4, but is below 11; the answer is (9, 2).
    // Index 2 gives (2, 2).
    auto run = std::upper_bound(runs.begin(), runs.end(), index,
                                [](NSUInteger value, const NSRange& range) { return value < NSMaxRange(range); });
    if (run == runs.end())
        return NSMakeRange(NSNotFound, 0);
    NSUInteger first = std::max(index, run->location);
    return NSMakeRange(first, NSMaxRange(*run) - first);
}

bool isEmpty(NSIndexSet* self) { return !self || self->count() == 0; }

NSRange TQParseIndexRangeString(NSString* element, NSObject* receiver, const char* operation) {
    if (NSString_TQSimpleMatching::isEmptyString(element))
        return NSMakeRange(0, 0);
    NSRange hyphen = element->rangeOfString(NS("-"));
    if (hyphen.location == NSUInteger(NSNotFound))
        return NSMakeRange(NSUInteger(element->integerValue()), 1);
    Ref<NSString> before = element->substringToIndex(hyphen.location);
    Ref<NSString> after = element->substringFromIndex(NSMaxRange(hyphen));
    // A leading "-" leaves the first side empty, so "-5" is reported as open-ended and not read as
    // a negative number.
    if (before->length() == 0 || after->length() == 0)
        KZRaiseInvalidCall(receiver, operation, __FILE__, __LINE__, NS("Cannot parse open-ended range \"%@\""),
                           element);
    auto first = NSUInteger(before->integerValue());
    auto last = NSUInteger(after->integerValue());
    if (last < first)
        KZRaiseInvalidCall(receiver, operation, __FILE__, __LINE__, NS("Index range \"%@\" is backwards"), element);
    // Both ends are included: "3-5" gives length 3 and "5-5" length 1.
    return NSMakeRange(first, last - first + 1);
}

Ref<NSMutableIndexSet> NSMutableIndexSet_TQExtensions::initWithRangeString(NSString* rangeString) {
    auto set = NSMutableIndexSet::indexSet();
    if (NSString_TQSimpleMatching::isEmptyString(rangeString))
        return set;
    Ref<NSArray> elements = rangeString->componentsSeparatedByString(NS(","));
    // Adding to a set merges overlaps, so "3-5,1-4" ends as the single run 1-5.
    for (NSUInteger i = 0; i < elements->count(); ++i)
        set->addIndexesInRange(TQParseIndexRangeString(cast<NSString>(elements->objectAtIndex(i)), set,
                                                       "initWithRangeString:"));
    return set;
}

Ref<NSIndexSet> NSIndexSet_TQExtensions::initWithRangeString(NSString* rangeString) {
    return make<NSIndexSet>(NSMutableIndexSet_TQExtensions::initWithRangeString(rangeString));
}
