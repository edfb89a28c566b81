#pragma once
// An attachment of a file, held as a wrapper or reached by a file URL; its cells say "file".
#include "styled-text/Text/Attachments/RKTextAttachment.h"

class RKFileTextAttachment : public RKTextAttachment {
    VORN_DECLARE_CLASS(RKFileTextAttachment)
public:
    RKFileTextAttachment() = default;

    // Null without a wrapper unless the URL is a file URL.
    static Ref<RKFileTextAttachment> initWithFileWrapper_externalURL_owner_name(NSFileWrapper* fileWrapper,
                                                                                NSURL* url,
                                                                                RKTextAttachmentOwner* owner,
                                                                                NSString* name);
    // Must not be used: stops the program.
    [[noreturn]] static Ref<RKFileTextAttachment> init();

    // The stored name, else the URL's text, else "file".
    NSString* name() const override;
    NSString* xmlCellType() const override { return NS("file"); }
};
