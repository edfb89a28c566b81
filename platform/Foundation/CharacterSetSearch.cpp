#include "platform/Foundation/CharacterSetSearch.h"

#include <unicode/utf16.h>

#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSString.h"

NSRange rangeOfCharacterFromSet(std::u16string_view text, NSCharacterSet* set, NSUInteger options, NSRange range) {
    const NSRange notFound{NSUInteger(NSNotFound), 0};
    if (!set || range.location > text.size() || range.length > text.size() - range.location)
        return notFound;
    const char16_t* units = text.data();
    int32_t start = int32_t(range.location), limit = int32_t(NSMaxRange(range));
    bool anchored = options & NSAnchoredSearch;
    if (options & NSBackwardsSearch) {
        for (int32_t end = limit; end > start;) {
            int32_t offset = end;
            UChar32 c;
            U16_PREV(units, start, offset, c);
            if (set->longCharacterIsMember(uint32_t(c)))
                return NSRange{NSUInteger(offset), NSUInteger(end - offset)};
            if (anchored)
                break;
            end = offset;
        }
        return notFound;
    }
    for (int32_t offset = start; offset < limit;) {
        int32_t next = offset;
        UChar32 c;
        U16_NEXT(units, next, limit, c);
        if (set->longCharacterIsMember(uint32_t(c)))
            return NSRange{NSUInteger(offset), NSUInteger(next - offset)};
        if (anchored)
            break;
        offset = next;
    }
    return notFound;
}
