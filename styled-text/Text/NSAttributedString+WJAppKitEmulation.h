#pragma once
// NSAttributedString(WJAppKitEmulation): the attachment queries of the desktop text system.
#include "platform/Foundation/NSAttributedString.h"

class WJTextAttachment;

// Whether any run carries an attachment.
bool containsAttachments(NSAttributedString* self);
// The attachment of the character at the index, or null when it carries none.
WJTextAttachment* attachmentAtCharacterIndex(NSAttributedString* self, NSUInteger index);
