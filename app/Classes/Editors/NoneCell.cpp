/*
 * Draws one centred line of grey text, or nothing when there is no title. The factory sets the
 * cell up, a changed title asks for a redraw, and drawing measures the text within the bounds
 * before placing it.
 */
#include "app/Classes/Editors/NoneCell.h"

#include <cmath>

#include "app/Classes/Editors/CopiedString.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIFont.h"

VORN_DEFINE_CLASS(NoneCell, UnselectableCell)

namespace {

UIFont* noneCellFont() {
    // Made on first use and deliberately never released, so cells share one font without owning
    // it.
    static UIFont* const font = UIFont::boldSystemFontOfSize(16).leakRef();
    return font;
}

UIColor* noneCellColor() {
    static UIColor* const colour = UIColor::grayColor().leakRef();
    return colour;
}

}  // namespace

Ref<NoneCell> NoneCell::noneCellWithTitle(NSString* title) {
    Ref<NoneCell> cell = make<NoneCell>();
    cell->setTitle(title);
    cell->setOpaque(true);
    cell->setBackgroundColor(nullptr);
    cell->setContentMode(UIViewContentModeRedraw);
    return cell;
}

void NoneCell::setTitle(NSString* title) {
    if (_title == title || (_title && title && _title->isEqual(title)))
        return;
    _title = copiedString(title);
    setNeedsDisplay();
}

void NoneCell::drawRect(CGRect) {
    if (!_title)
        return;
    const CGRect bounds = this->bounds();
    const CGSize size = sizeWithFont_constrainedToSize(_title.get(), noneCellFont(), bounds.size);
    // Rounding keeps the text on whole points: in bounds 320 wide, a 101-point title starts at 160
    // - 50.5 = 109.5, drawn at 110.
    const CGRect titleRect = CGRectMake(std::round(CGRectGetMidX(bounds) - size.width * 0.5),
                                        std::round(CGRectGetMidY(bounds) - size.height * 0.5), size.width, size.height);
    noneCellColor()->set();
    drawInRect_withFont_lineBreakMode_alignment(_title.get(), titleRect, noneCellFont(), NSLineBreakByWordWrapping,
                                                NSTextAlignmentCenter);
}
