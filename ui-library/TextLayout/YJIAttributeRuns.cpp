/*
 * Starts at the index and joins run after run of the string while the named attribute stays equal,
 * so runs that differ only in other attributes count as one stretch.
 */
#include "ui-library/TextLayout/YJIAttributeRuns.h"

namespace {

// Two absent values are equal, so a stretch without the attribute is measured too.
bool sameValue(NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); }

}  // namespace

NSRange YJILongestAttributeRun(NSAttributedString* string, NSString* name, NSUInteger index, NSObject** value) {
    NSObject* first = string->attributesAtIndex_effectiveRange(index, nullptr)->objectForKey(name);
    if (value)
        *value = first;
    NSUInteger end = index;
    while (end < string->length()) {
        NSRange run{};
        NSDictionary* attributes = string->attributesAtIndex_effectiveRange(end, &run);
        if (!sameValue(attributes->objectForKey(name), first))
            break;
        // The run holds the position end, so its own end lies further on and the loop advances.
        end = NSMaxRange(run);
    }
    return NSMakeRange(index, end - index);
}
