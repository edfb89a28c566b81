/*
 * Answers yes-or-no questions about text and finds where an encoding stops being able to write it.
 * Missing text gives false or a not-found location, except that an empty or missing search string
 * counts as contained even then. The encoding functions build on each other: the whole-text index
 * uses the ranged one, and the run of unwritable characters starts from that index and grows by
 * composed characters. Indices and lengths count UTF-16 units.
 */
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"

#include <unicode/brkiter.h>

#include <memory>

#include "platform/Foundation/CharacterSetSearch.h"

namespace {

constexpr NSUInteger noMatch = NSUInteger(NSNotFound);

}  // namespace

bool containsCharacterInTQCharacterSet(NSString* self, TQCharacterSet* set) {
    if (!self || !set)
        return false;
    // Each UTF-16 unit is tested by itself, so the two halves of a surrogate pair are looked up
    // separately.
    for (unichar c : self->characters())
        if (set->characterIsMember(c))
            return true;
    return false;
}

bool containsCharacterInSet(NSString* self, NSCharacterSet* set) {
    return self && rangeOfCharacterFromSet(self->characters(), set, 0, NSMakeRange(0, self->length())).location !=
                       noMatch;
}

bool containsString_options(NSString* self, NSString* string, NSUInteger options) {
    // This comes before the check of the receiver, so an empty search string is found even in
    // missing text.
    if (!string || string->length() == 0)
        return true;
    return self && self->rangeOfString_options(string, options).location != noMatch;
}

bool containsString(NSString* self, NSString* string) { return containsString_options(self, string, 0); }

bool hasLeadingWhitespace(NSString* self) {
    if (!self || self->length() == 0)
        return false;
    unichar first = self->characters()[0];
    return first == u'\t' || first == u'\n' || first == u'\r' || first == u' ';
}

NSUInteger indexOfCharacterNotRepresentableInCFEncoding_range(NSString* self, CFStringEncoding encoding, NSRange range) {
    // Subtracting after the location is known to be in bounds avoids the overflow that adding
    // location and length could cause.
    if (!self || range.location > self->length() || range.length > self->length() - range.location)
        return noMatch;
    // The count covers the leading units that convert. If it falls short of the range, it is the
    // offset of the first failure, and adding the range's location makes it an index into the
    // whole text.
    NSUInteger converted = convertibleUnitCount(self->characters().substr(range.location, range.length), encoding);
    return converted == range.length ? noMatch : range.location + converted;
}

NSUInteger indexOfCharacterNotRepresentableInCFEncoding(NSString* self, CFStringEncoding encoding) {
    return self ? indexOfCharacterNotRepresentableInCFEncoding_range(self, encoding, NSMakeRange(0, self->length()))
                : noMatch;
}

NSRange rangeOfCharactersNotRepresentableInCFEncoding(NSString* self, CFStringEncoding encoding) {
    if (!self)
        return NSRange{noMatch, 0};
    NSUInteger start = indexOfCharacterNotRepresentableInCFEncoding(self, encoding);
    if (start == noMatch)
        return NSMakeRange(self->length(), 0);
    std::u16string_view text = self->characters();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // This constructor refers to the text's buffer without copying it, so the text must stay
    // unchanged while the iterator is in use.
    icu::UnicodeString units(false, text.data(), int32_t(text.size()));
    characters->setText(units);
    NSUInteger end = start;
    // Whole composed characters extend the run while not even their first part converts.
    while (end < text.size()) {
        // The start may lie inside a composed character, such as an accent whose base letter
        // converts; the next boundary after it still ends that first piece.
        int32_t next = characters->following(int32_t(end));
        if (next == icu::BreakIterator::DONE)
            next = int32_t(text.size());
        if (convertibleUnitCount(text.substr(end, size_t(next) - end), encoding) != 0)
            break;
        end = NSUInteger(next);
    }
    return NSMakeRange(start, end - start);
}
