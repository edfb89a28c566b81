/*
 * Places the source's items on each layout pass and sets the content size and insets that the
 * wheel's snapping relies on.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheelScrollView.h"

VORN_DEFINE_CLASS(YJIInspectorOptionWheelScrollView, UIScrollView)

void YJIInspectorOptionWheelScrollView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (!_itemSource)
        return;
    const CGSize size = bounds().size;
    // Three points stay free above and below: a height of 46 gives 40.
    const CGFloat side = size.height - 6;
    CGFloat x = 0;
    for (const auto& item : _itemSource->optionWheelItems()) {
        item->setFrame(CGRectMake(x, 3, side, side));
        if (item->superview() != this)
            addSubview(item);
        x += side + 1;
    }
    setContentSize(CGSizeMake(x, size.height));
    // Half the width less half an item.
    const CGFloat inset = size.width * 0.5 - side * 0.5;
    setContentInset(UIEdgeInsetsMake(0, inset, 0, inset));
}
