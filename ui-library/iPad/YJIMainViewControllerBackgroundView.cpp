/*
 * Stacks the inherited backdrop, a content view and a replaceable toolbar. The setters only record
 * the new state and ask for layout; layoutSubviews then works out both frames from the bounds, the
 * toolbar's hidden flag and the avoided height. A caller that needs the frames at once, or inside
 * an animation, follows the setter with layoutIfNeeded.
 */
#include "ui-library/iPad/YJIMainViewControllerBackgroundView.h"

VORN_DEFINE_CLASS(YJIMainViewControllerBackgroundView, YJIDocumentPickerBackgroundView)

namespace {

constexpr NSUInteger FlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

}  // namespace

YJIMainViewControllerBackgroundView::YJIMainViewControllerBackgroundView(CGRect frame)
    : YJIDocumentPickerBackgroundView(frame) {
    setAutoresizesSubviews(true);
    setAutoresizingMask(FlexibleSize);
    _contentView = make<UIView>(contentViewFullScreenBounds());
    _contentView->setAutoresizingMask(FlexibleSize);
    addSubview(_contentView.get());
}

YJIMainViewControllerBackgroundView::~YJIMainViewControllerBackgroundView() = default;

CGRect YJIMainViewControllerBackgroundView::contentViewFullScreenBounds() const {
    CGRect full = bounds();
    full.origin.y += ToolbarHeight;
    // Clamped because the default constructor passes an empty frame, which would otherwise give a
    // height of -44.
    full.size.height = std::max<CGFloat>(0, full.size.height - ToolbarHeight);
    return full;
}

void YJIMainViewControllerBackgroundView::setToolbar(UIToolbar* toolbar) {
    if (toolbar == _toolbar.get())
        return;
    if (_toolbar)
        _toolbar->removeFromSuperview();
    _toolbar = toolbar;
    if (_toolbar) {
        _toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
        addSubview(_toolbar.get());
    }
    setNeedsLayout();
}

void YJIMainViewControllerBackgroundView::setAvoidedBottomHeight(CGFloat height) {
    if (height == _avoidedBottomHeight)
        return;
    _avoidedBottomHeight = height;
    setNeedsLayout();
}

void YJIMainViewControllerBackgroundView::layoutSubviews() {
    YJIDocumentPickerBackgroundView::layoutSubviews();
    const CGRect area = bounds();
    CGRect content = area;
    if (_toolbar && !_toolbar->isHidden()) {
        _toolbar->setFrame(CGRectMake(area.origin.x, area.origin.y, area.size.width, ToolbarHeight));
        content.origin.y += ToolbarHeight;
        content.size.height -= ToolbarHeight;
    } else if (_toolbar) {
        _toolbar->setFrame(CGRectMake(area.origin.x, area.origin.y - ToolbarHeight, area.size.width, ToolbarHeight));
    }
    // With bounds 748 high, a visible toolbar and 264 avoided, the content starts at 44 and is 748
    // - 44 - 264 = 440 high. An avoided height larger than the room left gives 0, not a negative
    // height.
    content.size.height = std::max<CGFloat>(0, content.size.height - _avoidedBottomHeight);
    _contentView->setFrame(content);
}
