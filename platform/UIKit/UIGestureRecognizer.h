#pragma once
// Watches the touches of a view (and its subviews) for a gesture. A recognizer sees each touch
// before the view does; when it recognizes its gesture it sends its actions, makes the other
// recognizers of those touches fail unless either may recognize beside it, and (by default)
// takes the touches away from the view, which gets touchesCancelled for them.
//
// Subclasses watch the touches through the touches* operations and set the state: from possible
// to began, changed and ended (continuous gestures) or straight to ended (discrete ones), or to
// failed or cancelled. A recognizer that must wait for another to fail holds its recognition
// until the other fails, and fails itself when the other recognizes. Once it has ended, failed or
// been cancelled and its touches have lifted, it is reset to possible.
#include <string>
#include <vector>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UITouch.h"

class UIEvent;
class UIGestureRecognizer;
class UIView;

// The platform's numbers.
enum UIGestureRecognizerState : NSInteger {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

// Every operation is optional; the defaults do what not answering would.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer*) { return true; }
    virtual bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer*, UITouch*) { return true; }
    virtual bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer*,
                                                                                     UIGestureRecognizer*) {
        return false;
    }
};

class UIGestureRecognizer : public NSObject {
    VORN_DECLARE_CLASS(UIGestureRecognizer)
public:
    UIGestureRecognizer() = default;
    // The target is not held; the action takes the recognizer as its argument when it has a colon.
    UIGestureRecognizer(NSObject* target, SEL action);
    ~UIGestureRecognizer() override;

    void addTarget_action(NSObject* target, SEL action);
    void removeTarget_action(NSObject* target, SEL action);

    UIGestureRecognizerState state() const { return _state; }
    // For subclasses, and for tests that drive a recognizer by hand.
    void setState(UIGestureRecognizerState state);
    bool isEnabled() const { return _enabled; }
    // Turning a recognizer off while it recognizes cancels it.
    void setEnabled(bool enabled);
    UIView* view() const { return _view; }
    UIGestureRecognizerDelegate* delegate = nullptr;
    bool cancelsTouchesInView = true;
    // The view sees its touches begin only once this recognizer has failed, or when they end.
    bool delaysTouchesBegan = false;

    // Waits for the other recognizer to fail before recognizing.
    void requireGestureRecognizerToFail(UIGestureRecognizer* other);

    // Where the touches are: their centroid, in the view's coordinates (null: the window's).
    virtual CGPoint locationInView(UIView* view) const;
    NSUInteger numberOfTouches() const;
    CGPoint locationOfTouch_inView(NSUInteger index, UIView* view) const;

    // The subclassing interface.
    virtual void reset() {}
    // Whether this one recognizing fails the other, which has not finished yet.
    virtual bool canPreventGestureRecognizer(UIGestureRecognizer*) { return true; }
    // Stops the touch from reaching this recognizer.
    void ignoreTouch_forEvent(UITouch* touch, UIEvent* event);
    virtual void touchesBegan_withEvent(NSSet*, UIEvent*) {}
    virtual void touchesMoved_withEvent(NSSet*, UIEvent*) {}
    virtual void touchesEnded_withEvent(NSSet*, UIEvent*) {}
    virtual void touchesCancelled_withEvent(NSSet*, UIEvent*) {}

    // Kept by views and windows.
    void setView(UIView* view) { _view = view; }
    // Whether the recognizer takes part in the touch sequence: it may still recognize.
    bool isTracking() const { return _tracking; }
    // Hands the recognizer the changed touches of an event that are its own.
    void deliverTouches(NSSet* began, NSSet* moved, NSSet* ended, NSSet* cancelled, UIEvent* event);
    // After the event: lets go of lifted touches, and resets when it is done.
    void finishEvent();
    bool acceptsTouch(UITouch* touch);
    // Whether the view's touches must still wait for this recognizer to decide.
    bool holdsBackTouchesBegan() const {
        return delaysTouchesBegan && _tracking && _state == UIGestureRecognizerStatePossible;
    }

protected:
    // Whether a continuous gesture is under way (began or changed).
    bool hasBegun() const;
    // Ends a continuous gesture with the state given if it had begun, and fails it otherwise.
    void endGesture(UIGestureRecognizerState whenBegun) {
        setState(hasBegun() ? whenBegun : UIGestureRecognizerStateFailed);
    }

private:
    struct Target {
        NSObject* target;
        std::string action;
    };
    void sendActions();
    void didRecognize();
    void requirementFailed();
    void requirementRecognized();
    bool waitsForFailure() const;
    bool mayRecognizeBeside(UIGestureRecognizer* other);
    void resetIfDone();

    std::vector<Target> _targets;
    UIGestureRecognizerState _state = UIGestureRecognizerStatePossible;
    // A recognition held back until the recognizers this one requires to fail have failed.
    UIGestureRecognizerState _deferredState = UIGestureRecognizerStatePossible;
    bool _enabled = true;
    bool _tracking = false;
    UIView* _view = nullptr;
    std::vector<Ref<UITouch>> _touches;
    std::vector<Ref<UIGestureRecognizer>> _requiredToFail;
    // Borrowed: the recognizers that wait for this one; each removes itself when it goes.
    std::vector<UIGestureRecognizer*> _waiting;
};
