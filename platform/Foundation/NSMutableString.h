/*
 * Declares the string whose characters can be edited in place, with the edits going through the
 * replaceCharacters it inherits from NSString.
 */
#pragma once
#include "platform/Foundation/NSString.h"

class NSMutableString : public NSString {
    VORN_DECLARE_CLASS(NSMutableString)
public:
    NSMutableString() = default;
    explicit NSMutableString(std::u16string_view characters) : NSString(characters) {}

    [[nodiscard]] static Ref<NSMutableString> string();
    [[nodiscard]] static Ref<NSMutableString> stringWithString(NSString* string);

    void appendString(NSString* other);
    // Takes raw UTF-16 units, so there is no object to check for null.
    void appendCharacters(std::u16string_view characters) { replaceCharacters(length(), 0, characters); }
    template <class... Args>
    void appendFormat(NSString* format, const Args&... arguments) {
        // The text is formatted completely before anything is appended, so the string itself can
        // be one of the arguments.
        appendString(NSString::stringWithFormat(format, arguments...));
    }
    void insertString_atIndex(NSString* other, NSUInteger index);
    void deleteCharactersInRange(NSRange range);
    void replaceCharactersInRange_withString(NSRange range, NSString* replacement);
    void setString(NSString* other);
    // Answers the number of replacements.
    NSUInteger replaceOccurrencesOfString_withString_options_range(NSString* target, NSString* replacement,
                                                                   NSUInteger options, NSRange range);

    // Gives an immutable NSString, not another mutable one.
    id copy() override;
};
