#pragma once
// The form of attributed text that CoreText display needs when it differs from the text itself
// (attachments drawn by run delegates, underlines trimmed at trailing white space, superscript
// runs): null when no change is needed, and the caller then uses a plain copy. The text this
// library displays carries none of those attributes, so it never needs a change.
#include "platform/Foundation/NSAttributedString.h"

inline Ref<NSAttributedString> YJICreateTransformedAttributedString(NSAttributedString*, NSDictionary* linkAttributes) {
    (void)linkAttributes;
    return nullptr;
}
