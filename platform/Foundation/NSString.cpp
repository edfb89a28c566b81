/*
 * Creates, slices, compares, searches, converts and hashes strings through views of their UTF-16
 * units. The short forms of comparing and searching pass on to the forms with options and a range,
 * which check the range and then work on a slice. Methods that yield changed text build a new
 * string and leave the receiver as it was. The state that const methods may still change is the
 * cached hash: hash() fills it, isEqual() uses it to reject unequal strings early, and zero stands
 * for not yet known.
 */
#include "platform/Foundation/NSString.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/ObjectBlock.h"
#include "platform/Foundation/RangeCheck.h"
#include "platform/Foundation/ShortTextWords.h"
#include "platform/Foundation/StringSearch.h"
#include "platform/Foundation/UnicodeConversion.h"

VORN_DEFINE_CLASS(NSString, NSObject)

namespace {

// ASCII white space only: a no-break space before a number ends the reading with no digits found.
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

// Copies the leading part of the text that looks like a number into ASCII for the C parsers. "
// -12.5e3kg" gives "-12.5e3" with fractions allowed and "-12" without. The result may be empty or
// incomplete, such as "5e", and the parsers then use what is valid.
std::string leadingNumberText(std::u16string_view text, bool allowFraction) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        number.push_back(static_cast<char>(text[i++]));
    bool sawExponent = false;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            // The casts to char lose nothing, since only ASCII digits, signs, points and exponent
            // letters get this far.
            number.push_back(static_cast<char>(c));
        } else if (allowFraction && c == u'.' && number.find('.') == std::string::npos && !sawExponent) {
            number.push_back('.');
        } else if (allowFraction && (c == u'e' || c == u'E') && !sawExponent) {
            sawExponent = true;
            number.push_back('e');
            // A sign is taken only straight after the exponent letter, and the index moves past it
            // here. Anywhere else after the start a sign ends the number, so "3-4" gives "3".
            if (i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-'))
                number.push_back(static_cast<char>(text[++i]));
        } else {
            break;
        }
    }
    return number;
}

// FNV-1a over the UTF-16 units, which ASCII bytes equal. Four units a step: the multiplies
// form one chain whatever the loop does, and counting unit by unit cost about as much again.
template <class Unit>
uint32_t hashOfUnits(std::basic_string_view<Unit> units) {
    uint32_t hash = 2166136261u;
    // Each unit is widened to 16 bits first. A signed byte from 0x80 up would be sign-extended and
    // hash differently from its UTF-16 unit, so callers with bytes must pass ASCII only.
    auto mix = [&hash](Unit unit) { hash = (hash ^ static_cast<char16_t>(unit)) * 16777619u; };
    const Unit* unit = units.data();
    const Unit* end = unit + units.size();
    for (; end - unit >= 4; unit += 4) {
        mix(unit[0]);
        mix(unit[1]);
        mix(unit[2]);
        mix(unit[3]);
    }
    // The up to three units left over go through the same mixing step, so the result equals that
    // of a plain loop over all units.
    for (; unit != end; ++unit)
        mix(*unit);
    return hash;
}

}  // namespace

Ref<NSString> NSString::string() { return make<NSString>(); }

Ref<NSString> NSString::stringWithUTF16(std::u16string characters) { return make<NSString>(std::move(characters)); }

Ref<NSString> NSString::stringWithCharacters_length(const unichar* characters, NSUInteger length) {
    return make<NSString>(std::u16string(characters, length));
}

namespace {

// Text past ASCII, out of line: the usual ASCII text then costs no more than its check.
[[gnu::noinline]] Ref<NSString> stringPastASCII(std::string_view utf8, ObjectBlock* block) {
    // Invalid UTF-8 gives a null string here, and the public creators hand that null on to their
    // callers.
    std::optional<std::u16string> characters = utf16FromUTF8(utf8);
    if (!characters)
        return nullptr;
    // A null block means an ordinary object of its own.
    return block ? block->make<NSString>(*characters) : make<NSString>(*characters);
}

}  // namespace

// ASCII, the usual name or key, widens straight into the string.
Ref<NSString> NSString::stringWithUTF8String(std::string_view utf8) {
    if (short_text::isASCII(utf8))
        return make<NSString>(UTF16Buffer::Latin1{utf8});
    return stringPastASCII(utf8, nullptr);
}

Ref<NSString> NSString::stringWithUTF8String_inBlock(std::string_view utf8, ObjectBlock& block) {
    if (short_text::isASCII(utf8))
        return block.make<NSString>(UTF16Buffer::Latin1{utf8});
    return stringPastASCII(utf8, &block);
}

Ref<NSString> NSString::hashedStringWithUTF8String_inBlock(std::string_view utf8, ObjectBlock& block) {
    // Other text is hashed when first asked.
    if (!short_text::isASCII(utf8))
        return stringPastASCII(utf8, &block);
    Ref<NSString> string = block.make<NSString>(UTF16Buffer::Latin1{utf8});
    // The units just widened, rather than the bytes: a unit needs no sign extension first.
    string->_hash.store(hashOfUnits(string->characters()), std::memory_order_relaxed);
    return string;
}

// A null argument gives an empty string, not null. The units are copied, so a mutable source can
// change later without effect here.
Ref<NSString> NSString::stringWithString(NSString* string) {
    return make<NSString>(string ? string->characters() : std::u16string_view());
}

Ref<NSString> NSString::stringWithFormatArguments(NSString* format, std::initializer_list<FormatArg> arguments) {
    if (!format)
        NSException::raise(NSInvalidArgumentException, NS("+[NSString stringWithFormat:]: nil format"));
    return make<NSString>(formatUTF16(format->characters(), std::span(arguments.begin(), arguments.size())));
}

unichar NSString::characterAtIndex(NSUInteger index) const {
    // The index must be below the length. The view would not check it, so without this test the
    // read below could go past the text.
    if (index >= characters().size()) {
        NSException::raise(NSRangeException,
                           NSString::stringWithFormat(NS("-[NSString characterAtIndex:]: index %u beyond bounds %u"),
                                                      index, length()));
    }
    return characters()[index];
}

void NSString::getCharacters_range(unichar* buffer, NSRange range) const {
    NSCheckRange(this, "getCharacters:range:", range, length());
    // string_view::copy takes the count before the position. The buffer must hold range.length
    // units, and no closing zero is written.
    characters().copy(buffer, range.length, range.location);
}

std::string NSString::UTF8String() const { return utf8FromUTF16(characters()); }

Ref<NSString> NSString::substringWithRange(NSRange range) {
    NSCheckRange(this, "substringWithRange:", range, length());
    // The whole range needs no new string, as an immutable one can be shared. A mutable string
    // must be copied, or later edits would show in the substring.
    if (range.location == 0 && range.length == length() && !isKindOfClass(NSMutableString::classObject()))
        return this;
    return make<NSString>(characters().substr(range.location, range.length));
}

Ref<NSString> NSString::substringFromIndex(NSUInteger index) {
    // Checked before the subtraction below: with a length of 3 and an index of 5, length() - index
    // would wrap round to a huge unsigned value.
    NSCheckRange(this, "substringFromIndex:", NSRange{index, 0}, length());
    return substringWithRange(NSRange{index, length() - index});
}

Ref<NSString> NSString::substringToIndex(NSUInteger index) {
    NSCheckRange(this, "substringToIndex:", NSRange{0, index}, length());
    return substringWithRange(NSRange{0, index});
}

bool NSString::isEqualToString(NSString* other) const { return other && characters() == other->characters(); }

NSComparisonResult NSString::compare(NSString* other) const { return compare_options(other, 0); }

NSComparisonResult NSString::compare_options(NSString* other, NSUInteger options) const {
    return compare_options_range(other, options, NSRange{0, length()});
}

NSComparisonResult NSString::compare_options_range(NSString* other, NSUInteger options, NSRange range) const {
    // The range is checked before the null test, so a bad range raises even when there is nothing
    // to compare with. It narrows the receiver only; the other string is compared whole.
    NSCheckRange(this, "compare:options:range:", range, length());
    if (!other)
        return NSOrderedDescending;
    return compareUTF16(characters().substr(range.location, range.length), other->characters(),
                        options);
}

NSComparisonResult NSString::caseInsensitiveCompare(NSString* other) const {
    return compare_options(other, NSCaseInsensitiveSearch);
}

bool NSString::hasPrefix(NSString* prefix) const {
    // An empty prefix answers false, whereas starts_with alone would answer true for every string.
    // hasSuffix keeps the same rule.
    return prefix && prefix->length() > 0 && characters().starts_with(prefix->characters());
}

bool NSString::hasSuffix(NSString* suffix) const {
    return suffix && suffix->length() > 0 && characters().ends_with(suffix->characters());
}

NSRange NSString::rangeOfString(NSString* other) const { return rangeOfString_options(other, 0); }

NSRange NSString::rangeOfString_options(NSString* other, NSUInteger options) const {
    return rangeOfString_options_range(other, options, NSRange{0, length()});
}

NSRange NSString::rangeOfString_options_range(NSString* other, NSUInteger options, NSRange range) const {
    NSCheckRange(this, "rangeOfString:options:range:", range, length());
    if (!other)
        return NSRange{static_cast<NSUInteger>(NSNotFound), 0};
    NSRange found = searchUTF16(characters().substr(range.location, range.length),
                                other->characters(), options);
    // The search saw only the slice, so its location is moved back to the whole string: "c" in
    // "abcabc" within {3, 3} is found at 2 and reported at 5. The not-found mark must stay
    // unshifted or callers would not recognize it.
    if (found.location != static_cast<NSUInteger>(NSNotFound))
        found.location += range.location;
    return found;
}

Ref<NSString> NSString::stringByAppendingString(NSString* other) {
    if (!other)
        NSException::raise(NSInvalidArgumentException, NS("-[NSString stringByAppendingString:]: nil argument"));
    return make<NSString>(std::u16string(characters()).append(other->characters()));
}

Ref<NSString> NSString::stringByReplacingOccurrencesOfString_withString(NSString* target, NSString* replacement) {
    // All three cases raise. Null is not taken as an empty replacement, but an empty replacement
    // string is allowed and deletes the target.
    if (!target || !replacement || target->length() == 0)
        NSException::raise(NSInvalidArgumentException,
                           NS("-[NSString stringByReplacingOccurrencesOfString:withString:]: nil or empty argument"));
    // The replacing is done in a mutable copy, which begins with the receiver's units, so the
    // receiver's length is the right range for it. The result is copied out again as an immutable
    // string.
    auto copy = make<NSMutableString>(characters());
    copy->replaceOccurrencesOfString_withString_options_range(target, replacement, 0, NSRange{0, length()});
    return make<NSString>(std::u16string(copy->characters()));
}

Ref<NSArray> NSString::componentsSeparatedByString(NSString* separator) {
    auto components = make<NSMutableArray>();
    // An empty separator would be found at every start without moving it on, and the loop below
    // would never end. The receiver itself becomes the single component.
    if (!separator || separator->length() == 0) {
        components->addObject(this);
        return components;
    }
    std::u16string_view text = characters();
    std::u16string_view sep = separator->characters();
    size_t start = 0;
    // Adjacent and outer separators give empty components: "a,,b," split at "," gives "a", "", "b"
    // and "". There is always one component more than there are separators found.
    while (true) {
        size_t found = text.find(sep, start);
        if (found == std::u16string_view::npos) {
            components->addObject(make<NSString>(std::u16string(text.substr(start))));
            break;
        }
        components->addObject(make<NSString>(std::u16string(text.substr(start, found - start))));
        start = found + sep.size();
    }
    return components;
}

Ref<NSString> NSString::lowercaseString() {
    icu::UnicodeString text(characters().data(), static_cast<int32_t>(characters().size()));
    // The root locale makes the result independent of the user's language; Turkish rules, for
    // example, would turn "I" into a dotless i.
    text.toLower(icu::Locale::getRoot());
    return make<NSString>(std::u16string(text.getBuffer(), static_cast<size_t>(text.length())));
}

Ref<NSString> NSString::uppercaseString() {
    icu::UnicodeString text(characters().data(), static_cast<int32_t>(characters().size()));
    text.toUpper(icu::Locale::getRoot());
    // The length is taken from the converted text, since case changes can lengthen it: "ß" becomes
    // "SS".
    return make<NSString>(std::u16string(text.getBuffer(), static_cast<size_t>(text.length())));
}

// Works by code point. Only white space starts a new word, so "well-known FACT" becomes
// "Well-known Fact". Each character is converted by itself, without regard to its neighbours.
Ref<NSString> NSString::capitalizedString() {
    icu::UnicodeString result;
    bool startOfWord = true;
    for (int32_t i = 0; i < static_cast<int32_t>(characters().size());) {
        UChar32 c;
        // Moves i on by one unit, or by two for a surrogate pair, which is why the loop header has
        // no step.
        U16_NEXT(characters().data(), i, static_cast<int32_t>(characters().size()), c);
        if (u_isUWhiteSpace(c)) {
            result.append(c);
            startOfWord = true;
            continue;
        }
        icu::UnicodeString piece(c);
        // Title case is not always upper case: the single letter U+01C6 becomes U+01C5 here, while
        // upper case would give U+01C4.
        if (startOfWord)
            piece.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_NO_BREAK_ADJUSTMENT | U_TITLECASE_NO_LOWERCASE);
        else
            piece.toLower(icu::Locale::getRoot());
        result.append(piece);
        startOfWord = false;
    }
    return make<NSString>(std::u16string(result.getBuffer(), static_cast<size_t>(result.length())));
}

int32_t NSString::intValue() const {
    // Read as 64 bits first so that the clamping below sees the real size: "3000000000" gives
    // 2147483647 and does not wrap to a negative number.
    long long value = longLongValue();
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

long long NSString::longLongValue() const {
    std::string number = leadingNumberText(characters(), false);
    // Text without digits gives 0, and strtoll itself stops at the limits of long long when the
    // number is too large.
    return std::strtoll(number.c_str(), nullptr, 10);
}

double NSString::doubleValue() const {
    std::string number = leadingNumberText(characters(), true);
    // strtod reads the longest valid start, so an exponent letter without digits is ignored and
    // "5e" gives 5.
    return std::strtod(number.c_str(), nullptr);
}

bool NSString::boolValue() const {
    static const std::u16string_view words[] = {u"yes", u"y", u"true"};
    if (characters() == u"1")
        return true;
    for (std::u16string_view word : words) {
        // The sizes must match first, because std::equal takes the second text by its start alone
        // and would read past a shorter one. The words are lower case, and each letter may also
        // match its ASCII capital.
        if (characters().size() == word.size() &&
            std::equal(word.begin(), word.end(), characters().begin(),
                       [](char16_t lower, char16_t c) { return c == lower || c == lower - u'a' + u'A'; }))
            return true;
    }
    return false;
}

Ref<NSString> NSString::description() { return this; }

bool NSString::isEqual(NSObject* other) {
    if (other == this)
        return true;
    if (!other || !other->isKindOfClass(classObject()))
        return false;
    auto* string = static_cast<NSString*>(other);
    if (length() != string->length())
        return false;
    uint32_t hash = _hash.load(std::memory_order_relaxed);
    uint32_t otherHash = string->_hash.load(std::memory_order_relaxed);
    // Only two known and different hashes prove anything. Zero means unknown, and equal hashes can
    // belong to different texts, so in those cases the units are compared.
    if (hash != 0 && otherHash != 0 && hash != otherHash)
        return false;
    return characters() == string->characters();
}

NSUInteger NSString::hash() {
    uint32_t known = _hash.load(std::memory_order_relaxed);
    if (known != 0)
        return known;
    uint32_t hash = hashOfUnits(characters());
    // Relaxed order is enough: threads that race here work out the same value from the same units,
    // and one that misses the stored value just computes it again. A text whose hash happens to be
    // 0 is hashed at each call.
    _hash.store(hash, std::memory_order_relaxed);
    return hash;
}

std::optional<uint32_t> NSString::hashOfASCII(std::string_view text) {
    // Other text is refused because its UTF-8 bytes are not its UTF-16 units, so hashing the bytes
    // would not match hash().
    if (!short_text::isASCII(text))
        return std::nullopt;
    return hashOfUnits(text);
}

bool NSString::isEqualToASCII(std::string_view text) const {
    std::u16string_view units = characters();
    // Equal sizes keep std::equal within the bytes. The unsigned cast stops a byte such as 0xE9
    // from being widened to 0xFFE9.
    return units.size() == text.size() &&
           std::equal(units.begin(), units.end(), text.begin(),
                      [](char16_t unit, char byte) { return unit == static_cast<unsigned char>(byte); });
}

// No units are copied: an immutable string can stand for its own copy.
id NSString::copy() { return this; }

id NSString::mutableCopy() { return make<NSMutableString>(characters()); }
