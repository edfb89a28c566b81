#pragma once
// An immutable dotted version number ("5.1", "v2.0.3"): unsigned components, a normalized text,
// a display text, and comparison component by component in which a missing component counts as
// 0, so "1", "1.0" and "1.0.0" are equal and hash alike. The class operations answer the running
// system's version (SystemVersion.h) and whether it is at least one of a few releases.
#include <vector>

#include "foundation/Base/KZObject.h"

class TQVersionNumber : public KZObject {
    VORN_DECLARE_CLASS(TQVersionNumber)
public:
    // Null for null, for anything but a string, and for a text that does not begin with an
    // optional "v" or "V" and a digit. Components of up to ten digits each (kept in 32 bits) are
    // read while "." joins them; whatever follows is ignored ("1.2b3" is 1.2, "1..2" is 1).
    static Ref<TQVersionNumber> initWithVersionString(NSObject* string);

    NSString* originalVersionString() const { return _originalVersionString; }
    // The components in decimal joined by "." (leading zeros dropped); the parsed text itself when
    // it is already in that form.
    NSString* cleanVersionString() const { return _cleanVersionString; }
    // With more than two components, the second-to-last 0 and the last above 100, the leading
    // components and " r" with the last ("1.2.0.345" shows "1.2 r345"); else the clean text.
    Ref<NSString> prettyVersionString() const;
    NSUInteger componentCount() const { return static_cast<NSUInteger>(_components.size()); }
    // 0 at or beyond the count.
    NSUInteger componentAtIndex(NSUInteger index) const;

    // -1, 0 or 1; null is ascending.
    NSComparisonResult compareToVersionNumber(TQVersionNumber* other) const;
    // A version directly, a string parsed first; anything else, an unparseable string and null
    // are ascending.
    NSComparisonResult compare(NSObject* other) const;

    static TQVersionNumber* userVisibleOperatingSystemVersionNumber();
    // Each worked out once and kept for the life of the process.
    static bool isOperatingSystemiOS50OrLater();
    static bool isOperatingSystemiOS51OrLater();
    static bool isOperatingSystemiOS60OrLater();
    static bool isOperatingSystemiOS61OrLater();
    static bool isOperatingSystemiOS7OrLater();

    bool isEqual(NSObject* other) override;
    // The hash of the clean text without its trailing zero components.
    NSUInteger hash() override;
    id copy() override { return this; }
    // Adds "originalVersionString", "cleanVersionString" and "components".
    Ref<NSMutableDictionary> debugDictionary() override;

    TQVersionNumber(Ref<NSString> original, Ref<NSString> clean, std::vector<uint32_t> components);

private:
    Ref<NSString> _originalVersionString;
    Ref<NSString> _cleanVersionString;
    std::vector<uint32_t> _components;
};
