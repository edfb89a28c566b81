#pragma once
// NSAttributedString(TQExtensions): a string with one attribute, splitting at a separator, the
// values one attribute takes in a range, and whether an attribute occurs at all.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSSet.h"

struct NSAttributedString_TQExtensions {
    // The string with the one attribute over its whole length.
    [[nodiscard]]
    static Ref<NSAttributedString> initWithString_attributeName_attributeValue(NSString* string, NSString* name,
                                                                               NSObject* value);
};

// The pieces between the separators, attributes kept: separators at the ends give empty first
// or last pieces, and an empty separator gives the whole string.
Ref<NSArray> componentsSeparatedByString(NSAttributedString* self, NSString* separator);
// The attribute's values over the range, NSNull standing for the runs without it. The runs are
// whole attribute runs, so the first and last may reach beyond the range.
Ref<NSSet> valuesOfAttribute_inRange(NSAttributedString* self, NSString* name, NSRange range);
bool hasAttribute(NSAttributedString* self, NSString* name);
