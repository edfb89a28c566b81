/*
 * Builds file attachments from a wrapper, a file URL or both, and works out a name when none is
 * stored.
 */
#include "styled-text/Text/Attachments/RKFileTextAttachment.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(RKFileTextAttachment, RKTextAttachment)

Ref<RKFileTextAttachment> RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(NSFileWrapper* fileWrapper,
                                                                                           NSURL* url,
                                                                                           RKTextAttachmentOwner* owner,
                                                                                           NSString* name) {
    // The URL's scheme matters only when the URL stands alone. A wrapper is enough by itself, even
    // beside a web URL, and the XML reader relies on this for cells that have both.
    if (!fileWrapper && !(url && url->isFileURL()))
        return nullptr;
    Ref<RKFileTextAttachment> attachment = make<RKFileTextAttachment>();
    attachment->setUp(fileWrapper, url, owner, name);
    return attachment;
}

Ref<RKFileTextAttachment> RKFileTextAttachment::init() {
    KZRaiseUnused(make<RKFileTextAttachment>().get(), "init");
}

NSString* RKFileTextAttachment::name() const {
    // The fallbacks are worked out on each call and not stored here.
    if (NSString* stored = RKTextAttachment::name())
        return stored;
    if (NSURL* url = externalURL())
        return url->absoluteString();
    return NS("file");
}
