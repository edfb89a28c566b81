/*
 * Makes changed strings from a receiver that is left as it was: removing a prefix, suffix or
 * blanks, replacing text or characters, and filling in delimited keys. A null receiver gives null.
 * Where nothing has to change, several of the functions return the receiver itself, while others
 * return an immutable copy, so a caller can't count on getting a new object. The shorter variants
 * fill in defaults and pass the work to the fullest one, with callbacks and their context handed
 * through.
 */
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"

#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/DataStructures/TQStringScanner.h"
#include "foundation/OpenStepExtensions/NSMutableString+TQReplacement.h"
#include "platform/Foundation/CharacterSetSearch.h"

namespace {

constexpr NSUInteger notFound = NSUInteger(NSNotFound);

// Callers built on a mutable working string use this so that the result can't change later.
Ref<NSString> immutableCopy(NSString* string) { return Ref<NSString>(cast<NSString>(string->copy().get())); }

// Travels as the untyped context through the general key replacement to valueFromDictionary, which
// casts it back; the two ends must agree on this type.
struct DictionaryKeys {
    bool removeUndefinedKeys;
    NSDictionary* keys;
};

Ref<NSString> valueFromDictionary(NSString* key, void* context) {
    auto* lookup = static_cast<DictionaryKeys*>(context);
    NSObject* value = lookup->keys ? lookup->keys->objectForKey(key) : nullptr;
    // The two results mean different things to the caller: null leaves the key and its delimiters
    // in the text, while a string, even an empty one, takes their place.
    if (!value)
        return lookup->removeUndefinedKeys ? Ref<NSString>(NS("")) : nullptr;
    return cast<NSString>(value);
}

}  // namespace

Ref<NSString> stringByRemovingPrefix(NSString* self, NSString* prefix) {
    if (!self)
        return nullptr;
    if (!prefix || prefix->length() == 0)
        return self;
    // Anchored, so only a match at the very start counts.
    NSRange found = self->rangeOfString_options(prefix, NSAnchoredSearch);
    if (found.location != 0 || found.length == 0)
        return self;
    // Cuts by the length that was matched in the receiver rather than by the length of the prefix.
    return self->substringFromIndex(found.length);
}

Ref<NSString> stringByRemovingSuffix(NSString* self, NSString* suffix) {
    if (!self)
        return nullptr;
    if (!suffix || suffix->length() == 0 || !self->hasSuffix(suffix))
        return self;
    return self->substringToIndex(self->length() - suffix->length());
}

Ref<NSString> stringByRemovingSurroundingWhitespace(NSString* self) {
    if (!self)
        return nullptr;
    NSCharacterSet* blanks = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    std::u16string_view text = self->characters();
    // The two ends close in on the text that remains. If everything is blank, the first loop
    // brings start up to end, the second finds nothing in the empty range, and the result is
    // empty.
    NSUInteger start = 0, end = self->length();
    // One character (code point) at a time from either end.
    auto blankAt = [&](NSUInteger options) {
        return rangeOfCharacterFromSet(text, blanks, NSAnchoredSearch | options, NSMakeRange(start, end - start));
    };
    // Steps past the whole match, so a character made of two UTF-16 units isn't cut in half.
    for (NSRange blank = blankAt(0); blank.location != notFound; blank = blankAt(0))
        start = NSMaxRange(blank);
    for (NSRange blank = blankAt(NSBackwardsSearch); blank.location != notFound; blank = blankAt(NSBackwardsSearch))
        end = blank.location;
    if (start == 0 && end == self->length())
        return self;
    return self->substringWithRange(NSMakeRange(start, end - start));
}

Ref<NSString> stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(NSString* self) {
    if (!self)
        return nullptr;
    if (self->length() == 0)
        return NS("");
    TQCharacterSet* blanks = TQCharacterSet::whitespaceTQCharacterSet();
    Ref<TQStringScanner> scanner = make<TQStringScanner>(self);
    Ref<NSMutableString> collapsed = NSMutableString::string();
    for (;;) {
        // The scanner's fast path: skip blank units in place, refilling at the buffer's end.
        while (true) {
            // Blanks at the end of the text lead out here, before any space has been added for
            // them.
            if (scanner->scanLocation_ >= scanner->scanEnd && !scanner->fetchMoreData())
                return collapsed;
            if (!blanks->characterIsMember(*scanner->scanLocation_))
                break;
            ++scanner->scanLocation_;
        }
        Ref<NSString> token = scanner->readFullTokenWithDelimiterTQCharacterSet(blanks);
        if (!token)
            return collapsed;
        // The space goes in front of a token that follows another, so "  a   b " gives "a b" with
        // none at either end.
        if (collapsed->length() > 0)
            collapsed->appendString(NS(" "));
        collapsed->appendString(token);
    }
}

Ref<NSString> stringByRemovingString(NSString* self, NSString* removed) {
    if (!self)
        return nullptr;
    if (!removed || removed->length() == 0)
        return self;
    // A null or empty argument returned the receiver above; from here on the result is a new
    // string or a copy, even when nothing was found.
    return stringByReplacingAllOccurrencesOfString_withString(self, removed, NS(""));
}

Ref<NSString> stringByReplacingAllOccurrencesOfString_withString(NSString* self, NSString* target,
                                                                 NSString* replacement) {
    if (!self)
        return nullptr;
    if (!target || target->length() == 0)
        return immutableCopy(self);
    // The search compares UTF-16 units exactly, with no folding of case or of equivalent
    // spellings. A null replacement inserts nothing and so deletes the target.
    std::u16string_view text = self->characters(), wanted = target->characters();
    std::u16string_view inserted = replacement ? replacement->characters() : std::u16string_view();
    size_t found = text.find(wanted);
    if (found == std::u16string_view::npos)
        return immutableCopy(self);
    std::u16string result;
    size_t position = 0;
    for (; found != std::u16string_view::npos; found = text.find(wanted, position)) {
        result.append(text.substr(position, found - position));
        result.append(inserted);
        // The search goes on behind the match, so matches don't overlap and inserted text isn't
        // searched again. Replacing "aa" by "b" in "aaa" gives "ba".
        position = found + wanted.size();
    }
    result.append(text.substr(position));
    return make<NSString>(std::move(result));
}

Ref<NSString> stringByReplacingCharactersInSet_withString(NSString* self, NSCharacterSet* set, NSString* replacement) {
    if (!self)
        return nullptr;
    // Looks for a match first, so text without one costs no copy and comes back as the receiver.
    if (rangeOfCharacterFromSet(self->characters(), set, 0, NSMakeRange(0, self->length())).location == notFound)
        return self;
    Ref<NSMutableString> working = NSMutableString::stringWithString(self);
    replaceAllOccurrencesOfCharactersInSet_withString(working, set, replacement);
    return immutableCopy(working);
}

Ref<NSString> stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter_removeUndefinedKeys(
    NSString* self, NSDictionary* keys, NSString* startingDelimiter, NSString* endingDelimiter,
    bool removeUndefinedKeys) {
    // May live on the stack, since the key function is called only before this call returns.
    DictionaryKeys context{removeUndefinedKeys, keys};
    return stringByReplacingKeys_startingDelimiter_endingDelimiter_context(self, &valueFromDictionary,
                                                                           startingDelimiter, endingDelimiter, &context);
}

Ref<NSString> stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter(NSString* self, NSDictionary* keys,
                                                                                 NSString* startingDelimiter,
                                                                                 NSString* endingDelimiter) {
    return stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter_removeUndefinedKeys(
        self, keys, startingDelimiter, endingDelimiter, false);
}

// Copies the text piece by piece into a new string, asking keyFunction for each key it finds. With
// "$(" and ")" around keys, "Hi $(name)!" first copies "Hi ", then puts in the value for "name";
// the next pass copies "!" and reaches the end. Values go straight to the output, so delimiters
// inside them aren't looked at.
Ref<NSString> stringByReplacingKeys_startingDelimiter_endingDelimiter_context(NSString* self,
                                                                              TQReplacementKeyFunction keyFunction,
                                                                              NSString* startingDelimiter,
                                                                              NSString* endingDelimiter, void* context) {
    if (!self)
        return nullptr;
    if (self->length() == 0 || !startingDelimiter || startingDelimiter->length() == 0 || !endingDelimiter ||
        endingDelimiter->length() == 0)
        return self;
    // These views borrow the characters of the receiver and the delimiters, so keyFunction must
    // not change those strings while the loop runs.
    std::u16string_view text = self->characters();
    std::u16string_view start = startingDelimiter->characters(), end = endingDelimiter->characters();
    // A scan up to a delimiter that skips nothing: the text before it (or to the end).
    size_t position = 0;
    auto scanUpTo = [&](std::u16string_view delimiter) {
        // The search gives the largest size_t when it finds nothing; the minimum turns that into
        // the end of the text, so the rest is scanned.
        size_t found = std::min(text.find(delimiter, position), text.size());
        std::u16string_view scanned = text.substr(position, found - position);
        position = found;
        return scanned;
    };
    auto scanDelimiter = [&](std::u16string_view delimiter) {
        // At the end of the text the piece compared is empty, so a delimiter is not seen there and
        // the position stays.
        bool follows = text.substr(position, delimiter.size()) == delimiter;
        if (follows)
            position += delimiter.size();
        return follows;
    };
    std::u16string built;
    bool replaced = false;
    while (position < text.size()) {
        built.append(scanUpTo(start));
        bool sawStart = scanDelimiter(start);
        std::u16string_view key = scanUpTo(end);
        bool sawEnd = scanDelimiter(end);
        // An empty key isn't looked up; its delimiters are written back below.
        if (!key.empty()) {
            Ref<NSString> value = keyFunction(make<NSString>(std::u16string(key)), context);
            if (value) {
                built.append(value->characters());
                replaced = true;
                continue;
            }
        }
        // Puts back exactly what was read, each delimiter only if it was there, so a key without a
        // value leaves the text unchanged.
        if (sawStart)
            built.append(start);
        built.append(key);
        if (sawEnd)
            built.append(end);
    }
    // If no value was put in, the built text equals the receiver, which is returned instead.
    return replaced ? make<NSString>(std::move(built)) : Ref<NSString>(self);
}

// Goes through the matches on a working copy that the replacement is handed and may change, along
// with the range found. The end of the range moves with each edit so that it still covers the same
// original text. As the working copy may have changed, each search asks for its characters afresh.
Ref<NSString> stringByPerformingReplacement_onCharacters_options_range(NSString* self,
                                                                       const TQReplacementBlock& replacement,
                                                                       NSCharacterSet* characters, NSUInteger options,
                                                                       NSRange range) {
    if (!self)
        return nullptr;
    if (rangeOfCharacterFromSet(self->characters(), characters, options, range).location == notFound)
        return self;
    Ref<NSMutableString> working = NSMutableString::stringWithString(self);
    NSUInteger end = NSMaxRange(range);
    NSUInteger position = range.location;
    while (position < end) {
        // The replacement may have shortened the text behind the end it was given.
        NSUInteger limit = std::min(end, working->length());
        if (position >= limit)
            break;
        NSRange found =
            rangeOfCharacterFromSet(working->characters(), characters, options, NSMakeRange(position, limit - position));
        if (found.location == notFound)
            break;
        Ref<NSString> text = replacement(working, &found);
        if (text) {
            // The location is tested first, because the subtraction after it is unsigned and would
            // wrap round if the location lay beyond the text.
            if (found.location > working->length() || found.length > working->length() - found.location)
                break;  // the replacement moved the range off the text: nothing sound to replace
            working->replaceCharactersInRange_withString(found, text);
            // Signed, since a shorter text moves the end back. With the end at 10, replacing 1
            // character by 3 moves it to 12, and replacing 3 by 1 moves it to 8.
            int64_t movedEnd = int64_t(end) + int64_t(text->length()) - int64_t(found.length);
            end = NSUInteger(std::max<int64_t>(movedEnd, 0));
            // Continues behind the inserted text, so matching characters in it aren't replaced
            // again.
            position = found.location + text->length();
        } else {
            // Null means no change: the search goes on after the range, as the replacement left
            // it.
            position = NSMaxRange(found);
        }
    }
    // Reached once a match was found, so the result is a copy even if the replacement declined
    // each one.
    return immutableCopy(working);
}

Ref<NSString> stringByPerformingReplacement_onCharacters_context_options_range(NSString* self,
                                                                               TQReplacementFunction replacement,
                                                                               NSCharacterSet* characters,
                                                                               void* context, NSUInteger options,
                                                                               NSRange range) {
    // Wraps the plain function and its context in a block. The captures are by reference, which
    // holds because the block is used only during this call.
    return stringByPerformingReplacement_onCharacters_options_range(
        self, [&](NSMutableString* working, NSRange* found) { return replacement(working, found, context); },
        characters, options, range);
}

Ref<NSString> stringByPerformingReplacement_onCharacters(NSString* self, TQReplacementFunction replacement,
                                                         NSCharacterSet* characters) {
    // Must come before the range is built, which needs the receiver's length.
    if (!self)
        return nullptr;
    return stringByPerformingReplacement_onCharacters_context_options_range(self, replacement, characters, nullptr, 0,
                                                                            NSMakeRange(0, self->length()));
}
