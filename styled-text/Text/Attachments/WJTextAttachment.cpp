/*
 * Keeps a cell pointing back at its attachment for as long as the attachment holds it, and
 * supplies the plain text that stands for the attachment.
 */
#include "styled-text/Text/Attachments/WJTextAttachment.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(WJTextAttachment, TQObject)

WJTextAttachment::~WJTextAttachment() {
    if (_cell)
        _cell->setAttachment(nullptr);
}

void WJTextAttachment::setAttachmentCell(WJTextAttachmentCellProtocol* cell) {
    if (cell == _cell)
        return;
    // The protocol has no reference counting, so the cell must also be an NSObject to be retained.
    auto* object = dynamic_cast<NSObject*>(cell);
    if (cell && !object)
        NSException::raise(NSInvalidArgumentException, NS("An attachment cell must be an object"));
    // Comes before the assignments, since replacing `_cellObject` may release the old cell.
    if (_cell)
        _cell->setAttachment(nullptr);
    _cellObject = object;
    _cell = cell;
    if (_cell)
        _cell->setAttachment(this);
}

Ref<NSString> WJTextAttachment::copyPlainTextRepresentation() {
    NSString* name = _fileWrapper ? _fileWrapper->preferredFilename() : nullptr;
    if (!name || name->length() == 0)
        return NS("<Unnamed Attachment>");
    return name;
}
