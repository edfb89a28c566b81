#include "ui-library/iPad/YJIUndoIndicator.h"

#include <limits>

#include "platform/UIKit/UIColor.h"

VORN_DEFINE_CLASS(YJIUndoIndicatorView, UIView)
VORN_DEFINE_CLASS(YJIUndoIndicator, UIViewController)

YJIUndoIndicator::YJIUndoIndicator(UIView* parentView) : UIViewController(nullptr, nullptr), _parentView(parentView) {}

YJIUndoIndicator::~YJIUndoIndicator() = default;

void YJIUndoIndicator::setGroupingLevel(NSUInteger level) {
    if (level == _groupingLevel)
        return;
    _groupingLevel = level;
    update();
}

void YJIUndoIndicator::setHasUnsavedChanges(bool unsaved) {
    if (unsaved == _hasUnsavedChanges)
        return;
    _hasUnsavedChanges = unsaved;
    update();
}

void YJIUndoIndicator::loadView() {
    Ref<YJIUndoIndicatorView> indicator = make<YJIUndoIndicatorView>(CGRectZero);
    // Above everything else in the parent view.
    indicator->layer()->setZPosition(std::numeric_limits<float>::max());
    setView(indicator.get());
}

void YJIUndoIndicator::update() {
    if (_groupingLevel > 0 || _hasUnsavedChanges) {
        UIView* indicator = view();
        if (indicator->superview() != _parentView.get())
            _parentView->addSubview(indicator);
        indicator->setBackgroundColor((_hasUnsavedChanges ? UIColor::redColor() : UIColor::greenColor()).get());
        const CGFloat side = 10 * CGFloat(_groupingLevel) + 20;
        indicator->setFrame(CGRectMake(0, 0, side, side));
    } else if (isViewLoaded() && view()->superview()) {
        view()->removeFromSuperview();
    }
}
