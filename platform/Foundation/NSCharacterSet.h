#pragma once
// A set of Unicode code points, with the standard sets drawn from the Unicode character
// properties. The bitmap representation lays out the Basic Multilingual Plane as 8192 bytes
// (code point c is bit c & 7 of byte c >> 3), followed by one byte naming each further plane
// that has members and that plane's 8192 bytes.
#include <unicode/uversion.h>

#include <memory>

#include "platform/Foundation/NSObject.h"

class NSData;
class NSString;

U_NAMESPACE_BEGIN
class UnicodeSet;
U_NAMESPACE_END

class NSCharacterSet : public NSObject {
    VORN_DECLARE_CLASS(NSCharacterSet)
public:
    NSCharacterSet();
    explicit NSCharacterSet(const icu::UnicodeSet& members);
    ~NSCharacterSet() override;

    [[nodiscard]] static Ref<NSCharacterSet> characterSetWithCharactersInString(NSString* string);
    [[nodiscard]] static Ref<NSCharacterSet> characterSetWithRange(NSRange range);
    // Space and tab, and the other space separators.
    static NSCharacterSet* whitespaceCharacterSet();
    // The white space above and the line and paragraph ends.
    static NSCharacterSet* whitespaceAndNewlineCharacterSet();
    // LF, VT, FF, CR, U+0085, U+2028 and U+2029.
    static NSCharacterSet* newlineCharacterSet();
    static NSCharacterSet* decimalDigitCharacterSet();
    // Letters and combining marks.
    static NSCharacterSet* letterCharacterSet();
    // Letters, combining marks and numbers.
    static NSCharacterSet* alphanumericCharacterSet();
    static NSCharacterSet* uppercaseLetterCharacterSet();
    static NSCharacterSet* lowercaseLetterCharacterSet();
    static NSCharacterSet* punctuationCharacterSet();

    bool characterIsMember(unichar character) const;
    bool longCharacterIsMember(uint32_t character) const;
    Ref<NSCharacterSet> invertedSet() const;
    Ref<NSData> bitmapRepresentation() const;
    const icu::UnicodeSet& members() const { return *_members; }

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override;
    id mutableCopy() override;

protected:
    std::unique_ptr<icu::UnicodeSet> _members;
};

class NSMutableCharacterSet : public NSCharacterSet {
    VORN_DECLARE_CLASS(NSMutableCharacterSet)
public:
    NSMutableCharacterSet() = default;
    explicit NSMutableCharacterSet(const icu::UnicodeSet& members) : NSCharacterSet(members) {}

    [[nodiscard]] static Ref<NSMutableCharacterSet> characterSetWithCharactersInString(NSString* string);

    void addCharactersInRange(NSRange range);
    void removeCharactersInRange(NSRange range);
    void addCharactersInString(NSString* string);
    void removeCharactersInString(NSString* string);
    void formUnionWithCharacterSet(NSCharacterSet* other);
    void formIntersectionWithCharacterSet(NSCharacterSet* other);
    void invert();

    id copy() override;
};
