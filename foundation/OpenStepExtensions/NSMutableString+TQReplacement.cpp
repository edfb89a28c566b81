/*
 * Replaces characters of a set directly in the receiver, searching afresh from a moving position
 * after each change.
 */
#include "foundation/OpenStepExtensions/NSMutableString+TQReplacement.h"

#include "platform/Foundation/CharacterSetSearch.h"

void replaceAllOccurrencesOfCharactersInSet_withString(NSMutableString* self, NSCharacterSet* set,
                                                       NSString* replacement) {
    if (!self)
        return;
    NSUInteger replacementLength = replacement ? replacement->length() : 0;
    NSUInteger position = 0;
    for (;;) {
        NSRange found = rangeOfCharacterFromSet(self->characters(), set, NSLiteralSearch,
                                                NSMakeRange(position, self->length() - position));
        if (found.location == NSUInteger(NSNotFound))
            return;
        self->replaceCharactersInRange_withString(found, replacement ? replacement : NS(""));
        // With an empty replacement the position stays put, but the text has shrunk by the found
        // range, so the loop still advances.
        position = found.location + replacementLength;
    }
}
