#pragma once
// What the static text layout shares with the editable frame: the default font, the attributes
// of the newline added before layout, measuring and drawing a laid-out frame (with attachments
// and the lines drawn in place of superscripts), and the placement of the first line.
#include "platform/CoreText/CTFrame.h"
#include "platform/UIKit/UIGeometry.h"

// "Helvetica" at 12 points, made once.
CTFont* YJIGlobalDefaultFont();
// A copy of the attributes without the attachment, run delegate and link keys.
Ref<NSDictionary> YJIAttributesWithoutAttachmentOrLink(NSDictionary* attributes);
// The rectangle the frame's lines take (CoreText coordinates, leading left out); the null
// rectangle without lines. Without the line origins' x every line is measured from 0.
CGRect YJITextLayoutMeasureFrame(CTFrameRef frame, bool includeTrailingWhitespace, bool useLineOriginsX);
// The frame's text at the origin, then its attachments' cells and the lines that stand for
// superscripts; the rectangle is the area drawn into.
void YJITextLayoutDrawFrame(CGContextRef context, CTFrameRef frame, CGRect rect, CGFloat originX, CGFloat originY);
// The top inset that centres the first line on y, never less than the minimum or the first
// line's leading.
CGFloat YJITopTextInsetToCenterFirstLine(CTFrameRef frame, CGFloat y, CGFloat minimumTopInset);
// Where a frame whose used rectangle is given is drawn in a view of the bounds and scale.
CGPoint YJITextLayoutOrigin(CGRect usedRect, UIEdgeInsets insets, CGRect viewBounds, CGFloat viewScale);
// 0 without lines.
CGFloat YJITextLayoutFirstLineAscent(CTFrameRef frame);
