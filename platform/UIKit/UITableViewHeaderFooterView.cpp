/*
 * Shows a section's title in one of the looks a table asks for, or stands bare around a content
 * view that its owner fills. setTitle_forTableStyle stores the look and styles the label, then
 * asks for layout and drawing. The later passes read that stored look: layoutSubviews to place the
 * label, drawRect to decide whether to paint a bar. The label sits in the content view, which
 * follows the bounds, so its frame is worked out in the content view's coordinates.
 */
#include "platform/UIKit/UITableViewHeaderFooterView.h"

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(UITableViewHeaderFooterView, UIView)

namespace {
// These match the numbers kept in the int _look. Owned has no case of its own in the switches, so
// in layoutSubviews a label the owner asked for is placed as in a plain bar.
enum Look { Owned = 0, PlainBar = 1, GroupedHeader = 2, GroupedFooter = 3 };
constexpr CGFloat Inset = 12;
}  // namespace

UITableViewHeaderFooterView::UITableViewHeaderFooterView(NSString* reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 22)), _reuseIdentifier(reuseIdentifier) {
    _contentView = make<UIView>(bounds());
    _contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(_contentView.get());
}

UITableViewHeaderFooterView::~UITableViewHeaderFooterView() = default;

UILabel* UITableViewHeaderFooterView::textLabel() {
    if (!_textLabel) {
        _textLabel = make<UILabel>(CGRectZero);
        _textLabel->setBackgroundColor(UIColor::clearColor().get());
        _textLabel->setFont(UIFont::boldSystemFontOfSize(17).get());
        _contentView->addSubview(_textLabel.get());
        setNeedsLayout();
    }
    return _textLabel.get();
}

void UITableViewHeaderFooterView::setTitle_forTableStyle(NSString* title, NSInteger tableStyle, bool header) {
    // Style 0 is the plain bar whatever header says; the flag only matters for the other styles.
    _look = tableStyle == 0 ? PlainBar : header ? GroupedHeader : GroupedFooter;
    UILabel* label = textLabel();
    label->setText(title);
    switch (_look) {
    case PlainBar:
        label->setFont(UIFont::boldSystemFontOfSize(17).get());
        label->setTextColor(UIColor::whiteColor().get());
        label->setShadowColor(UIColor::colorWithWhite_alpha(0, 0.35).get());
        label->setShadowOffset(CGSizeMake(0, 1));
        label->setTextAlignment(NSTextAlignmentLeft);
        break;
    case GroupedHeader:
        // The font is set again although textLabel() starts with the same one, because a view
        // reused after being a footer would still have size 15.
        label->setFont(UIFont::boldSystemFontOfSize(17).get());
        label->setTextColor(UIColor::colorWithRed_green_blue_alpha(0.30, 0.34, 0.42, 1).get());
        label->setShadowColor(UIColor::whiteColor().get());
        label->setShadowOffset(CGSizeMake(0, 1));
        label->setTextAlignment(NSTextAlignmentLeft);
        break;
    default:
        label->setFont(UIFont::systemFontOfSize(15).get());
        label->setTextColor(UIColor::colorWithRed_green_blue_alpha(0.30, 0.34, 0.42, 1).get());
        label->setShadowColor(UIColor::whiteColor().get());
        label->setShadowOffset(CGSizeMake(0, 1));
        label->setTextAlignment(NSTextAlignmentCenter);
        break;
    }
    setOpaque(_look == PlainBar);
    // The plain bar needs no background colour, as drawRect fills its whole bounds; the grouped
    // looks are clear so that the table shows through.
    setBackgroundColor(_look == PlainBar ? nullptr : UIColor::clearColor().get());
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewHeaderFooterView::layoutSubviews() {
    UIView::layoutSubviews();
    _contentView->setFrame(bounds());
    if (!_textLabel)
        return;
    const CGRect b = _contentView->bounds();
    switch (_look) {
    // With bounds of 320 by 40 the label gets x 54, width 212 and y 8, so it ends 8 points above
    // the bottom edge.
    case GroupedHeader:
        // The title sits just above the group.
        _textLabel->setFrame(CGRectMake(Inset + 42, b.size.height - 32, b.size.width - 2 * (Inset + 42), 24));
        break;
    case GroupedFooter: _textLabel->setFrame(CGRectMake(Inset + 42, 6, b.size.width - 2 * (Inset + 42), 24)); break;
    default: _textLabel->setFrame(CGRectMake(Inset, 0, b.size.width - 2 * Inset, b.size.height)); break;
    }
}

void UITableViewHeaderFooterView::drawRect(CGRect) {
    // Titles of the grouped style stand on the table's background.
    if (_look != PlainBar)
        return;
    // A bar from top to bottom with a hairline at its top and bottom.
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    vorn_uikit::setFill(c, vorn_uikit::NeutralColor{0.56, 0.62, 0.70, 1});
    CGContextFillRect(c, b);
    vorn_uikit::setFill(c, vorn_uikit::NeutralColor{0.46, 0.52, 0.60, 1});
    // One pixel, not one point: at a scale of 2 the line is 0.5 points high. Both lines come after
    // the fill, which would cover them otherwise.
    CGContextFillRect(c, CGRectMake(0, 0, b.size.width, 1 / contentScaleFactor()));
    CGContextFillRect(c, CGRectMake(0, b.size.height - 1 / contentScaleFactor(), b.size.width, 1 / contentScaleFactor()));
}
