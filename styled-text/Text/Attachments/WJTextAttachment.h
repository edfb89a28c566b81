#pragma once
// An object that stands in the text for one character, U+FFFC, held under
// WJAttachmentAttributeName, and is drawn by its cell. It owns its file wrapper and its cell.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "styled-text/Text/Attachments/WJTextAttachmentCell.h"

class WJTextAttachment : public TQObject {
    VORN_DECLARE_CLASS(WJTextAttachment)
public:
    WJTextAttachment() = default;
    explicit WJTextAttachment(NSFileWrapper* fileWrapper) : _fileWrapper(fileWrapper) {}
    ~WJTextAttachment() override;

    NSFileWrapper* fileWrapper() const { return _fileWrapper.get(); }
    void setFileWrapper(NSFileWrapper* fileWrapper) { _fileWrapper = fileWrapper; }
    WJTextAttachmentCellProtocol* attachmentCell() const { return _cell; }
    // Takes the cell (an object) and gives it this attachment; the cell it replaces loses its
    // reference back.
    void setAttachmentCell(WJTextAttachmentCellProtocol* cell);

    // The text that stands for the attachment in plain text: the file's preferred name, or
    // "<Unnamed Attachment>".
    virtual Ref<NSString> copyPlainTextRepresentation();
    // What stands for the attachment in RTF, when something other than the attachment does.
    virtual Ref<NSAttributedString> copyCustomRTFRepresentationWithAttributes(NSDictionary*) { return nullptr; }

private:
    Ref<NSFileWrapper> _fileWrapper;
    // The cell as the object that owns it is held, and as what it answers.
    Ref<NSObject> _cellObject;
    WJTextAttachmentCellProtocol* _cell = nullptr;
};
