/*
 * Represents a set of code points as an ICU UnicodeSet and passes membership, equality and set
 * arithmetic on to it. Strings and ranges are first turned into members by unitsOf and clampRange,
 * which settle null, empty and out-of-range input for the factories and the mutators alike. The
 * standard sets are built on first use and shared by all callers, while the other factories and
 * the copies give each object members of its own. Only the mutable subclass changes its members
 * after construction.
 */
#include "platform/Foundation/NSCharacterSet.h"

#include <unicode/uniset.h>

#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSCharacterSet, NSObject)
VORN_DEFINE_CLASS(NSMutableCharacterSet, NSCharacterSet)

namespace {

constexpr UChar32 kLastCodePoint = 0x10FFFF;
// A plane has 65536 code points at one bit each: 65536 / 8 = 8192 bytes.
constexpr size_t kPlaneBytes = 8192;

// The standard sets are made once from a property pattern and live for the whole process.
NSCharacterSet* standardSet(const char16_t* pattern) {
    // A pattern ICU cannot parse raises an exception instead of passing as an empty set. leakRef
    // gives up the only owner's claim, so the set is never freed.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet members(icu::UnicodeString(pattern), status);
    if (U_FAILURE(status))
        NSException::raise(NSInternalInconsistencyException, NS("NSCharacterSet: bad property pattern"));
    return make<NSCharacterSet>(members).leakRef();
}

// Adds UTF-16 units one by one, so a character above U+FFFF goes in as its two surrogates. Null
// gives the empty set.
icu::UnicodeSet unitsOf(NSString* string) {
    icu::UnicodeSet members;
    if (string) {
        for (char16_t unit : string->characters())
            members.add(unit);
    }
    return members;
}

// The code points of an NSRange, cut at the last code point; empty when it starts beyond it.
bool clampRange(NSRange range, UChar32& first, UChar32& last) {
    // On false, first and last are left unset, so callers may read them only after true.
    if (range.length == 0 || range.location > static_cast<NSUInteger>(kLastCodePoint))
        return false;
    first = static_cast<UChar32>(range.location);
    uint64_t end = static_cast<uint64_t>(range.location) + range.length - 1;
    // Location 0x10FFF0 with length 0x20 would end at 0x1000F past the first plane's worth of the
    // last one, so the end is cut to 0x10FFFF.
    last = static_cast<UChar32>(end > static_cast<uint64_t>(kLastCodePoint) ? kLastCodePoint : end);
    return true;
}

// Sets bits first to last; whole bytes in between are filled at once.
void setBits(std::vector<uint8_t>& bitmap, size_t first, size_t last) {
    // Code point c is bit c & 7 of byte c >> 3, and the bitmap must already reach last. For 5 to
    // 20, the first loop sets bits 5 to 7 of byte 0, the second fills byte 1, and the third sets
    // bits 0 to 4 of byte 2.
    size_t c = first;
    for (; c <= last && (c & 7) != 0; ++c)
        bitmap[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
    for (; c + 7 <= last; c += 8)
        bitmap[c >> 3] = 0xFF;
    for (; c <= last; ++c)
        bitmap[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
}

}  // namespace

NSCharacterSet::NSCharacterSet() : _members(std::make_unique<icu::UnicodeSet>()) {}

NSCharacterSet::NSCharacterSet(const icu::UnicodeSet& members) : _members(std::make_unique<icu::UnicodeSet>(members)) {}

NSCharacterSet::~NSCharacterSet() = default;

Ref<NSCharacterSet> NSCharacterSet::characterSetWithCharactersInString(NSString* string) {
    return make<NSCharacterSet>(unitsOf(string));
}

Ref<NSCharacterSet> NSCharacterSet::characterSetWithRange(NSRange range) {
    icu::UnicodeSet members;
    UChar32 first, last;
    if (clampRange(range, first, last))
        members.add(first, last);
    return make<NSCharacterSet>(members);
}

NSCharacterSet* NSCharacterSet::whitespaceCharacterSet() {
    // The doubled backslash leaves the escape for ICU to read. A bare tab in the pattern would be
    // skipped as white space and be missing from the set.
    static NSCharacterSet* const set = standardSet(u"[[:Zs:]\\u0009]");
    return set;
}

NSCharacterSet* NSCharacterSet::whitespaceAndNewlineCharacterSet() {
    // Z also covers the line and paragraph separators U+2028 and U+2029, which Zs does not.
    static NSCharacterSet* const set = standardSet(u"[[:Z:]\\u0009-\\u000D\\u0085]");
    return set;
}

NSCharacterSet* NSCharacterSet::newlineCharacterSet() {
    static NSCharacterSet* const set = standardSet(u"[\\u000A-\\u000D\\u0085\\u2028\\u2029]");
    return set;
}

NSCharacterSet* NSCharacterSet::decimalDigitCharacterSet() {
    static NSCharacterSet* const set = standardSet(u"[:Nd:]");
    return set;
}

NSCharacterSet* NSCharacterSet::letterCharacterSet() {
    // Marks are included, so a combining accent counts as part of a word.
    static NSCharacterSet* const set = standardSet(u"[[:L:][:M:]]");
    return set;
}

NSCharacterSet* NSCharacterSet::alphanumericCharacterSet() {
    // N is wider than the decimal digits: superscript two, U+00B2, is a member here but not of
    // decimalDigitCharacterSet.
    static NSCharacterSet* const set = standardSet(u"[[:L:][:M:][:N:]]");
    return set;
}

NSCharacterSet* NSCharacterSet::uppercaseLetterCharacterSet() {
    // Lt adds titlecase letters such as U+01C5.
    static NSCharacterSet* const set = standardSet(u"[[:Lu:][:Lt:]]");
    return set;
}

NSCharacterSet* NSCharacterSet::lowercaseLetterCharacterSet() {
    static NSCharacterSet* const set = standardSet(u"[:Ll:]");
    return set;
}

NSCharacterSet* NSCharacterSet::punctuationCharacterSet() {
    static NSCharacterSet* const set = standardSet(u"[:P:]");
    return set;
}

bool NSCharacterSet::characterIsMember(unichar character) const { return _members->contains(character); }

bool NSCharacterSet::longCharacterIsMember(uint32_t character) const {
    // The bound is tested before the cast, because a value above 0x7FFFFFFF would turn negative as
    // a UChar32.
    return character <= static_cast<uint32_t>(kLastCodePoint) && _members->contains(static_cast<UChar32>(character));
}

Ref<NSCharacterSet> NSCharacterSet::invertedSet() const {
    // Works on a copy, so this set stays as it is. The complement runs over all code points from 0
    // to 0x10FFFF.
    icu::UnicodeSet inverse(*_members);
    inverse.complement();
    return make<NSCharacterSet>(inverse);
}

Ref<NSData> NSCharacterSet::bitmapRepresentation() const {
    // All 17 planes form one flat bitmap, so a range that crosses a plane border needs no
    // splitting.
    std::vector<uint8_t> planes(17 * kPlaneBytes, 0);
    std::vector<bool> planeUsed(17, false);
    for (int32_t i = 0; i < _members->getRangeCount(); ++i) {
        auto first = static_cast<size_t>(_members->getRangeStart(i));
        auto last = static_cast<size_t>(_members->getRangeEnd(i));
        for (size_t plane = first >> 16; plane <= last >> 16; ++plane)
            planeUsed[plane] = true;
        setBits(planes, first, last);
    }
    // Plane 0 is written even when empty and has no index byte. Each later plane in use follows as
    // its number and its 8192 bytes: a set holding only U+1F600 takes 8192 + 1 + 8192 = 16385
    // bytes.
    std::vector<uint8_t> bytes(planes.begin(), planes.begin() + kPlaneBytes);
    for (size_t plane = 1; plane < 17; ++plane) {
        if (!planeUsed[plane])
            continue;
        bytes.push_back(static_cast<uint8_t>(plane));
        auto start = planes.begin() + static_cast<std::ptrdiff_t>(plane * kPlaneBytes);
        bytes.insert(bytes.end(), start, start + kPlaneBytes);
    }
    return make<NSData>(std::move(bytes));
}

bool NSCharacterSet::isEqual(NSObject* other) {
    auto* set = cast<NSCharacterSet>(other);
    return set && *set->_members == *_members;
}

// Comes from the members, as equality does, so equal sets hash alike. Changing a mutable set can
// change its hash, so it should not be altered while it serves as a key.
NSUInteger NSCharacterSet::hash() { return static_cast<NSUInteger>(_members->hashCode()); }

id NSCharacterSet::copy() { return make<NSCharacterSet>(*_members); }

id NSCharacterSet::mutableCopy() { return make<NSMutableCharacterSet>(*_members); }

Ref<NSMutableCharacterSet> NSMutableCharacterSet::characterSetWithCharactersInString(NSString* string) {
    return make<NSMutableCharacterSet>(unitsOf(string));
}

void NSMutableCharacterSet::addCharactersInRange(NSRange range) {
    UChar32 first, last;
    if (clampRange(range, first, last))
        _members->add(first, last);
}

void NSMutableCharacterSet::removeCharactersInRange(NSRange range) {
    UChar32 first, last;
    // An empty range, or one that starts past the last code point, removes nothing.
    if (clampRange(range, first, last))
        _members->remove(first, last);
}

void NSMutableCharacterSet::addCharactersInString(NSString* string) { _members->addAll(unitsOf(string)); }

void NSMutableCharacterSet::removeCharactersInString(NSString* string) { _members->removeAll(unitsOf(string)); }

void NSMutableCharacterSet::formUnionWithCharacterSet(NSCharacterSet* other) {
    if (other)
        _members->addAll(other->members());
}

void NSMutableCharacterSet::formIntersectionWithCharacterSet(NSCharacterSet* other) {
    // Null counts as the empty set, so intersecting with it leaves nothing, while a union with it
    // changes nothing.
    if (other)
        _members->retainAll(other->members());
    else
        _members->clear();
}

void NSMutableCharacterSet::invert() { _members->complement(); }

// Gives an immutable set with its own members, so later changes here do not reach the copy.
id NSMutableCharacterSet::copy() { return make<NSCharacterSet>(*_members); }
