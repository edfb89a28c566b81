#pragma once
// NSAttributedString(WJExtensions): where attributes occur, and the walk over the attachments.
// The attachment queries of NSAttributedString+WJAppKitEmulation.h belong to this group too.
#include <functional>

#include "styled-text/Text/NSAttributedString+WJAppKitEmulation.h"

struct NSAttributedString_WJExtensions {
    // The one-character string U+FFFC that an attachment stands on, shared.
    static NSString* attachmentString();
};

// Whether any run of the string, or of the range (none of an empty one), has a value for the key.
bool containsAttribute(NSAttributedString* self, NSString* key);
bool containsAttribute_inRange(NSAttributedString* self, NSString* key, NSRange range);
// Calls back with each U+FFFC in turn, passing its attachment (null where the character carries
// none) and a flag that stops the walk when set.
void eachAttachment(NSAttributedString* self, const std::function<void(WJTextAttachment* attachment, bool* stop)>& callback);
