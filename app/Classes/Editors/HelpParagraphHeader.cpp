/*
 * Builds a help text's view and label once and refits their height at each update. update()
 * measures the wrapped text for the table's width less the side insets, sets the header's height
 * from it and then lays the label against the header's bottom. reset() drops both, so that the
 * next update() makes them anew.
 */
#include "app/Classes/Editors/HelpParagraphHeader.h"

#include <limits>

#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIFont.h"

void HelpParagraphHeader::reset() {
    _view = nullptr;
    _label = nullptr;
}

void HelpParagraphHeader::update(NSString* text, CGRect tableBounds, CGFloat popoverWidth) {
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    if (!_view) {
        CGRect frame = tableBounds;
        if (pad)
            frame.size.width = popoverWidth;
        _view = make<UIView>(frame);
    }
    if (!_label) {
        const CGRect bounds = _view->bounds();
        _label = make<UILabel>(CGRectMake(bounds.origin.x + HorizontalInset, bounds.origin.y + VerticalInset,
                                          bounds.size.width - 2 * HorizontalInset,
                                          bounds.size.height - 2 * VerticalInset));
        // Keeps the side insets when the header's width changes.
        _label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        _label->setBackgroundColor(UIColor::clearColor().get());
        _label->setOpaque(false);
        _label->setNumberOfLines(0);
        _label->setTextAlignment(NSTextAlignmentCenter);
        if (pad) {
            _label->setFont(UIFont::fontWithName_size(NS("HelveticaNeue"), 16).get());
            _label->setTextColor(UIColor_VornExtensions::darkPopoverTextColor().get());
            _label->setShadowColor(UIColor_VornExtensions::darkPopoverTextColorShadow().get());
            _label->setShadowOffset(CGSizeMake(0, 1));
        } else {
            _label->setFont(UIFont::systemFontOfSize(16).get());
            ApplyShadowedLabelStyle(_label.get());
        }
        _view->addSubview(_label.get());
    }
    _label->setText(text);
    // The unbounded height lets the text wrap to as many lines as it needs.
    const CGFloat height =
        _label->sizeThatFits(CGSizeMake(tableBounds.size.width - 2 * HorizontalInset, std::numeric_limits<CGFloat>::max()))
            .height;
    CGRect headerFrame = _view->frame();
    // A text 60 points high gives a header of 80. With bounds that start at zero, bottom is then
    // 70 and the label starts at 10.
    headerFrame.size.height = height + 2 * VerticalInset;
    _view->setFrame(headerFrame);
    const CGRect bounds = _view->bounds();
    const CGFloat bottom = CGRectGetMaxY(bounds) - VerticalInset;
    _label->setFrame(
        CGRectMake(bounds.origin.x + HorizontalInset, bottom - height, bounds.size.width - 2 * HorizontalInset, height));
}
