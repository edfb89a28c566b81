#pragma once
// The one object that stands for a floating not-a-number value where a number object is
// expected. It is not a platform number; it answers the number operations it needs by name
// too ("objCType", "floatValue", "doubleValue", "cgFloatValue", "stringValue"). Made on first
// use and never freed.
#include "platform/Foundation/NSString.h"

class TQNaN : public NSObject {
    VORN_DECLARE_CLASS(TQNaN)
public:
    static TQNaN* sharedNaN();

    const char* objCType() const { return "f"; }
    float floatValue() const;
    double doubleValue() const;
    CGFloat cgFloatValue() const;
    // "NaN".
    Ref<NSString> stringValue() const;

    Ref<NSString> description() override { return stringValue(); }
    id copy() override { return this; }
};
