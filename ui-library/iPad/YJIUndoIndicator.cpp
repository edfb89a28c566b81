#include "ui-library/iPad/YJIUndoIndicator.h"

#include <limits>

#include "platform/Foundation/NSDate.h"
#include "platform/QuartzCore/NSValue+CATransform3DAdditions.h"
#include "platform/UIKit/UIColor.h"

VORN_DEFINE_CLASS(YJIUndoIndicatorView, UIView)
VORN_DEFINE_CLASS(YJIUndoIndicator, UIViewController)

namespace {

// Each bounce is named after the current date, so that a later one does not replace an earlier
// one that still runs. The date's description counts whole seconds: a bounce within the same
// second as one still running takes a number after it.
Ref<NSString> bounceKey(CALayer* layer) {
    Ref<NSString> date = NSDate::date()->description();
    Ref<NSString> key = date;
    for (int n = 2; layer->animationForKey(key.get()); ++n)
        key = NSString::stringWithFormat(NS("%@ %d"), date.get(), n);
    return key;
}

}  // namespace

void YJIUndoIndicatorView::bounce() {
    CALayer* square = layer();
    Ref<CABasicAnimation> bounce = CABasicAnimation::animationWithKeyPath(NS("transform"));
    bounce->fromValue = id(valueWithCATransform3D(square->transform()));
    bounce->toValue = id(valueWithCATransform3D(CATransform3DMakeScale(2, 2, 2)));
    bounce->autoreverses = true;
    bounce->cumulative = true;
    bounce->removedOnCompletion = true;
    square->addAnimation_forKey(bounce.get(), bounceKey(square).get());
}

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
