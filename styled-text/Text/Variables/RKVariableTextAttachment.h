#pragma once
// An attachment that shows the current value of a variable of its owner's variable manager. It
// has no file and no URL; its changes are not undoable. In the archive it is a cell holding only
// "variable".
#include "styled-text/Text/Attachments/RKTextAttachment.h"

class RKStyledTextStorage;

class RKVariableTextAttachment : public RKTextAttachment {
    VORN_DECLARE_CLASS(RKVariableTextAttachment)
public:
    RKVariableTextAttachment() = default;

    // Named by the variable's current text.
    static Ref<RKVariableTextAttachment> initWithVariableIdentifier_owner(NSString* identifier,
                                                                          RKTextAttachmentOwner* owner);
    // Attachments of a variable are made only for an identifier: these stop the program.
    [[noreturn]] static Ref<RKVariableTextAttachment> init();
    [[noreturn]] static Ref<RKVariableTextAttachment> initWithFileWrapper_externalURL_owner_name(NSFileWrapper*, NSURL*,
                                                                                              RKTextAttachmentOwner*,
                                                                                              NSString*);
    [[noreturn]] static Ref<RKVariableTextAttachment> initWithURL_owner_name(NSURL*, RKTextAttachmentOwner*, NSString*);
    // A storage holding only such an attachment, over the owner's base style for it.
    static Ref<RKStyledTextStorage> newTextStorageWithVariableIdentifier_owner(NSString* identifier,
                                                                              RKTextAttachmentOwner* owner);

    NSString* variableIdentifier() const { return _variableIdentifier; }
    Ref<RKTextAttachment> copyWithOwner(RKTextAttachmentOwner* owner) override;
    void appendXML_attachmentArchiveContext(TQXMLDocument* document,
                                            const RKAttachmentArchiveWritingContext* context) override;
    NSUndoManager* undoManager() override { return nullptr; }
    // Mode 0 renames the attachment after the variable's text and answers null; 1 answers that
    // text, 2 the variable's display name without attributes (null without a variable).
    Ref<NSAttributedString> newResolvedValue_attributes(int mode, NSDictionary* attributes);

private:
    Ref<NSString> _variableIdentifier;
};
