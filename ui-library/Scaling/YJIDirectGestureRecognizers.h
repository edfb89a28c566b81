#pragma once
// Tap and long-press recognizers that take only touches landing on their own view: a touch that
// begins on a subview, or on a view laid over theirs, fails them at once.
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UITapGestureRecognizer.h"

// Hit-tests the view's window at each new touch of the event; when any lands on another view
// the recognizer fails (state 5) and the answer is false.
bool YJIDirectGestureRecognizerOwnViewTest(UIGestureRecognizer* recognizer, UIEvent* event);

class YJIDirectTapGestureRecognizer : public UITapGestureRecognizer {
    VORN_DECLARE_CLASS(YJIDirectTapGestureRecognizer)
public:
    using UITapGestureRecognizer::UITapGestureRecognizer;

    // Where the first touch of the recognition began, in the view; (0, 0) until recorded (so a
    // touch exactly at the view's origin leaves it for the next one).
    CGPoint firstTapLocation() const { return _firstTapLocation; }

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void reset() override;

private:
    CGPoint _firstTapLocation{};
};

class YJIDirectLongPressGestureRecognizer : public UILongPressGestureRecognizer {
    VORN_DECLARE_CLASS(YJIDirectLongPressGestureRecognizer)
public:
    using UILongPressGestureRecognizer::UILongPressGestureRecognizer;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
};
