/*
 * Connects a window to the application, fits the root controller's view into it and routes
 * touches. sendEvent gathers the touches that changed, gives them to the gesture recognizers, then
 * gives the views those that no recognizer has taken, and last tells the recognizers that the
 * event is finished. The helpers group touches by receiver and phase, so one call carries a
 * receiver's touches of one phase together. What lasts between events is kept on the touch itself:
 * its recognizers, whether its beginning is withheld and whether its view has it.
 */
#include "platform/UIKit/UIWindow.h"

#include <vector>

#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIViewController.h"

VORN_DEFINE_CLASS(UIWindow, UIView)

UIWindow::~UIWindow() {
    if (auto* application = UIApplication::existingApplication())
        application->windowWillGoAway(this);
}

void UIWindow::makeKeyAndVisible() {
    UIApplication::sharedApplication()->addWindow(this);
    makeKeyWindow();
    setHidden(false);
}

void UIWindow::makeKeyWindow() {
    UIApplication::sharedApplication()->setKeyWindow(this);
}

bool UIWindow::isKeyWindow() const {
    auto* application = UIApplication::existingApplication();
    return application && application->keyWindow() == this;
}

void UIWindow::setRootViewController(UIViewController* controller) {
    if (_rootViewController == controller)
        return;
    // The old view is taken out only if it was loaded, since asking for view() would otherwise
    // load it, and only if it still sits directly in this window; one that has moved elsewhere is
    // left there.
    if (_rootViewController && _rootViewController->isViewLoaded() &&
        _rootViewController->view()->superview() == this)
        _rootViewController->view()->removeFromSuperview();
    _rootViewController = controller;
    if (!controller)
        return;
    // Set before view() is asked for, so a view loaded by that call finds its controller already
    // told of the orientation.
    if (auto* application = UIApplication::existingApplication())
        controller->setInterfaceOrientation(application->statusBarOrientation());
    UIView* view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    insertSubview_atIndex(view, 0);
}

namespace {

// The changed touches of one receiver, by phase.
struct PhaseSets {
    // Indexed by phase and filled on first use, so a phase without touches stays null; sendEvent
    // tests for that before it calls a view.
    Ref<NSMutableSet> sets[5];
    void add(UITouch* touch) { add(touch, touch->phase()); }
    void add(UITouch* touch, UITouchPhase phase) {
        Ref<NSMutableSet>& set = sets[phase];
        if (!set)
            set = NSMutableSet::set();
        set->addObject(touch);
    }
    NSSet* operator[](UITouchPhase phase) const { return sets[phase].get(); }
};

template <class Receiver>
struct Deliveries {
    std::vector<std::pair<Ref<Receiver>, PhaseSets>> entries;
    PhaseSets& operator[](Receiver* receiver) {
        // Receivers keep the order in which they first appear. The reference returned may dangle
        // once a new receiver grows the vector, so it is used at once and not kept.
        for (auto& entry : entries)
            if (entry.first == receiver)
                return entry.second;
        entries.push_back({receiver, {}});
        return entries.back().second;
    }
};

// The recognizers of the view and its ancestors, nearest first, that take the touch.
Ref<NSArray> recognizersForTouch(UITouch* touch) {
    auto recognizers = NSMutableArray::array();
    for (UIView* view = touch->view(); view; view = view->superview()) {
        Ref<NSArray> own = view->gestureRecognizers();
        for (NSObject* object : *own)
            if (static_cast<UIGestureRecognizer*>(object)->acceptsTouch(touch))
                recognizers->addObject(object);
    }
    return recognizers;
}

bool beganIsDelayed(UITouch* touch) {
    if (NSArray* recognizers = touch->gestureRecognizers())
        for (NSObject* object : *recognizers)
            if (static_cast<UIGestureRecognizer*>(object)->holdsBackTouchesBegan())
                return true;
    return false;
}

// Adds the touch to what its view receives in this event, if anything. A beginning that a recognizer delays is
// handed over, ahead of the touch's present phase, once no recognizer holds it back or when
// the finger lifts, so the view never sees a touch end that it did not see begin.
void addForView(UITouch* touch, PhaseSets& sets) {
    if (touch->viewHasTouch()) {
        sets.add(touch);
        return;
    }
    const UITouchPhase phase = touch->phase();
    // A view that has not had the touch hears of it after its beginning only if that beginning was
    // withheld; otherwise moves and ends are dropped.
    if (phase != UITouchPhaseBegan && !touch->isBeganWithheld())
        return;
    // The view saw no beginning, so there is nothing for it to cancel.
    if (phase == UITouchPhaseCancelled) {
        touch->setBeganWithheld(false);
        return;
    }
    if (phase != UITouchPhaseEnded && beganIsDelayed(touch)) {
        touch->setBeganWithheld(true);
        return;
    }
    touch->setBeganWithheld(false);
    // A withheld touch that lifts goes into both the began and the ended set, and sendEvent calls
    // the view with the first before the second.
    if (phase != UITouchPhaseBegan)
        sets.add(touch, UITouchPhaseBegan);
    sets.add(touch);
}

}  // namespace

void UIWindow::sendEvent(UIEvent* event) {
    Ref<NSSet> touches = event->touchesForWindow(this);
    std::vector<Ref<UITouch>> changed;
    for (NSObject* object : *touches) {
        auto* touch = static_cast<UITouch*>(object);
        if (touch->phase() == UITouchPhaseStationary)
            continue;
        // Chosen once, at the beginning; later phases reuse the list even if the view tree has
        // changed since.
        if (touch->phase() == UITouchPhaseBegan)
            touch->setGestureRecognizers(recognizersForTouch(touch).get());
        changed.push_back(touch);
    }
    // Recognizers see the touches first.
    Deliveries<UIGestureRecognizer> recognizers;
    for (auto& touch : changed)
        if (NSArray* own = touch->gestureRecognizers())
            for (NSObject* object : *own)
                recognizers[static_cast<UIGestureRecognizer*>(object)].add(touch.get());
    for (auto& [recognizer, sets] : recognizers.entries)
        recognizer->deliverTouches(sets[UITouchPhaseBegan], sets[UITouchPhaseMoved], sets[UITouchPhaseEnded],
                                   sets[UITouchPhaseCancelled], event);
    // Then the views, but not the touches a recognizer has taken.
    Deliveries<UIView> views;
    for (auto& touch : changed)
        if (touch->view() && !touch->isTakenByRecognizer())
            addForView(touch.get(), views[touch->view()]);
    for (auto& [view, sets] : views.entries) {
        if (NSSet* began = sets[UITouchPhaseBegan]) {
            // Marked before the call, so the touch's later phases pass straight through
            // addForView.
            for (NSObject* touch : *began)
                static_cast<UITouch*>(touch)->setViewHasTouch(true);
            view->touchesBegan_withEvent(began, event);
        }
        if (NSSet* moved = sets[UITouchPhaseMoved])
            view->touchesMoved_withEvent(moved, event);
        if (NSSet* ended = sets[UITouchPhaseEnded])
            view->touchesEnded_withEvent(ended, event);
        if (NSSet* cancelled = sets[UITouchPhaseCancelled])
            view->touchesCancelled_withEvent(cancelled, event);
    }
    for (auto& [recognizer, sets] : recognizers.entries)
        recognizer->finishEvent();
}

UIResponder* UIWindow::nextResponder() const {
    return UIApplication::existingApplication();
}
