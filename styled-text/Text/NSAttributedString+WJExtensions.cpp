/*
 * Searches attributed strings in two ways: by attribute, run by run, and by the attachment
 * character, one occurrence at a time. Null strings count as empty.
 */
#include "styled-text/Text/NSAttributedString+WJExtensions.h"

#include "styled-text/Text/WJTextAttributeNames.h"

NSString* NSAttributedString_WJExtensions::attachmentString() { return NS("\uFFFC"); }

bool containsAttribute(NSAttributedString* self, NSString* key) {
    return self && containsAttribute_inRange(self, key, NSMakeRange(0, self->length()));
}

bool containsAttribute_inRange(NSAttributedString* self, NSString* key, NSRange range) {
    if (!self)
        return false;
    // Jumping to the end of each run asks once per run, not once per character.
    for (NSUInteger index = range.location; index < NSMaxRange(range);) {
        NSRange run;
        if (self->attributesAtIndex_effectiveRange(index, &run)->objectForKey(key))
            return true;
        index = NSMaxRange(run);
    }
    return false;
}

void eachAttachment(NSAttributedString* self, const std::function<void(WJTextAttachment* attachment, bool* stop)>& callback) {
    if (!self)
        return;
    // This view borrows the string's characters, so the callback must not change the string.
    const std::u16string_view text = self->characters();
    const char16_t attachmentCharacter = NSAttributedString_WJExtensions::attachmentString()->characters()[0];
    for (size_t position = text.find(attachmentCharacter); position != std::u16string_view::npos;
         position = text.find(attachmentCharacter, position + 1)) {
        bool stop = false;
        callback(attachmentAtCharacterIndex(self, NSUIntegerFromSize(position)), &stop);
        if (stop)
            return;
    }
}
