/*
 * Gives dictionaries string keys that match without regard to case. Lookup needs equal keys to
 * have equal hashes, so the hash removes case before mixing, as the comparison ignores it.
 */
#include "foundation/CoreFoundationExtensions/TQCaseInsensitiveStrings.h"

#include <algorithm>

#include "foundation/CoreFoundationExtensions/TQCFCallbacks.h"
#include "platform/Foundation/NSString.h"

namespace {

NSString* stringOf(const void* value) { return const_cast<NSString*>(static_cast<const NSString*>(value)); }

}  // namespace

bool TQCaseInsensitiveStringIsEqual(const void* string1, const void* string2) {
    return stringOf(string1)->caseInsensitiveCompare(stringOf(string2)) == NSOrderedSame;
}

CFHashCode TQCaseInsensitiveStringHash(const void* string) {
    std::u16string_view characters = stringOf(string)->characters();
    characters = characters.substr(0, std::min<size_t>(characters.size(), 16));
    uint32_t hash = 0;
    for (char16_t c : characters) {
        // One such character among the first 16, for example a tab, drops the hash built so far
        // and has the whole prefix hashed by the platform instead. An empty string skips the loop
        // and gives 0.
        if (c < 0x20 || c > 0x7E)
            return NSString::stringWithUTF16(std::u16string(characters))->lowercaseString()->hash();
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        hash = ((hash >> 7) | (hash << 25)) | (static_cast<uint32_t>(c) << 16);
    }
    return hash;
}

const CFDictionaryKeyCallBacks TQCaseInsensitiveStringKeyDictionaryCallbacks = {
    0, TQNSObjectRetainCopy, TQNSObjectRelease, TQNSObjectCopyDescription, TQCaseInsensitiveStringIsEqual,
    TQCaseInsensitiveStringHash};
