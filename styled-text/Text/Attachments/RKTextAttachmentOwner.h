#pragma once
// What a document that holds styled text with attachments answers to them: it tracks the
// attachments made for it, gives their undo manager and the folder beside which their files lie,
// and, for variable attachments, the variable manager and the base style of their text.
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSUndoManager.h"

class RKStyle;
class RKTextAttachment;
class RKVariableManager;

class RKTextAttachmentOwner {
public:
    // The attachment was made for this owner or handed to it; the owner must not hold it.
    virtual void addTextAttachment(RKTextAttachment* attachment) = 0;
    // The attachment goes away or leaves this owner.
    virtual void removeTextAttachment(RKTextAttachment* attachment) = 0;
    virtual NSUndoManager* undoManager() = 0;
    // The folder that holds the attachment's file.
    virtual Ref<NSString> containingPathForAttachment(RKTextAttachment* attachment) = 0;
    // Optional: ends the link-back session of the attachment. Owners that keep none answer false.
    virtual bool respondsToCloseLinkBack() const { return false; }
    virtual void closeLinkBackForAttachment(RKTextAttachment*) {}
    virtual RKVariableManager* variableManagerForAttachment(RKTextAttachment* attachment) = 0;
    virtual RKStyle* baseStyleForAttachment(RKTextAttachment* attachment) = 0;

protected:
    ~RKTextAttachmentOwner() = default;
};
