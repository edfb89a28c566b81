// View transitions: the view's old look, captured as an image, laid over it and faded out.
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"
#include "platform/UIKit/UIViewAnimationState.h"

namespace {

// Takes the faded-out image away and reports the transition's end.
class DissolveEnd : public NSObject, public CAAnimationDelegate {
public:
    DissolveEnd(CALayer* snapshot, std::function<void(bool)> completion)
        : _snapshot(snapshot), _completion(std::move(completion)) {}

    void animationDidStop_finished(CAAnimation*, bool finished) override {
        // Held to the end of the method: once the transition function has returned, the animation
        // may own the last reference to this object, and removing the layer may release the
        // animation while _completion is still to be called.
        Ref<DissolveEnd> hold = this;
        _snapshot->removeFromSuperlayer();
        if (_completion)
            _completion(finished);
    }

private:
    Ref<CALayer> _snapshot;
    std::function<void(bool)> _completion;
};

// What the view's layer shows now, as a layer of the same size.
Ref<CALayer> snapshotOf(UIView* view) {
    const CGRect bounds = view->bounds();
    // Not opaque, so clear parts of the view stay clear in the image; a scale of 0 stands for the
    // screen's own scale.
    UIGraphicsBeginImageContextWithOptions(bounds.size, false, 0);
    // Content is drawn in bounds coordinates. With a bounds origin of (0, 120), the first visible
    // row lies at y 120, and the shift by -120 brings it to the image's top.
    CGContextTranslateCTM(UIGraphicsGetCurrentContext(), -bounds.origin.x, -bounds.origin.y);
    view->layer()->renderInContext(UIGraphicsGetCurrentContext());
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto snapshot = make<CALayer>();
    snapshot->setContentsScale(image->scale());
    snapshot->setContents(image->CGImage());
    // The layer becomes a sublayer of the view's own layer, so its frame is in that layer's bounds
    // space; keeping the origin lays it exactly over the visible part.
    snapshot->setFrame(bounds);
    return snapshot;
}

}  // namespace

void UIView::transitionWithView_duration_options_animations_completion(UIView* view, NSTimeInterval duration,
                                                                       NSUInteger options,
                                                                       const std::function<void()>& animations,
                                                                       std::function<void(bool)> completion) {
    // The transition's kind sits in bits 20 to 23 of the options and is compared as a whole. Any
    // other kind, a null view, no duration, disabled animations or empty bounds leave the snapshot
    // null, and the changes then show at once.
    const bool dissolves = view && duration > 0 && areAnimationsEnabled() &&
                           (options & (0xFu << 20)) == UIViewAnimationOptionTransitionCrossDissolve &&
                           !CGRectIsEmpty(view->bounds());
    // Taken before the changes run, since afterwards the layer no longer shows the old look.
    Ref<CALayer> snapshot = dissolves ? snapshotOf(view) : nullptr;
    // The changes themselves do not animate one by one: the fade shows them.
    const bool enabled = areAnimationsEnabled();
    setAnimationsEnabled(false);
    if (animations)
        animations();
    setAnimationsEnabled(enabled);
    if (!snapshot) {
        // Without a fade the completion still comes later, from the run loop, so a caller does not
        // hear it before this function has returned.
        NSRunLoop::currentRunLoop()->performBlock([completion = std::move(completion)] {
            if (completion)
                completion(true);
        });
        return;
    }
    // With actions disabled, neither adding the layer nor setting its opacity starts an implicit
    // animation.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // Above the subviews the changes may have added.
    view->layer()->addSublayer(snapshot.get());
    // The layer's own value is already the final one. The fade covers it while it runs, and the
    // old look does not flash back between the fade's end and the layer's removal.
    snapshot->setOpacity(0);
    CATransaction::commit();
    auto fade = CABasicAnimation::animationWithKeyPath(NS("opacity"));
    fade->fromValue = NSNumber::numberWithFloat(1).get();
    fade->toValue = NSNumber::numberWithFloat(0).get();
    fade->duration = duration;
    // The curve is the number in bits 16 to 19: options holding 2 << 16 give 2, whatever the
    // transition bits above them say.
    fade->timingFunction = CAMediaTimingFunction::functionWithName(
        vorn_uikit::timingFunctionName(static_cast<NSInteger>((options >> 16) & 0xF)));
    auto end = make<DissolveEnd>(snapshot.get(), std::move(completion));
    fade->delegate = static_cast<NSObject*>(end.get());
    snapshot->addAnimation_forKey(fade.get(), NS("opacity"));
}
