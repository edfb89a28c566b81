/*
 * Runs the state machine shared by gesture recognizers and settles which of them may act on the
 * same touches. An event enters through deliverTouches, whose touches hooks let a subclass call
 * setState. There a recognition must pass the delegate and the failure requirements; then
 * didRecognize stops the rivals and sendActions messages the targets. finishEvent has to follow
 * deliverTouches, since it drops lifted touches and lets a finished recognizer return to possible.
 */
#include "platform/UIKit/UIGestureRecognizer.h"

#include <algorithm>

#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIView.h"

VORN_DEFINE_CLASS(UIGestureRecognizer, NSObject)

namespace {
bool isActive(UIGestureRecognizerState state) {
    return state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged;
}
bool isFinal(UIGestureRecognizerState state) {
    return state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
           state == UIGestureRecognizerStateFailed;
}
}  // namespace

UIGestureRecognizer::UIGestureRecognizer(NSObject* target, SEL action) {
    addTarget_action(target, action);
}

// The references in _requiredToFail keep those recognizers alive until here, so their borrowed
// pointers to this one can still be removed.
UIGestureRecognizer::~UIGestureRecognizer() {
    for (auto& required : _requiredToFail) {
        auto& waiting = required->_waiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    }
}

// A pair added twice is stored twice and gets its action twice.
void UIGestureRecognizer::addTarget_action(NSObject* target, SEL action) {
    if (target && !action.empty())
        _targets.push_back({target, std::string(action)});
}

// A null target matches any target and an empty action any action; with both, the whole list is
// cleared.
void UIGestureRecognizer::removeTarget_action(NSObject* target, SEL action) {
    _targets.erase(std::remove_if(_targets.begin(), _targets.end(),
                                  [&](const Target& t) {
                                      return (!target || t.target == target) && (action.empty() || t.action == action);
                                  }),
                   _targets.end());
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    _enabled = enabled;
    // A recognizer that is still possible keeps its state; it only stops accepting new touches.
    if (!enabled && isActive(_state))
        setState(UIGestureRecognizerStateCancelled);
}

void UIGestureRecognizer::requireGestureRecognizerToFail(UIGestureRecognizer* other) {
    if (!other || other == this)
        return;
    _requiredToFail.push_back(other);
    other->_waiting.push_back(this);
}

// Touches.

bool UIGestureRecognizer::acceptsTouch(UITouch* touch) {
    // A finished recognizer refuses new touches until the old ones have lifted and it has been
    // reset.
    if (!_enabled || isFinal(_state))
        return false;
    return !delegate || delegate->gestureRecognizer_shouldReceiveTouch(this, touch);
}

void UIGestureRecognizer::ignoreTouch_forEvent(UITouch* touch, UIEvent*) {
    if (!touch)
        return;
    touch->removeGestureRecognizer(this);
    _touches.erase(std::remove(_touches.begin(), _touches.end(), touch), _touches.end());
}

void UIGestureRecognizer::deliverTouches(NSSet* began, NSSet* moved, NSSet* ended, NSSet* cancelled, UIEvent* event) {
    // Keeps this alive should a hook, or an action it triggers, release the last other reference.
    Ref<UIGestureRecognizer> hold = this;
    if (began && began->count() > 0) {
        _tracking = true;
        // Added before the hook runs, so that locationInView and numberOfTouches already count the
        // new touches.
        for (NSObject* touch : *began)
            _touches.push_back(static_cast<UITouch*>(touch));
        touchesBegan_withEvent(began, event);
    }
    // What the recognizer decided in one phase may end its interest in the next.
    if (moved && moved->count() > 0 && !isFinal(_state))
        touchesMoved_withEvent(moved, event);
    if (ended && ended->count() > 0 && !isFinal(_state))
        touchesEnded_withEvent(ended, event);
    if (cancelled && cancelled->count() > 0 && !isFinal(_state))
        touchesCancelled_withEvent(cancelled, event);
}

// Lifted touches stay in the list until now, so a touchesEnded hook can still ask for their
// location.
void UIGestureRecognizer::finishEvent() {
    _touches.erase(std::remove_if(_touches.begin(), _touches.end(),
                                  [](const Ref<UITouch>& t) {
                                      return t->phase() == UITouchPhaseEnded || t->phase() == UITouchPhaseCancelled;
                                  }),
                   _touches.end());
    resetIfDone();
}

// Sets the state directly, as a reset sends no actions. One that is still possible when its
// touches lift stays tracking, so recognizers that require it to fail keep waiting.
void UIGestureRecognizer::resetIfDone() {
    if (!_touches.empty() || !isFinal(_state))
        return;
    _state = UIGestureRecognizerStatePossible;
    _deferredState = UIGestureRecognizerStatePossible;
    _tracking = false;
    reset();
}

NSUInteger UIGestureRecognizer::numberOfTouches() const {
    return static_cast<NSUInteger>(_touches.size());
}

CGPoint UIGestureRecognizer::locationOfTouch_inView(NSUInteger index, UIView* view) const {
    return index < _touches.size() ? _touches[index]->locationInView(view) : CGPointZero;
}

CGPoint UIGestureRecognizer::locationInView(UIView* view) const {
    if (_touches.empty())
        return CGPointZero;
    // The mean of the touch positions: (10, 20) and (30, 40) give (20, 30).
    CGPoint sum = CGPointZero;
    for (const auto& touch : _touches) {
        const CGPoint p = touch->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    const auto count = static_cast<CGFloat>(_touches.size());
    return CGPointMake(sum.x / count, sum.y / count);
}

// States.

bool UIGestureRecognizer::hasBegun() const {
    return isActive(_state);
}

// Only a required recognizer that is tracking and still possible holds this one back; one that
// received no touches does not.
bool UIGestureRecognizer::waitsForFailure() const {
    return std::any_of(_requiredToFail.begin(), _requiredToFail.end(), [](const Ref<UIGestureRecognizer>& other) {
        return other->_tracking && !isFinal(other->_state) && !isActive(other->_state);
    });
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    Ref<UIGestureRecognizer> hold = this;
    const UIGestureRecognizerState old = _state;
    // Repeating a state does nothing, except for changed: every further movement has to send the
    // actions again.
    if (state == old && state != UIGestureRecognizerStateChanged)
        return;
    const bool recognizing =
        old == UIGestureRecognizerStatePossible && (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateEnded);
    if (recognizing) {
        if (delegate && !delegate->gestureRecognizerShouldBegin(this)) {
            state = UIGestureRecognizerStateFailed;
        } else if (waitsForFailure()) {
            // The state stays possible while held back. If a double tap is required to fail, a
            // single tap keeps ended here; when the double tap fails, requirementFailed passes
            // ended to setState again, which also asks the delegate again.
            _deferredState = state;
            return;
        }
    }
    _state = state;
    // Before sendActions, so rivals are stopped and views have lost their touches by the time the
    // targets hear.
    if (recognizing && state != UIGestureRecognizerStateFailed)
        didRecognize();
    if (state != UIGestureRecognizerStateFailed && state != UIGestureRecognizerStatePossible)
        sendActions();
    if (state == UIGestureRecognizerStateFailed || state == UIGestureRecognizerStateCancelled) {
        // This one's state is already failed or cancelled, so waitsForFailure in the waiting
        // recognizers no longer counts it.
        for (UIGestureRecognizer* waiting : std::vector<UIGestureRecognizer*>(_waiting))
            waiting->requirementFailed();
    }
    resetIfDone();
}

bool UIGestureRecognizer::mayRecognizeBeside(UIGestureRecognizer* other) {
    return (delegate && delegate->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(this, other)) ||
           (other->delegate && other->delegate->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(other, this));
}

// Collects the other recognizers of the current touches, once each even if they share several, and
// holds references because stopping one can run outside code.
void UIGestureRecognizer::didRecognize() {
    std::vector<Ref<UIGestureRecognizer>> others;
    for (auto& touch : _touches) {
        NSArray* recognizers = touch->gestureRecognizers();
        if (!recognizers)
            continue;
        for (NSObject* object : *recognizers) {
            auto* other = static_cast<UIGestureRecognizer*>(object);
            if (other != this && std::find(others.begin(), others.end(), other) == others.end())
                others.push_back(other);
        }
    }
    for (auto& other : others) {
        if (isFinal(other->_state) || mayRecognizeBeside(other.get()) || !canPreventGestureRecognizer(other.get()))
            continue;
        // Waiting on this one: it will hear below.
        if (std::find(_waiting.begin(), _waiting.end(), other.get()) != _waiting.end())
            continue;
        // One under way is cancelled, which sends its actions; one still possible fails silently.
        other->setState(isActive(other->_state) ? UIGestureRecognizerStateCancelled : UIGestureRecognizerStateFailed);
    }
    for (UIGestureRecognizer* waiting : std::vector<UIGestureRecognizer*>(_waiting))
        waiting->requirementRecognized();
    if (!cancelsTouchesInView)
        return;
    for (auto& touch : std::vector<Ref<UITouch>>(_touches)) {
        if (touch->isTakenByRecognizer())
            continue;
        // Marked once, so a second recognizer that recognizes beside this one skips the touch. The
        // view flag is cleared before the call, so the view hears of the cancellation once.
        touch->setTakenByRecognizer();
        if (touch->viewHasTouch() && touch->view()) {
            touch->setViewHasTouch(false);
            touch->view()->touchesCancelled_withEvent(NSSet::setWithObject(touch.get()).get(), nullptr);
        }
    }
}

void UIGestureRecognizer::requirementFailed() {
    // With several requirements, the recognition stays deferred until the last of them stops
    // holding it back.
    if (_deferredState == UIGestureRecognizerStatePossible || waitsForFailure())
        return;
    const UIGestureRecognizerState deferred = _deferredState;
    // Cleared before setState, which can fail other recognizers and lead back into this method.
    _deferredState = UIGestureRecognizerStatePossible;
    setState(deferred);
}

void UIGestureRecognizer::requirementRecognized() {
    _deferredState = UIGestureRecognizerStatePossible;
    if (!isFinal(_state))
        setState(isActive(_state) ? UIGestureRecognizerStateCancelled : UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::sendActions() {
    // Walks a copy, since an action may add or remove targets; the change counts from the next
    // send.
    for (const Target& target : std::vector<Target>(_targets)) {
        if (!respondsToSelector(target.target, target.action))
            continue;
        // An action with a colon gets the recognizer as its argument; one without gets none.
        if (target.action.find(':') == std::string::npos)
            sendMessageForAnyResult(target.target, target.action);
        else
            sendMessageForAnyResult(target.target, target.action, static_cast<NSObject*>(this));
    }
}
