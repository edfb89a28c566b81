// Modal presentation and dismissal in the four styles and three transitions.
#include <utility>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/UIKit/IgnoringTouches.h"
#include "platform/UIKit/UIDimmingView.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool presentationRegistered =
    registerMethod<&UIViewController::presentModalViewController_animated>(UIViewController::classObject(),
                                                                           "presentModalViewController:animated:") &&
    registerMethod<&UIViewController::dismissModalViewControllerAnimated>(UIViewController::classObject(),
                                                                          "dismissModalViewControllerAnimated:") &&
    registerMethod<&UIViewController::presentViewController_animated_completion>(
        UIViewController::classObject(), "presentViewController:animated:completion:") &&
    registerMethod<&UIViewController::dismissViewControllerAnimated_completion>(
        UIViewController::classObject(), "dismissViewControllerAnimated:completion:");
VORN_LOAD_TIME_REGISTRATION_END

void tellPresented(UIViewController* controller, SEL operation, bool animated) {
    sendMessage<void>(controller, operation, animated);
}

// Full screen and current context cover the presenter's view; the sheets leave it shown.
bool covers(UIModalPresentationStyle style) {
    return style == UIModalPresentationFullScreen || style == UIModalPresentationCurrentContext;
}

// Reports the end of a flip, which runs as a layer animation of its own.
class FlipEnd : public NSObject, public CAAnimationDelegate {
public:
    FlipEnd(CALayer* layer, bool masked, std::function<void(bool)> done)
        : _layer(layer), _masked(masked), _done(std::move(done)) {}

    void animationDidStop_finished(CAAnimation*, bool finished) override {
        Ref<FlipEnd> hold = this;
        _layer->setMasksToBounds(_masked);
        if (_done)
            _done(finished);
    }

private:
    Ref<CALayer> _layer;
    bool _masked;
    std::function<void(bool)> _done;
};

// The moving view opens from its vertical centre line to its whole width, or closes to it. Its
// own geometry does not change, so its subviews are not laid out again on the way.
void flip(UIView* moving, bool arriving, std::function<void(bool)> done) {
    CALayer* layer = moving->layer();
    const CGRect whole = layer->bounds();
    const CGRect line = CGRectMake(CGRectGetMidX(whole), whole.origin.y, 0, whole.size.height);
    auto turn = CABasicAnimation::animationWithKeyPath(NS("bounds"));
    turn->fromValue = NSValue::valueWithCGRect(arriving ? line : whole).get();
    turn->toValue = NSValue::valueWithCGRect(arriving ? whole : line).get();
    turn->duration = UIViewController::ModalTransitionDuration;
    turn->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    auto end = make<FlipEnd>(layer, layer->masksToBounds(), std::move(done));
    turn->delegate = static_cast<NSObject*>(end.get());
    layer->setMasksToBounds(true);
    layer->addAnimation_forKey(turn.get(), NS("bounds"));
}

// Moves `moving` from where the transition starts to `shown` (arriving), or from there away.
// The dimming, when there is one, darkens or clears alongside. `done` hears the end.
void runTransition(UIModalTransitionStyle transition, UIView* moving, CGRect shown, UIDimmingView* dimming,
                   bool arriving, bool animated, std::function<void(bool)> done) {
    const CGRect below = CGRectOffset(shown, 0, moving->superview()->bounds().size.height - shown.origin.y);
    if (!animated) {
        if (dimming)
            dimming->setDimmed(arriving);
        return done(true);
    }
    Ref<UIView> moved = moving;
    Ref<UIDimmingView> dims = dimming;
    // Nothing is touched until the transition ends.
    done = [done = std::move(done), ignoring = std::make_shared<vorn_uikit::IgnoringTouches>()](bool finished) mutable {
        ignoring.reset();
        done(finished);
    };
    if (arriving) {
        if (dimming)
            dimming->setDimmed(false);
        if (transition == UIModalTransitionStyleCoverVertical)
            moving->setFrame(below);
        else if (transition == UIModalTransitionStyleCrossDissolve)
            moving->setAlpha(0);
    }
    const bool flips = transition == UIModalTransitionStyleFlipHorizontal;
    UIView::animateWithDuration_animations_completion(
        UIViewController::ModalTransitionDuration,
        [&] {
            if (dims)
                dims->setDimmed(arriving);
            if (transition == UIModalTransitionStyleCoverVertical)
                moved->setFrame(arriving ? shown : below);
            else if (transition == UIModalTransitionStyleCrossDissolve)
                moved->setAlpha(arriving ? 1 : 0);
        },
        flips ? std::function<void(bool)>() : done);
    if (flips)
        flip(moving, arriving, std::move(done));
}

}  // namespace

// What a presented controller keeps of its presentation until it is dismissed.
struct UIViewController::PresentationRecord {
    UIModalPresentationStyle style;
    UIModalTransitionStyle transition;
    // Added for the presentation: the dimming view of a sheet, else the presented view.
    Ref<UIView> shownView;
    // The presentation's end while its animation runs; a dismissal runs it first.
    std::function<void()> pendingEnd;
    // Those of dismissals asked for while one already runs, run when it ends.
    std::vector<std::function<void()>> laterDismissalCompletions;

    void endPresentation() {
        if (auto end = std::exchange(pendingEnd, nullptr))
            end();
    }
};

UIViewController* UIViewController::presentationContext() {
    UIViewController* context = this;
    while (context->_parentViewController)
        context = context->_parentViewController;
    return context;
}

UIViewController* UIViewController::presentedViewController() const {
    for (const UIViewController* c = this; c; c = c->_parentViewController)
        if (c->_modalViewController)
            return c->_modalViewController.get();
    return nullptr;
}

UIViewController* UIViewController::presentingViewController() const {
    for (const UIViewController* c = this; c; c = c->_parentViewController)
        if (c->_presentingViewController)
            return c->_presentingViewController;
    return nullptr;
}

void UIViewController::presentModalViewController_animated(UIViewController* controller, bool animated) {
    present(controller, animated, nullptr);
}

void UIViewController::presentViewController_animated_completion(UIViewController* controller, bool animated,
                                                                 const Completion* completion) {
    present(controller, animated, completion ? *completion : nullptr);
}

void UIViewController::dismissModalViewControllerAnimated(bool animated) {
    dismiss(animated, nullptr);
}

void UIViewController::dismissViewControllerAnimated_completion(bool animated, const Completion* completion) {
    dismiss(animated, completion ? *completion : nullptr);
}

void UIViewController::present(UIViewController* controller, bool animated, Completion completion) {
    UIViewController* presenter = presentationContext();
    if (!controller)
        NSException::raise(NSInvalidArgumentException, NS("presenting no controller"));
    if (presenter->_modalViewController)
        NSException::raise_format(NSInternalInconsistencyException, NS("%@ presents %@ already"), presenter,
                                  presenter->_modalViewController.get());
    if (controller == presenter || controller->_presentingViewController || controller->_parentViewController ||
        controller->_modalViewController || (controller->isViewLoaded() && controller->_view->window()))
        NSException::raise_format(NSInvalidArgumentException, NS("%@ is shown already"), controller);
    if (presenter != this)
        return presenter->present(controller, animated, std::move(completion));

    _modalViewController = controller;
    controller->_presentingViewController = this;
    controller->setInterfaceOrientation(interfaceOrientation());
    auto record = std::make_shared<PresentationRecord>();
    record->style = controller->_modalPresentationStyle;
    record->transition = controller->_modalTransitionStyle;
    controller->_presentation = record;
    UIView* own = isViewLoaded() ? _view.get() : nullptr;
    UIWindow* window = own ? own->window() : nullptr;
    if (!window) {
        if (completion)
            completion();
        return;
    }

    const bool covering = covers(record->style);
    UIView* presented = controller->view();
    UIView* moving = presented;
    CGRect shown;
    UIDimmingView* dimming = nullptr;
    if (record->style == UIModalPresentationCurrentContext) {
        shown = own->frame();
        own->superview()->insertSubview_aboveSubview(presented, own);
        record->shownView = presented;
    } else if (record->style == UIModalPresentationFullScreen) {
        shown = window->bounds();
        window->addSubview(presented);
        record->shownView = presented;
    } else {
        auto sheet = make<UIDimmingView>(window->bounds(), record->style);
        dimming = sheet.get();
        moving = sheet->container();
        shown = moving->frame();
        presented->setFrame(moving->bounds());
        moving->addSubview(presented);
        window->addSubview(sheet.get());
        record->shownView = sheet.get();
    }
    presented->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (covering)
        presented->setFrame(shown);

    tellPresented(controller, "viewWillAppear:", animated);
    if (covering)
        tellPresented(this, "viewWillDisappear:", animated);
    // Kept by the presented controller, it holds neither controller: a presentation whose
    // animation never ends goes away with them.
    record->pendingEnd = [controller, covering, animated, completion = std::move(completion)] {
        Ref<UIViewController> shown = controller;
        Ref<UIViewController> presenter = controller->_presentingViewController;
        // Unless a dismissal brings it back meanwhile, the covered view leaves, when it lies
        // beside the presented view; elsewhere it stays, covered.
        if (covering && presenter && !presenter->_dismissing &&
            presenter->_view->superview() == shown->_presentation->shownView->superview())
            presenter->_view->removeFromSuperview();
        tellPresented(shown.get(), "viewDidAppear:", animated);
        if (covering && presenter)
            tellPresented(presenter.get(), "viewDidDisappear:", animated);
        if (completion)
            completion();
    };
    std::weak_ptr<PresentationRecord> ending = record;
    runTransition(record->transition, moving, shown, dimming, true, animated, [ending](bool) {
        if (auto record = ending.lock())
            record->endPresentation();
    });
}

void UIViewController::dismiss(bool animated, Completion completion) {
    if (!_modalViewController) {
        // A child's presentation is its outermost parent's; a presented controller passes it on.
        UIViewController* presenter = nullptr;
        for (UIViewController* c = this; c && !presenter; c = c->_parentViewController)
            presenter = c->_modalViewController ? c : c->_presentingViewController;
        if (!presenter) {
            // Nothing to dismiss: done at once.
            if (completion)
                completion();
            return;
        }
        if (completion)
            sendMessage<void>(presenter, "dismissViewControllerAnimated:completion:", animated, &completion);
        else
            sendMessage<void>(presenter, "dismissModalViewControllerAnimated:", animated);
        return;
    }
    // Presentations still animating end first, from here on up.
    for (Ref<UIViewController> link = _modalViewController; link; link = link->_modalViewController)
        if (link->_presentation)
            link->_presentation->endPresentation();
    // What shows is the last of the controllers presented from here on.
    UIViewController* top = _modalViewController.get();
    while (top->_modalViewController)
        top = top->_modalViewController.get();
    std::shared_ptr<PresentationRecord> record = top->_presentation;
    if (_dismissing) {
        if (completion)
            record->laterDismissalCompletions.push_back(std::move(completion));
        return;
    }
    UIView* shownView = record ? record->shownView.get() : nullptr;
    if (!shownView || !shownView->window()) {
        finishDismissal(false);
        if (completion)
            completion();
        return;
    }

    _dismissing = true;
    const bool covering = covers(_modalViewController->_presentation->style);
    // The view this controller covered comes back where it lay: beside the lowest of the views
    // presented over it that still shows, and under it.
    if (UIView* returning = view(); covering && !returning->superview()) {
        UIView* lowest = nullptr;
        for (UIViewController* link = _modalViewController.get(); link && !lowest; link = link->_modalViewController.get())
            if (UIView* added = link->_presentation ? link->_presentation->shownView.get() : nullptr; added && added->superview())
                lowest = added;
        returning->setFrame(lowest->frame());
        lowest->superview()->insertSubview_belowSubview(returning, lowest);
    }
    tellPresented(top, "viewWillDisappear:", animated);
    if (covering)
        tellPresented(this, "viewWillAppear:", animated);
    Ref<UIViewController> presenter = this;
    auto dimming = cast<UIDimmingView>(shownView);
    UIView* moving = dimming ? dimming->container() : shownView;
    runTransition(record->transition, moving, moving->frame(), dimming, false, animated,
                  [presenter, record, animated, completion](bool) {
                      presenter->finishDismissal(animated);
                      if (completion)
                          completion();
                      for (auto& later : std::exchange(record->laterDismissalCompletions, {}))
                          later();
                  });
}

// Unlinks the presented controllers; when their views were shown, they leave the window and the
// presenter, shown again, hears it appeared.
void UIViewController::finishDismissal(bool animated) {
    if (!_modalViewController)
        return;
    const bool shown = _dismissing;
    const bool covering = _modalViewController->_presentation && covers(_modalViewController->_presentation->style);
    _dismissing = false;
    Ref<UIViewController> top;
    for (Ref<UIViewController> link = _modalViewController; link; link = link->_modalViewController) {
        if (link->_presentation && link->_presentation->shownView)
            link->_presentation->shownView->removeFromSuperview();
        link->_presentation = nullptr;
        if (link->isViewLoaded()) {
            link->_view->removeFromSuperview();
            // Ready to show again: nothing left of a transition cut short, nor a dissolve's clearness.
            link->_view->layer()->removeAllAnimations();
            link->_view->setAlpha(1);
        }
        link->_presentingViewController->_modalViewController = nullptr;
        link->_presentingViewController = nullptr;
        top = link;
    }
    if (!shown)
        return;
    tellPresented(top.get(), "viewDidDisappear:", animated);
    if (covering)
        tellPresented(this, "viewDidAppear:", animated);
}
