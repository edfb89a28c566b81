/*
 * Finds views in a tree and draws two decorations: a count badge at a view's right edge and a
 * grouped table behind a view's content. The searches go in opposite directions: one recurses down
 * through subviews from the given view, the other climbs superviews and skips the view it starts
 * from. The drawing helper needs a current graphics context, so it belongs inside a drawRect.
 */
#include "app/UIKit-Extensions/UIView+VornExtensions.h"

#include <numbers>

#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITableView.h"

UIView* UIView_VornExtensions::findFirstResponderStartingAtView(UIView* view) {
    if (!view)
        return nullptr;
    // The view is tested before its subviews, so a parent wins over its descendants, and the
    // recursion stops at the first match.
    if (view->isFirstResponder())
        return view;
    Ref<NSArray> subviews = view->subviews();
    for (NSObject* subview : *subviews)
        if (UIView* found = findFirstResponderStartingAtView(static_cast<UIView*>(subview)))
            return found;
    return nullptr;
}

CGFloat drawIndicatorNumber_inColor(UIView* view, NSInteger number, UIColor* color) {
    Ref<NSString> text = NSString::stringWithFormat(NS("%d"), number);
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(UIView_VornExtensions::BadgeFontSize);
    const CGSize size = sizeWithFont(text.get(), font.get());
    const CGFloat w = size.width, h = size.height;
    const CGRect bounds = view->bounds();
    // The gap right of the text is the half circle plus the margin. In bounds 300 wide, with text
    // 20 by 20, the text starts at 300 - 20 - 10 - 7 = 263 and ends at 283, and the pill ends at
    // 293.
    const CGRect textRect = CGRectMake(CGRectGetMaxX(bounds) - w - h / 2 - UIView_VornExtensions::BadgeRightMargin,
                                       CGRectGetMidY(bounds) - h / 2, w, h);

    CGContextRef context = UIGraphicsGetCurrentContext();
    // The saved state confines the shadow to the pill; without the restore below, the text would
    // be drawn with it too.
    CGContextSaveGState(context);
    CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 1, UIColor::whiteColor()->CGColor());
    CGContextSetFillColorWithColor(context, color ? color->CGColor() : nullptr);
    // The text rectangle with a half circle on each side.
    const CGFloat r = h / 2, midY = CGRectGetMidY(textRect);
    CGContextBeginPath(context);
    // This arc runs through pi, the left side, and the next through zero, the right side. Adding
    // an arc joins it to the current point with a straight line, which gives one long edge;
    // closing the path gives the other.
    CGContextAddArc(context, CGRectGetMinX(textRect), midY, r, std::numbers::pi / 2, 3 * std::numbers::pi / 2, 0);
    CGContextAddArc(context, CGRectGetMaxX(textRect), midY, r, 3 * std::numbers::pi / 2, std::numbers::pi / 2, 0);
    CGContextClosePath(context);
    CGContextFillPath(context);
    CGContextRestoreGState(context);

    UIColor::whiteColor()->setFill();
    drawInRect_withFont_lineBreakMode_alignment(text.get(), textRect, font.get(), NSLineBreakByTruncatingTail,
                                                NSTextAlignmentCenter);
    return w + h / 2 + UIView_VornExtensions::BadgeRightMargin;
}

UIView* enclosingViewOfClass(UIView* view, const Class* cls) {
    for (UIView* ancestor = view ? view->superview() : nullptr; ancestor; ancestor = ancestor->superview())
        if (ancestor->isKindOfClass(cls))
            return ancestor;
    return nullptr;
}

UITableViewCell* enclosingTableViewCell(UIView* view) {
    // The cast holds because the search returns either an object of this class or null.
    return static_cast<UITableViewCell*>(enclosingViewOfClass(view, UITableViewCell::classObject()));
}

void addGroupTableViewBackground(UIView* view) {
    if (!view)
        return;
    Ref<UITableView> background = make<UITableView>(view->bounds(), UITableViewStyleGrouped);
    // The table is only a backdrop, so it must not take part in hit testing.
    background->setUserInteractionEnabled(false);
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Index 0 puts the table behind the subviews already there. Each call inserts another table,
    // so call this once for a view.
    view->insertSubview_atIndex(background.get(), 0);
}
