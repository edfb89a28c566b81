#pragma once
// An immutable string of UTF-16 units: lengths, indexes and ranges count units, so a character
// outside the Basic Multilingual Plane takes two.
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/StringFormat.h"
#include "platform/Foundation/UTF16Buffer.h"

class NSArray;

enum NSStringCompareOptions : NSUInteger {
    NSCaseInsensitiveSearch = 1,
    NSLiteralSearch = 2,
    NSBackwardsSearch = 4,
    NSAnchoredSearch = 8,
    NSNumericSearch = 64,
    NSDiacriticInsensitiveSearch = 128,
    NSWidthInsensitiveSearch = 256,
    NSForcedOrderingSearch = 512,
};
inline NSStringCompareOptions operator|(NSStringCompareOptions a, NSStringCompareOptions b) {
    return static_cast<NSStringCompareOptions>(static_cast<NSUInteger>(a) | static_cast<NSUInteger>(b));
}

class ObjectBlock;

class NSString : public NSObject {
    VORN_DECLARE_CLASS(NSString)
public:
    NSString() = default;
    explicit NSString(std::u16string_view characters) : _characters(characters) {}
    explicit NSString(UTF16Buffer::Latin1 latin1) : _characters(latin1) {}

    [[nodiscard]] static Ref<NSString> string();
    [[nodiscard]] static Ref<NSString> stringWithUTF16(std::u16string characters);
    [[nodiscard]] static Ref<NSString> stringWithCharacters_length(const unichar* characters, NSUInteger length);
    // Null when the bytes are not valid UTF-8.
    [[nodiscard]] static Ref<NSString> stringWithUTF8String(std::string_view utf8);
    // The same, made in the block while it has room.
    [[nodiscard]] static Ref<NSString> stringWithUTF8String_inBlock(std::string_view utf8, ObjectBlock& block);
    // The same with its hash worked out while the text is at hand, for a key hashed at once.
    [[nodiscard]] static Ref<NSString> hashedStringWithUTF8String_inBlock(std::string_view utf8, ObjectBlock& block);
    [[nodiscard]] static Ref<NSString> stringWithString(NSString* string);
    template <class... Args>
    [[nodiscard]] static Ref<NSString> stringWithFormat(NSString* format, const Args&... arguments) {
        return stringWithFormatArguments(format, {FormatArg(arguments)...});
    }
    [[nodiscard]]
    static Ref<NSString> stringWithFormatArguments(NSString* format, std::initializer_list<FormatArg> arguments);
    // The object of a string constant (NS() below), made at compile time.
    constexpr explicit NSString(UTF16Buffer::Constant text) : NSObject(ImmortalConstant{}), _characters(text) {}

    NSUInteger length() const { return static_cast<NSUInteger>(_characters.size()); }
    // Raises NSRangeException beyond the end.
    unichar characterAtIndex(NSUInteger index) const;
    void getCharacters_range(unichar* buffer, NSRange range) const;
    std::u16string_view characters() const { return _characters.view(); }
    // UTF-8; a lone surrogate becomes U+FFFD.
    std::string UTF8String() const;

    Ref<NSString> substringWithRange(NSRange range);
    Ref<NSString> substringFromIndex(NSUInteger index);
    Ref<NSString> substringToIndex(NSUInteger index);

    bool isEqualToString(NSString* other) const;
    NSComparisonResult compare(NSString* other) const;
    NSComparisonResult compare_options(NSString* other, NSUInteger options) const;
    NSComparisonResult compare_options_range(NSString* other, NSUInteger options, NSRange range) const;
    NSComparisonResult caseInsensitiveCompare(NSString* other) const;
    // By the current locale's collation without regard to case; the standard form also orders
    // runs of digits by value ("File 9" before "File 10"), as a file browser lists names.
    NSComparisonResult localizedCaseInsensitiveCompare(NSString* other) const;
    NSComparisonResult localizedStandardCompare(NSString* other) const;
    bool hasPrefix(NSString* prefix) const;
    bool hasSuffix(NSString* suffix) const;
    // {NSNotFound, 0} when absent.
    NSRange rangeOfString(NSString* other) const;
    NSRange rangeOfString_options(NSString* other, NSUInteger options) const;
    NSRange rangeOfString_options_range(NSString* other, NSUInteger options, NSRange range) const;

    Ref<NSString> stringByAppendingString(NSString* other);
    template <class... Args>
    Ref<NSString> stringByAppendingFormat(NSString* format, const Args&... arguments) {
        return stringByAppendingString(stringWithFormat(format, arguments...));
    }
    Ref<NSString> stringByReplacingOccurrencesOfString_withString(NSString* target, NSString* replacement);
    Ref<NSArray> componentsSeparatedByString(NSString* separator);
    Ref<NSString> lowercaseString();
    Ref<NSString> uppercaseString();
    Ref<NSString> capitalizedString();

    // Leading white space is skipped and reading stops at the first character that does not fit;
    // out-of-range values clamp to the type's limits.
    int32_t intValue() const;
    NSInteger integerValue() const { return intValue(); }
    long long longLongValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // True for "YES", "Y" or "true" in any case, or exactly "1"; false for anything else,
    // blanks around a word included. The whole system reads flags from text by this rule.
    bool boolValue() const;

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    // What hash() answers for a string of this text, without making it; none unless the text
    // is ASCII.
    static std::optional<uint32_t> hashOfASCII(std::string_view text);
    bool isEqualToASCII(std::string_view text) const;
    id copy() override;
    id mutableCopy() override;

protected:
    // Every change of a mutable string's characters goes through here.
    void replaceCharacters(size_t location, size_t length, std::u16string_view text) {
        _characters.replace(location, length, text);
        _hash.store(0, std::memory_order_relaxed);
    }

private:
    UTF16Buffer _characters;
    // Strings are hashed at every look-up of a dictionary key; 0 until the hash is first asked.
    mutable std::atomic<uint32_t> _hash{0};
};

namespace vorn {

// The text of a string literal as a template argument: its UTF-16 units and the closing zero.
template <size_t N>
struct LiteralText {
    char16_t characters[N];
    constexpr LiteralText(const char16_t (&text)[N]) {
        for (size_t index = 0; index < N; ++index)
            characters[index] = text[index];
    }
};

// The one string object of a literal text: made by the compiler, so it exists before any code
// runs, and never destroyed, so it outlives any code that runs at exit.
template <LiteralText text>
struct ConstantString {
    union {
        NSString object;
    };
    constexpr ConstantString() : object(UTF16Buffer::Constant{text.characters, std::size(text.characters) - 1}) {}
    ~ConstantString() {}
};

#if defined(__clang__)
#define VORN_NO_DESTROY [[clang::no_destroy]]
#else
#define VORN_NO_DESTROY
#endif
template <LiteralText text>
VORN_NO_DESTROY inline constinit ConstantString<text> constantString;

}  // namespace vorn

// The immortal string object of a literal, the same object for the same text throughout the
// program. It is a constant expression: a global initialized with NS("...") (or a table of
// them) is set before any initializer runs, whatever the order of the translation units.
#define NS(text) (&::vorn::constantString<::vorn::LiteralText(u"" text)>.object)
