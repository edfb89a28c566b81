#pragma once
// What draws an attachment in the text in place of a glyph, and the plain cell that subclasses
// build on. A cell refers back to its attachment without owning it: the attachment clears that
// reference whenever it lets go of the cell.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/CGGeometry.h"

class UIView;
class WJTextAttachment;

// Adopted by an object (the attachment owns its cell).
class WJTextAttachmentCellProtocol {
public:
    virtual ~WJTextAttachmentCellProtocol() = default;
    virtual void drawWithFrame_inView(CGRect frame, UIView* view) = 0;
    virtual CGPoint cellBaselineOffset() = 0;
    virtual CGSize cellSize() = 0;
    virtual WJTextAttachment* attachment() const = 0;
    virtual void setAttachment(WJTextAttachment* attachment) = 0;
};

class WJTextAttachmentCell : public TQObject, public WJTextAttachmentCellProtocol {
    VORN_DECLARE_CLASS(WJTextAttachmentCell)
public:
    // A subclass supplies the drawing and the size; the plain cell's stop the program.
    void drawWithFrame_inView(CGRect frame, UIView* view) override;
    CGSize cellSize() override;
    CGPoint cellBaselineOffset() override { return CGPointZero; }
    WJTextAttachment* attachment() const override { return _attachment; }
    void setAttachment(WJTextAttachment* attachment) override { _attachment = attachment; }

private:
    WJTextAttachment* _attachment = nullptr;
};
