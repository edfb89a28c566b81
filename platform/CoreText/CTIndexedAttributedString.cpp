/*
 * Notes where each attribute run starts once, when the copy is made, and answers lookups by a
 * binary search over those starts. The free function takes that path for an indexed copy and falls
 * back to the string's own lookup for any other string.
 */
#include "platform/CoreText/CTIndexedAttributedString.h"

#include <algorithm>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(CTIndexedAttributedString, NSAttributedString)

CTIndexedAttributedString::CTIndexedAttributedString(NSAttributedString* string) : NSAttributedString(string) {
    _runStarts.reserve(_runs.size());
    NSUInteger start = 0;
    for (const Run& run : _runs) {
        _runStarts.push_back(start);
        start += run.length;
    }
}

NSDictionary* CTIndexedAttributedString::attributesAt(NSUInteger index, NSRange* effectiveRange) const {
    if (index >= length())
        NSException::raise_format(NSRangeException, NS("-[%s attributesAtIndex:]: index %u out of bounds; length %u"),
                                  objectClass()->name(), index, length());
    // The search finds the first run that starts past the index, so the one before it holds the
    // index: with starts 0, 6 and 10, index 6 lands on the third and gives run 1.
    auto run = static_cast<size_t>(std::upper_bound(_runStarts.begin(), _runStarts.end(), index) - _runStarts.begin() - 1);
    if (effectiveRange)
        *effectiveRange = NSMakeRange(_runStarts[run], _runs[run].length);
    return _runs[run].attributes.get();
}

namespace vorn_ct {

NSDictionary* attributesAt(NSAttributedString* string, NSUInteger index, NSRange* effectiveRange) {
    if (auto* indexed = cast<CTIndexedAttributedString>(string))
        return indexed->attributesAt(index, effectiveRange);
    return string->attributesAtIndex_effectiveRange(index, effectiveRange);
}

}  // namespace vorn_ct
