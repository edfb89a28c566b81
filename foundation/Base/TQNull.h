#pragma once
// The null objects and the null test. A value is empty when it is null or answers isNull: the
// platform's NSNull, TQNull and TQNullString do.
#include "platform/Foundation/NSString.h"

class TQNull final : public NSObject {
    VORN_DECLARE_CLASS(TQNull)
public:
    static TQNull* nullObject();
    static NSString* nullStringObject();

    float floatValue() const { return 0; }
    int intValue() const { return 0; }
    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
};

class TQNullString final : public NSString {
    VORN_DECLARE_CLASS(TQNullString)
public:
    NSUInteger length() const { return 0; }
    // Always raises NSRangeException: the null string has no characters.
    unichar characterAtIndex(NSUInteger index) const;
    Ref<NSString> description() override;
};

// True for NSNull, TQNull and TQNullString; false for every other object and for null (as a
// message to nothing answers false).
bool isNull(NSObject* value);
