/*
 * Formats sizes, frequencies and durations, stores text encodings as preference strings, and edits
 * strings by character set, pattern, case, path and padding. Text is handled as UTF-16 units,
 * mostly through views into the receiver, and a new string is built for the result; several
 * operations hand back the receiver itself when nothing changes. The character sets, the ICU
 * transliterator and the run of spaces are made on first use and kept for the life of the process.
 * A null receiver is accepted and gives null, 0 or false.
 */
#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"
#include "platform/Foundation/IANACharSetNames.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"

namespace {

// The view borrows the string's storage, so the string must outlive it and stay unchanged
// meanwhile.
std::u16string_view unitsOf(NSString* string) { return string ? string->characters() : std::u16string_view(); }

// substr cuts the count to what is there, so a text shorter than the prefix simply compares
// unequal.
bool hasPrefix(std::u16string_view text, std::u16string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The decimal value of the text as a 32-bit number, reading as the C library does.
CFStringEncoding decimalValue(std::u16string_view text) {
    // Text that does not begin with a number reads as 0, and a larger value keeps its low 32 bits.
    return CFStringEncoding(make<NSString>(std::u16string(text))->longLongValue());
}

Ref<NSString> removingUnits(NSString* self, TQCharacterSet* set) {
    std::u16string_view text = unitsOf(self);
    std::u16string kept;
    kept.reserve(text.size());
    for (unichar unit : text)
        if (!set->characterIsMember(unit))
            kept.push_back(unit);
    // Equal sizes mean that nothing was removed, and the receiver is returned without a copy.
    return kept.size() == text.size() ? Ref<NSString>(self) : make<NSString>(std::move(kept));
}

TQCharacterSet* lineEndUnits() {
    // The reference is given up on purpose of lifetime: the set is never released and can be
    // returned as a plain pointer.
    static TQCharacterSet* const set = make<TQCharacterSet>(NS("\r\n")).leakRef();
    return set;
}

icu::UnicodeString icuText(std::u16string_view text) {
    return icu::UnicodeString(text.data(), int32_t(text.size()));
}

std::u16string fromICU(const icu::UnicodeString& text) {
    return std::u16string(text.getBuffer(), size_t(text.length()));
}

icu::Transliterator* diacriticStripper() {
    static icu::Transliterator* const stripper = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Decomposing first splits an accented letter into its base and its mark, so that the mark
        // can be removed; what remains is then composed again. "é" becomes "e" and U+0301, and
        // then "e".
        icu::Transliterator* made = icu::Transliterator::createInstance(
            "NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status);
        // A failed creation is remembered as null, so callers must test the pointer before using
        // it.
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return stripper;
}

enum class CharacterKind { Lowercase, Uppercase, Digit };

// Sorts one unit into the three kinds and raises for anything else, so a space, an underscore or
// punctuation ends the caller's work with an exception.
CharacterKind kindOf(NSString* self, NSUInteger index) {
    static TQCharacterSet* const lowercase = make<TQCharacterSet>(NSCharacterSet::lowercaseLetterCharacterSet()).leakRef();
    static TQCharacterSet* const uppercase = make<TQCharacterSet>(NSCharacterSet::uppercaseLetterCharacterSet()).leakRef();
    static TQCharacterSet* const digits = make<TQCharacterSet>(NSCharacterSet::decimalDigitCharacterSet()).leakRef();
    unichar character = self->characterAtIndex(index);
    if (lowercase->characterIsMember(character))
        return CharacterKind::Lowercase;
    if (uppercase->characterIsMember(character))
        return CharacterKind::Uppercase;
    if (digits->characterIsMember(character))
        return CharacterKind::Digit;
    NSException::raise_format(
        NSInvalidArgumentException,
        NS("Character: %@, at index: %lu, not found in lowercase, uppercase, or decimal digit character sets"),
        make<NSString>(std::u16string(1, character)), index);
}

Ref<NSString> changingFirstUnit(NSString* self, UChar32 (*change)(UChar32)) {
    if (!self || self->length() == 0)
        return self;
    std::u16string text(self->characters());
    UChar32 changed = change(text[0]);
    // Only one unit is replaced, so a mapping that would need two is left out and the text keeps
    // its first unit.
    if (changed <= 0xFFFF)
        text[0] = char16_t(changed);
    return make<NSString>(std::move(text));
}

}  // namespace

// Reads "iana " plus a charset name, "cf " plus a number, or a bare number taken as an
// NSStringEncoding. "iana utf-8" looks up the name after the fifth unit, and "4" is converted from
// NSUTF8StringEncoding.
CFStringEncoding NSString_TQExtensions::cfStringEncodingForDefaultValue(NSString* value) {
    std::u16string_view text = unitsOf(value);
    CFStringEncoding encoding = kCFStringEncodingInvalidId;
    if (hasPrefix(text, u"iana "))
        encoding = CFStringConvertIANACharSetNameToEncoding(make<NSString>(std::u16string(text.substr(5))));
    else if (hasPrefix(text, u"cf "))
        encoding = decimalValue(text.substr(3));
    else if (hasPrefix(text, u"tarvel "))
        return kCFStringEncodingInvalidId;
    if (encoding != kCFStringEncodingInvalidId)
        return encoding;
    // Also reached when a prefixed form gave no encoding; such text starts with a letter, reads as
    // 0 and ends as invalid.
    NSStringEncoding platformEncoding = decimalValue(text);
    if (platformEncoding == 0)
        return kCFStringEncodingInvalidId;
    return CFStringConvertNSStringEncodingToEncoding(platformEncoding);
}

// Writes what cfStringEncodingForDefaultValue reads back. "0" stands for the invalid encoding
// because that reader treats a zero as no encoding.
Ref<NSString> NSString_TQExtensions::defaultValueForCFStringEncoding(CFStringEncoding encoding) {
    if (encoding == kCFStringEncodingInvalidId)
        return NS("0");
    NSString* name = CFStringConvertEncodingToIANACharSetName(encoding);
    // Names beginning with "x-" are not written; the numeric form is used for them, as it is for
    // encodings without a name.
    if (name && !name->hasPrefix(NS("x-")))
        return NSString::stringWithFormat(NS("iana %@"), name->lowercaseString());
    return NSString::stringWithFormat(NS("cf %lu"), encoding);
}

Ref<NSString> NSString_TQExtensions::abbreviatedStringForBytes(uint64_t bytes) {
    double quotient = double(bytes);
    // From 999.95 on, one decimal would be printed as 1000.0, so the next unit takes over there.
    if (quotient < 999.95)
        return NSString::stringWithFormat(NS("%d bytes"), int32_t(bytes));
    static NSString* const formats[] = {NS("%0.1f kB"), NS("%0.1f MB"), NS("%0.1f GB"), NS("%0.1f TB"),
                                        NS("%0.1f PB")};
    size_t unit = 0;
    quotient /= 1000.0;
    // 999949 bytes are 999.949 and print as "999.9 kB", while 999950 move on to "1.0 MB". The
    // check on unit stops at the last format, so the largest input prints as 18446.7 PB.
    while (quotient >= 999.95 && unit + 1 < std::size(formats)) {
        quotient /= 1000.0;
        ++unit;
    }
    return NSString::stringWithFormat(formats[unit], quotient);
}

Ref<NSString> NSString_TQExtensions::abbreviatedStringForHertz(uint64_t hertz) {
    auto frequency = double(hertz);
    // Each limit is the largest value that still prints below 1000 in its unit: 999900 gives
    // "999.9 KHz" and 999901 gives "1.0 MHz". Between 991 and 999 the result is "1.0 KHz".
    if (hertz <= 990)
        return NSString::stringWithFormat(NS("%u Hz"), uint32_t(hertz));
    if (hertz <= 999900)
        return NSString::stringWithFormat(NS("%0.1f KHz"), std::rint(frequency / 100) / 10);
    if (hertz <= 999999000)
        return NSString::stringWithFormat(NS("%0.1f MHz"), std::rint(frequency / 100000) / 10);
    if (hertz <= 999999990000)
        return NSString::stringWithFormat(NS("%0.1f GHz"), std::rint(frequency / 100000000) / 10);
    // Ten to the eleventh, as a single-precision number holds it.
    return NSString::stringWithFormat(NS("%0.1f THz"), std::rint(frequency / double(1e11f)) / 10);
}

Ref<NSString> NSString_TQExtensions::approximateStringForTimeInterval(double seconds) {
    auto interval = float(seconds);
    // Short times are rounded to five seconds, so 12 gives "about 10 seconds" and 58 already
    // counts as a minute. Anything that rounds to zero or below gives null.
    float byFive = std::rintf(interval / 5.0f) * 5.0f;
    if (byFive < 1.0f)
        return nullptr;
    if (byFive < 60.0f)
        return NSString::stringWithFormat(NS("about %d seconds"), int32_t(byFive));
    if (byFive < 100.0f)
        return NS("about a minute");
    // Longer times are rounded to half minutes. Adding 20 before the cut to whole minutes sends a
    // half minute down: 150 gives 170 / 60, which is 2, and 180 gives 200 / 60, which is 3.
    float byThirty = std::rintf(interval / 30.0f) * 30.0f;
    if (byThirty < 3600.0f)
        return NSString::stringWithFormat(NS("about %d minutes"), int32_t((byThirty + 20.0f) / 60.0f));
    // 3960 seconds are 1.1 hours, the first value for which the decimal form says more than "about
    // an hour".
    if (byThirty < 3960.0f)
        return NS("about an hour");
    return NSString::stringWithFormat(NS("about %.1f hours"), double(byThirty / 3600.0f));
}

Ref<NSString> NSString_TQExtensions::spacesOfLength(NSUInteger length) {
    static std::mutex lock;
    static auto* spaces = new std::u16string(16, u' ');
    // The lock covers the copy as well as the growth, because growing may move the shared buffer
    // while another thread reads it.
    std::lock_guard<std::mutex> guard(lock);
    // Doubling keeps the growth to a few steps: for 40 spaces the buffer goes from 16 to 32 to 64
    // and stays that long for later calls.
    while (spaces->size() < length)
        spaces->append(*spaces);
    return make<NSString>(spaces->substr(0, length));
}

Ref<NSString> NSString_TQExtensions::stringWithStrings(std::initializer_list<NSString*> strings) {
    std::u16string joined;
    for (NSString* string : strings) {
        // A null ends the list even if strings follow it, so {"a", null, "b"} gives "a".
        if (!string)
            break;
        joined.append(string->characters());
    }
    return make<NSString>(std::move(joined));
}

bool isPercentage(NSString* self) {
    std::u16string_view text = unitsOf(self);
    // The first unit that is neither digit nor point decides: "12.5%" is a percentage, "50" is not
    // because no such unit exists. What follows the sign is not looked at.
    size_t end = text.find_first_not_of(u"0123456789.");
    return end != std::u16string_view::npos && text[end] == u'%';
}

// Cuts the text into runs of one character kind and joins them with underscores: "parseURLString"
// gives "PARSE_URL_STRING" and "Item2" gives "ITEM_2". Null and empty text give null, and a
// character outside the three kinds raises in kindOf.
Ref<NSString> stringByUppercasingAndUnderscoringCaseChanges(NSString* self) {
    if (!self || self->length() == 0)
        return nullptr;
    std::u16string_view text = self->characters();
    std::vector<std::u16string> words;
    std::u16string word;
    NSUInteger length = self->length();
    for (NSUInteger start = 0; start < length;) {
        CharacterKind kind = kindOf(self, start);
        NSUInteger end = start + 1;
        while (end < length && kindOf(self, end) == kind)
            ++end;
        std::u16string_view run = text.substr(start, end - start);
        // word holds a capital set aside by the run before. That happens only when a lowercase run
        // follows, so this branch picks it up next and nothing is left over when the loop ends.
        if (kind != CharacterKind::Uppercase) {
            words.push_back(word + std::u16string(run));
            word.clear();
        } else if (end < length && kindOf(self, end) == CharacterKind::Lowercase) {
            // The last capital begins the next word: "URLString" is "URL" and "String".
            if (run.size() > 1)
                words.emplace_back(run.substr(0, run.size() - 1));
            word = std::u16string(run.substr(run.size() - 1));
        } else {
            words.emplace_back(run);
        }
        start = end;
    }
    std::u16string joined;
    for (const std::u16string& each : words) {
        if (!joined.empty())
            joined += u'_';
        joined += each;
    }
    return make<NSString>(std::move(joined))->uppercaseString();
}

Ref<NSString> stringByRemovingWhitespace(NSString* self) {
    return stringByRemovingCharactersInTQCharacterSet(self, TQCharacterSet::whitespaceTQCharacterSet());
}

Ref<NSString> stringByRemovingCharactersInTQCharacterSet(NSString* self, TQCharacterSet* set) {
    if (!self)
        return nullptr;
    if (self->length() == 0)
        return NS("");
    // Without a set there is nothing to remove, and the receiver comes back as it is.
    return set ? removingUnits(self, set) : Ref<NSString>(self);
}

Ref<NSString> stringByRemovingReturns(NSString* self) { return stringByRemovingCharactersInTQCharacterSet(self, lineEndUnits()); }

// Each pass removes every occurrence of the matched text and then searches again, because joining
// the rest can form a new match: removing "ab" from "aabb" leaves "ab", and then nothing.
Ref<NSString> stringByRemovingRegularExpression(NSString* self, TQRegularExpression* expression) {
    Ref<NSString> text = self;
    while (text && expression) {
        Ref<TQRegularExpressionMatch> match = expression->matchInString(text);
        // An empty match would remove nothing and be found again forever; any other match shortens
        // the text, so the loop ends.
        if (!match || match->matchRange().length == 0)
            break;
        text = text->stringByReplacingOccurrencesOfString_withString(match->matchString(), NS(""));
    }
    return text;
}

// The steps run in a fixed order, whatever the order of the flags, so with both case flags set the
// uppercase form wins. Case rules come from the locale given, or from the current one.
Ref<NSString> stringByNormalizingWithOptions_locale(NSString* self, uint32_t options, NSLocale* locale) {
    if (!self)
        return nullptr;
    Ref<NSLocale> rules = locale ? Ref<NSLocale>(locale) : NSLocale::currentLocale();
    icu::UnicodeString text = icuText(self->characters());
    if (options & TQStringNormalizationLowercase)
        text.toLower(rules->icuLocale());
    if (options & TQStringNormalizationUppercase)
        text.toUpper(rules->icuLocale());
    if ((options & TQStringNormalizationStripDiacritics) && diacriticStripper())
        diacriticStripper()->transliterate(text);
    std::u16string normalized = fromICU(text);
    if (options & TQStringNormalizationRemovePunctuation) {
        NSCharacterSet* punctuation = NSCharacterSet::punctuationCharacterSet();
        std::u16string kept;
        for (size_t index = 0; index < normalized.size();) {
            size_t start = index;
            UChar32 character;
            // Reads a whole code point and moves index past it, so a surrogate pair is tested as
            // one character and kept or dropped as a unit.
            U16_NEXT(normalized.data(), index, normalized.size(), character);
            if (!punctuation->longCharacterIsMember(uint32_t(character)))
                kept.append(normalized, start, index - start);
        }
        normalized = std::move(kept);
    }
    if (normalized == self->characters())
        return self;
    return make<NSString>(std::move(normalized));
}

// Makes the length exact in both directions: "abc" to 5 gains two spaces, and to 2 becomes "ab".
Ref<NSString> stringByPaddingToLength(NSString* self, NSUInteger length) {
    if (!self || self->length() == length)
        return self;
    if (length < self->length())
        return self->substringToIndex(length);
    return self->stringByAppendingString(NSString_TQExtensions::spacesOfLength(length - self->length()));
}

// Resolves "." and ".." by text alone, without asking the file system: "/a/./b/../c" becomes
// "/a/c". The empty component before a leading slash is kept as the root, and other empty ones
// stay too, so a trailing slash survives.
Ref<NSString> stringByNormalizingPath(NSString* self) {
    if (!self)
        return nullptr;
    std::u16string_view text = self->characters();
    std::vector<std::u16string_view> kept;
    bool absolute = !text.empty() && text.front() == u'/';
    size_t start = 0;
    for (;;) {
        size_t slash = text.find(u'/', start);
        std::u16string_view component = text.substr(start, slash == std::u16string_view::npos ? slash : slash - start);
        if (component == u"..") {
            // Neither the root of an absolute path nor nothing can be taken back.
            if (kept.size() > (absolute ? 1u : 0u))
                kept.pop_back();
        } else if (component != u".") {
            kept.push_back(component);
        }
        if (slash == std::u16string_view::npos)
            break;
        start = slash + 1;
    }
    std::u16string joined;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            joined += u'/';
        joined += kept[i];
    }
    return make<NSString>(std::move(joined));
}

unichar firstCharacter(NSString* self) { return self && self->length() ? self->characterAtIndex(0) : 0; }

unichar lastCharacter(NSString* self) { return self && self->length() ? self->characterAtIndex(self->length() - 1) : 0; }

Ref<NSString> lowercaseFirst(NSString* self) { return changingFirstUnit(self, u_tolower); }

Ref<NSString> uppercaseFirst(NSString* self) { return changingFirstUnit(self, u_toupper); }

Ref<NSString> stringByApplyingDeferredCFEncoding(NSString* self, CFStringEncoding encoding) {
    if (!self)
        return nullptr;
    // The encoding matters only for text that carries byte characters; other text is returned
    // unchanged in content.
    if (TQStringHasByteCharacters(self))
        return TQStringByPlatformDecodingByteCharacters(self, encoding);
    return NSString::stringWithString(self);
}

// The result includes the string searched for: "key=value" from "=" is "=value". Null means that
// it was not found.
Ref<NSString> substringStartingWithString(NSString* self, NSString* string) {
    if (!self || !string)
        return nullptr;
    NSRange found = self->rangeOfString(string);
    return found.location == NSUInteger(NSNotFound) ? nullptr : self->substringFromIndex(found.location);
}

Ref<NSString> substringStartingAfterString(NSString* self, NSString* string) {
    if (!self || !string)
        return nullptr;
    NSRange found = self->rangeOfString(string);
    // Starts at the end of the match, so "key=value" after "=" is "value", and a match at the very
    // end gives an empty string, not null.
    return found.location == NSUInteger(NSNotFound) ? nullptr : self->substringFromIndex(NSMaxRange(found));
}

Ref<NSString> regularExpressionForLiteralString(NSString* self) {
    if (!self)
        return nullptr;
    std::u16string escaped;
    for (unichar unit : self->characters()) {
        // Each unit in this list gets a backslash before it, so "a+b (c)" becomes "a\+b \(c\)" and
        // the pattern matches those characters themselves.
        if (std::u16string_view(u"^$.[()|\\?*+").find(unit) != std::u16string_view::npos)
            escaped += u'\\';
        escaped += unit;
    }
    return make<NSString>(std::move(escaped));
}
