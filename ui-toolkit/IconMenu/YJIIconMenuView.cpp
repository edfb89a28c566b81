/*
 * Lays out the menu's icons in a row. Item views are rebuilt from the controller's active items,
 * then placed by layoutSubviews at their images' sizes. sizeThatFits adds up the same sizes and
 * gaps, so the two must change together or the strip's frame will not match its contents.
 */
#include "ui-toolkit/IconMenu/YJIIconMenuView.h"

#include <algorithm>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSLog.h"
#include "ui-toolkit/IconMenu/YJIIconMenuController.h"
#include "ui-toolkit/IconMenu/YJIIconMenuItemView.h"

VORN_DEFINE_CLASS(YJIIconMenuView, UIView)

YJIIconMenuView::YJIIconMenuView(CGRect frame, YJIIconMenuController* controller)
    : UIView(frame), _controller(controller) {}

YJIIconMenuView::YJIIconMenuView(CGRect frame) : UIView(frame) { KZRaiseUnused(this, "initWithFrame:"); }

void YJIIconMenuView::createIMIViews() {
    if (!_controller) {
        NSLog(NS("Need a controller to create menu item views."));
        return;
    }
    // The old views must leave the strip before the list is emptied, as the list is how they are
    // found.
    for (NSUInteger i = 0; i < _imiViews->count(); ++i)
        static_cast<UIView*>(_imiViews->objectAtIndex(i))->removeFromSuperview();
    _imiViews->removeAllObjects();
    NSArray* items = _controller->activeMenuItems();
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        Ref<YJIIconMenuItemView> itemView = make<YJIIconMenuItemView>(CGRectZero, _controller);
        itemView->setMenuItem(cast<YJIIconMenuItem>(items->objectAtIndex(i)));
        _imiViews->addObject(itemView.get());
        addSubview(itemView.get());
    }
    // The new views start with empty frames and get their real ones at the next layout.
    setNeedsLayout();
}

namespace {

// An item without an image counts as zero by zero, though the gap beside it remains.
CGSize imageSizeOf(NSObject* view) {
    UIImage* image = static_cast<YJIIconMenuItemView*>(view)->image();
    return image ? image->size() : CGSizeZero;
}

}  // namespace

// Three images 32 wide land at x 0, 42 and 84.
void YJIIconMenuView::layoutSubviews() {
    CGFloat x = 0;
    for (NSUInteger i = 0; i < _imiViews->count(); ++i) {
        auto* itemView = static_cast<UIView*>(_imiViews->objectAtIndex(i));
        const CGSize size = imageSizeOf(itemView);
        itemView->setFrame(CGRectMake(x, 0, size.width, size.height));
        x += size.width + ItemSpacing;
    }
}

// Gaps stand only between items, so three images 32 wide need 32 + 10 + 32 + 10 + 32 = 116. The
// height is that of the tallest image, and an empty strip measures zero.
CGSize YJIIconMenuView::sizeThatFits(CGSize) {
    CGSize fitted = CGSizeZero;
    for (NSUInteger i = 0; i < _imiViews->count(); ++i) {
        const CGSize size = imageSizeOf(_imiViews->objectAtIndex(i));
        fitted.width += size.width + (i > 0 ? ItemSpacing : 0);
        fitted.height = std::max(fitted.height, size.height);
    }
    return fitted;
}
