/*
 * Lets a recognizer take a touch only when the window's hit test at that point answers the
 * recognizer's own view. Both overrides of touchesBegan_withEvent ask the shared test first and
 * hand the touches to the UIKit class only when it answers true; on false the recognizer has
 * already been failed and the base class is not called.
 */
#include "ui-library/Scaling/YJIDirectGestureRecognizers.h"

#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIView.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(YJIDirectTapGestureRecognizer, UITapGestureRecognizer)
VORN_DEFINE_CLASS(YJIDirectLongPressGestureRecognizer, UILongPressGestureRecognizer)

bool YJIDirectGestureRecognizerOwnViewTest(UIGestureRecognizer* recognizer, UIEvent* event) {
    UIView* view = recognizer->view();
    UIWindow* window = view ? view->window() : nullptr;
    // With no window or no event there is nothing to hit-test, so the touches go through.
    if (!window || !event)
        return true;
    Ref<NSArray> touches = event->allTouches()->allObjects();
    for (const id& object : touches->objects()) {
        auto* touch = static_cast<UITouch*>(object.get());
        // Only new touches are tested: a finger already down may since have slid over another
        // view, and that must not fail the recognizer.
        if (touch->phase() != UITouchPhaseBegan)
            continue;
        if (window->hitTest_withEvent(touch->locationInView(window), event) != view) {
            recognizer->setState(UIGestureRecognizerStateFailed);
            return false;
        }
    }
    return true;
}

void YJIDirectTapGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    // Recorded ahead of the own-view test, so a touch that fails the recognizer still leaves its
    // location here until reset().
    if (state() == UIGestureRecognizerStatePossible && CGPointEqualToPoint(_firstTapLocation, CGPointZero))
        if (auto* touch = static_cast<UITouch*>(touches->anyObject()))
            _firstTapLocation = touch->locationInView(view());
    if (!YJIDirectGestureRecognizerOwnViewTest(this, event))
        return;
    UITapGestureRecognizer::touchesBegan_withEvent(touches, event);
}

void YJIDirectTapGestureRecognizer::reset() {
    _firstTapLocation = CGPointZero;
    UITapGestureRecognizer::reset();
}

void YJIDirectLongPressGestureRecognizer::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    if (!YJIDirectGestureRecognizerOwnViewTest(this, event))
        return;
    UILongPressGestureRecognizer::touchesBegan_withEvent(touches, event);
}
