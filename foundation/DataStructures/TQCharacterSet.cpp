/*
 * Builds, combines and describes a fixed bitmap holding one bit per UTF-16 unit. The constructors
 * taking a source first delegate to the default one, which clears the bitmap, and then add the
 * source's members. Set operations work a byte at a time, OR to add and AND with the complement to
 * remove, while ranges and strings go unit by unit through addCharacter and removeCharacter. A
 * null source leaves the set as it was.
 */
#include "foundation/DataStructures/TQCharacterSet.h"

#include <algorithm>
#include <cstring>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQCharacterSet, KZObject)

namespace {

// Calls apply for every unit of the range up to U+FFFF.
template <class Apply>
void forUnitsInRange(NSRange range, Apply apply) {
    // The zero-length test must come first: with location 0 and length 0 the subtraction below
    // would wrap to a huge end, and the clamp would turn an empty range into the whole set.
    if (range.length == 0 || range.location > 0xFFFF)
        return;
    // The sum is made in 64 bits so that a large length cannot wrap. Location 0xFF00 with length
    // 0x200 ends at 0x100FF, which is cut to 0xFFFF.
    auto last = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(range.location) + range.length - 1, 0xFFFF));
    // The counter is wider than unichar on purpose. A 16-bit counter would wrap from 0xFFFF to 0,
    // and the loop would not end when last is 0xFFFF.
    for (uint32_t c = range.location; c <= last; ++c)
        apply(static_cast<unichar>(c));
}

Ref<NSString> unitString(unichar unit) { return NSString::stringWithCharacters_length(&unit, 1); }

}  // namespace

// The bitmap has no initializer of its own, and the delegating constructors OR into it, so it has
// to be zeroed here.
TQCharacterSet::TQCharacterSet() { removeAllCharacters(); }

TQCharacterSet::TQCharacterSet(NSCharacterSet* characterSet) : TQCharacterSet() {
    addCharactersFromCharacterSet(characterSet);
}

TQCharacterSet::TQCharacterSet(TQCharacterSet* characterSet) : TQCharacterSet() {
    addCharactersFromTQCharacterSet(characterSet);
}

TQCharacterSet::TQCharacterSet(NSString* string) : TQCharacterSet() { addCharactersInString(string); }

Ref<TQCharacterSet> TQCharacterSet::characterSetWithString(NSString* string) { return make<TQCharacterSet>(string); }

TQCharacterSet* TQCharacterSet::whitespaceTQCharacterSet() {
    // Built on the first call. leakRef gives up the owning reference, so the set is never
    // destroyed and callers receive a borrowed pointer to the same object.
    static TQCharacterSet* const set = make<TQCharacterSet>(NS(" \t\r\n")).leakRef();
    return set;
}

void TQCharacterSet::addCharactersInRange(NSRange range) {
    forUnitsInRange(range, [this](unichar c) { addCharacter(c); });
}

void TQCharacterSet::removeCharactersInRange(NSRange range) {
    forUnitsInRange(range, [this](unichar c) { removeCharacter(c); });
}

void TQCharacterSet::addCharactersFromTQCharacterSet(TQCharacterSet* other) {
    if (!other)
        return;
    for (size_t i = 0; i < kBitmapBytes; ++i)
        bitmapRep[i] |= other->bitmapRep[i];
}

void TQCharacterSet::removeCharactersFromTQCharacterSet(TQCharacterSet* other) {
    if (!other)
        return;
    // With "abc", byte 12 is 0x0E; removing "ab", which is 0x06, leaves 0x08, the bit for 'c'.
    // Passing the set itself empties it.
    for (size_t i = 0; i < kBitmapBytes; ++i)
        bitmapRep[i] &= static_cast<uint8_t>(~other->bitmapRep[i]);
}

void TQCharacterSet::addCharactersFromCharacterSet(NSCharacterSet* other) {
    if (!other)
        return;
    // The first 8192 bytes are the Basic Multilingual Plane.
    Ref<NSData> bitmap = other->bitmapRepresentation();
    // Relies on the bitmap holding at least kBitmapBytes bytes. Data for higher planes comes after
    // them and is not read.
    for (size_t i = 0; i < kBitmapBytes; ++i)
        bitmapRep[i] |= bitmap->bytes()[i];
}

void TQCharacterSet::removeCharactersFromCharacterSet(NSCharacterSet* other) {
    if (!other)
        return;
    // The first 8192 bytes are the Basic Multilingual Plane.
    Ref<NSData> bitmap = other->bitmapRepresentation();
    for (size_t i = 0; i < kBitmapBytes; ++i)
        bitmapRep[i] &= static_cast<uint8_t>(~bitmap->bytes()[i]);
}

void TQCharacterSet::addCharactersInString(NSString* string) {
    if (!string)
        return;
    // Iterates over units, so U+1F600 adds its two halves, 0xD83D and 0xDE00, as separate members.
    for (unichar c : string->characters())
        addCharacter(c);
}

void TQCharacterSet::removeCharactersInString(NSString* string) {
    if (!string)
        return;
    for (unichar c : string->characters())
        removeCharacter(c);
}

void TQCharacterSet::addAllCharacters() { std::memset(bitmapRep, 0xFF, kBitmapBytes); }

void TQCharacterSet::removeAllCharacters() { std::memset(bitmapRep, 0, kBitmapBytes); }

void TQCharacterSet::invert() {
    for (uint8_t& byte : bitmapRep)
        byte = static_cast<uint8_t>(~byte);
}

Ref<NSMutableDictionary> TQCharacterSet::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
    auto ranges = NSMutableString::string();
    uint32_t c = 0;
    while (c <= 0xFFFF) {
        // Skips to the start of the next run; the inner loop then extends last to the run's end.
        if (!characterIsMember(static_cast<unichar>(c))) {
            ++c;
            continue;
        }
        uint32_t last = c;
        // The bound is tested before last + 1 is narrowed; at 0xFFFF the cast would give 0 and
        // join the run to the first unit.
        while (last < 0xFFFF && characterIsMember(static_cast<unichar>(last + 1)))
            ++last;
        if (ranges->length())
            ranges->appendString(NS(", "));
        ranges->appendFormat(NS("'%@'"), unitString(static_cast<unichar>(c)));
        if (last != c)
            ranges->appendFormat(NS(" - '%@'"), unitString(static_cast<unichar>(last)));
        c = last + 1;
    }
    dictionary->setObject_forKey(ranges, NS("ranges"));
    return dictionary;
}

// Creates the instance through the object's runtime class, so a copy of a subclass keeps its
// class. If that instance is not a TQCharacterSet, a plain one is built from this set's members
// instead.
id TQCharacterSet::copy() {
    id instance = objectClass()->createInstance();
    auto* set = cast<TQCharacterSet>(instance);
    if (!set)
        return make<TQCharacterSet>(this);
    std::memcpy(set->bitmapRep, bitmapRep, kBitmapBytes);
    return instance;
}
