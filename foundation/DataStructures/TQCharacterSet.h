#pragma once
// A set of UTF-16 units kept as a 65536-bit bitmap, so that a scanner tests membership with one
// byte load and one bit test. Unit c is a member when bit (c & 7) of byte (c >> 3) is set: the
// layout of the first 8192 bytes of a platform character set's bitmap, so platform sets convert
// by copying bytes. A surrogate half is a unit like any other.
#include <cstdint>

#include "foundation/Base/KZObject.h"

class NSCharacterSet;

class TQCharacterSet : public KZObject {
    VORN_DECLARE_CLASS(TQCharacterSet)
public:
    static constexpr size_t kBitmapBytes = 8192;

    // The empty set.
    TQCharacterSet();
    explicit TQCharacterSet(NSCharacterSet* characterSet);
    explicit TQCharacterSet(TQCharacterSet* characterSet);
    explicit TQCharacterSet(NSString* string);

    [[nodiscard]] static Ref<TQCharacterSet> characterSetWithString(NSString* string);
    // Space, tab, CR and LF; shared and never changed.
    static TQCharacterSet* whitespaceTQCharacterSet();

    bool characterIsMember(unichar character) const {
        return (bitmapRep[character >> 3] & (1u << (character & 7))) != 0;
    }
    void addCharacter(unichar character) { bitmapRep[character >> 3] |= static_cast<uint8_t>(1u << (character & 7)); }
    void removeCharacter(unichar character) {
        bitmapRep[character >> 3] &= static_cast<uint8_t>(~(1u << (character & 7)));
    }
    // Units past U+FFFF are ignored.
    void addCharactersInRange(NSRange range);
    void removeCharactersInRange(NSRange range);
    void addCharactersFromTQCharacterSet(TQCharacterSet* other);
    void removeCharactersFromTQCharacterSet(TQCharacterSet* other);
    void addCharactersFromCharacterSet(NSCharacterSet* other);
    void removeCharactersFromCharacterSet(NSCharacterSet* other);
    void addCharactersInString(NSString* string);
    void removeCharactersInString(NSString* string);
    void addAllCharacters();
    void removeAllCharacters();
    void invert();

    // Adds "ranges": the members as maximal runs, "'a' - 'c', 'x'".
    Ref<NSMutableDictionary> debugDictionary() override;
    id copy() override;

    // Read in place by the scanning loops of the string extensions.
    uint8_t bitmapRep[kBitmapBytes];
};
