/*
 * Answers both queries from the attachment attribute alone, whatever character carries it.
 */
#include "styled-text/Text/NSAttributedString+WJAppKitEmulation.h"

#include "styled-text/Text/Attachments/WJTextAttachment.h"
#include "styled-text/Text/NSAttributedString+WJExtensions.h"
#include "styled-text/Text/WJTextAttributeNames.h"

bool containsAttachments(NSAttributedString* self) { return containsAttribute(self, WJAttachmentAttributeName); }

// A null string gives null; otherwise the index is passed on unchecked and must name an existing
// character.
WJTextAttachment* attachmentAtCharacterIndex(NSAttributedString* self, NSUInteger index) {
    if (!self)
        return nullptr;
    return cast<WJTextAttachment>(self->attributesAtIndex_effectiveRange(index, nullptr)->objectForKey(WJAttachmentAttributeName));
}
