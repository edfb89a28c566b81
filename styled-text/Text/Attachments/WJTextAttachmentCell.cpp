/*
 * Makes the plain cell's drawing and sizing raise, so a subclass that omits either fails at the
 * call.
 */
#include "styled-text/Text/Attachments/WJTextAttachmentCell.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(WJTextAttachmentCell, TQObject)

void WJTextAttachmentCell::drawWithFrame_inView(CGRect, UIView*) { KZRaiseAbstract(this, "drawWithFrame:inView:"); }

CGSize WJTextAttachmentCell::cellSize() { KZRaiseAbstract(this, "cellSize"); }
