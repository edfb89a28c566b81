/*
 * Follows one touch at a time and turns its course into control events, then sends the matching
 * actions through the application. The touch methods update the highlight and the tracking flags
 * before they send, so an action sees the control in its new state. Each change of enabled,
 * selected or highlighted ends in controlStateDidChange, where subclasses refresh what they show.
 */
#include "platform/UIKit/UIControl.h"

#include <algorithm>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/UIKit/UIApplication.h"

VORN_DEFINE_CLASS(UIControl, UIView)

void UIControl::setEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    controlStateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (_selected == selected)
        return;
    _selected = selected;
    controlStateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    // Every move of a tracked touch sets the highlight again, so an unchanged value has to stop
    // here to avoid needless refreshes.
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    controlStateDidChange();
}

// The bits add up: a selected control under a finger reports both highlighted and selected.
NSUInteger UIControl::state() const {
    NSUInteger state = UIControlStateNormal;
    if (_highlighted)
        state |= UIControlStateHighlighted;
    if (!_enabled)
        state |= UIControlStateDisabled;
    if (_selected)
        state |= UIControlStateSelected;
    return state;
}

// Targets and actions.

void UIControl::addTarget_action_forControlEvents(NSObject* target, SEL action, NSUInteger events) {
    if (action.empty() || events == 0)
        return;
    // A known pair of target and action gains events instead of a second entry, so it is sent once
    // even when several of its events come together. Touch down (1) and then touch up inside (64)
    // leave one entry with 65.
    for (Action& existing : _actions)
        if (existing.target == target && existing.action == action) {
            existing.events |= events;
            return;
        }
    _actions.push_back({target, std::string(action), events});
}

void UIControl::removeTarget_action_forControlEvents(NSObject* target, SEL action, NSUInteger events) {
    // Clears only the given events and drops entries that have none left: taking 64 from 65 keeps
    // the entry for touch down. A null target matches every entry here, not just those for the
    // responder chain.
    for (Action& existing : _actions)
        if ((!target || existing.target == target) && (action.empty() || existing.action == action))
            existing.events &= ~events;
    _actions.erase(std::remove_if(_actions.begin(), _actions.end(), [](const Action& a) { return a.events == 0; }),
                   _actions.end());
}

Ref<NSSet> UIControl::allTargets() const {
    auto targets = NSMutableSet::set();
    // A set cannot hold null, so NSNull stands in; a target with several actions appears once.
    for (const Action& a : _actions)
        targets->addObject(a.target ? a.target : static_cast<NSObject*>(NSNull::null()));
    return targets;
}

NSUInteger UIControl::allControlEvents() const {
    NSUInteger events = 0;
    for (const Action& a : _actions)
        events |= a.events;
    return events;
}

Ref<NSArray> UIControl::actionsForTarget_forControlEvent(NSObject* target, NSUInteger event) const {
    auto names = NSMutableArray::array();
    // Null is compared like any other target here, so it finds only the responder chain's actions.
    for (const Action& a : _actions)
        if (a.target == target && (a.events & event))
            names->addObject(NSString::stringWithUTF8String(a.action).get());
    return names->count() > 0 ? Ref<NSArray>(names) : nullptr;
}

void UIControl::sendActionsForControlEvents(NSUInteger events) {
    sendActions(events, nullptr);
}

void UIControl::sendActions(NSUInteger events, UIEvent* event) {
    // An action may let go of the last other reference to this control, which the loop still
    // needs.
    Ref<UIControl> hold = this;
    // Walks a copy, because an action may add or remove entries and upset a loop over the list
    // itself.
    for (const Action& a : std::vector<Action>(_actions))
        if (a.events & events)
            sendAction_to_forEvent(a.action, a.target, event);
}

void UIControl::sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event) {
    UIApplication::sharedApplication()->sendAction_to_from_forEvent(action, target, this, event);
}

// Tracking.

bool UIControl::withinSlop(UITouch* touch) const {
    // Negative insets grow the rectangle: bounds 100 wide accept x from -70 to 170.
    return CGRectContainsPoint(CGRectInset(bounds(), -TrackingSlop, -TrackingSlop), touch->locationInView(const_cast<UIControl*>(this)));
}

void UIControl::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    if (!_enabled || _touch)
        return;
    auto* touch = static_cast<UITouch*>(touches->anyObject());
    _touch = touch;
    _touchInside = true;
    // A false answer only stops the tracking calls; the highlight and the touch events go on.
    _tracking = beginTrackingWithTouch_withEvent(touch, event);
    setHighlighted(true);
    NSUInteger events = UIControlEventTouchDown;
    // Joined to touch down in a single send, so an action registered for both goes out once.
    if (touch->tapCount() > 1)
        events |= UIControlEventTouchDownRepeat;
    sendActions(events, event);
}

void UIControl::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    if (!_touch || !touches->containsObject(_touch.get()))
        return;
    const bool wasInside = _touchInside;
    _touchInside = withinSlop(_touch.get());
    setHighlighted(_touchInside);
    if (_tracking)
        _tracking = continueTrackingWithTouch_withEvent(_touch.get(), event);
    NSUInteger events = _touchInside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Crossing the edge adds to the drag event: the move that leaves sends drag outside and drag
    // exit together.
    if (wasInside != _touchInside)
        events |= _touchInside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    sendActions(events, event);
}

void UIControl::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    if (!_touch || !touches->containsObject(_touch.get()))
        return;
    // Kept locally because the member is cleared first, which leaves the control free for a new
    // touch when the actions run.
    Ref<UITouch> touch = _touch;
    _touch = nullptr;
    _touchInside = withinSlop(touch.get());
    setHighlighted(false);
    if (_tracking)
        endTrackingWithTouch_withEvent(touch.get(), event);
    _tracking = false;
    // Read after endTracking, so a value change reported there still counts, and cleared before
    // any action runs.
    const bool changed = _valueChangedByTouch;
    _valueChangedByTouch = false;
    sendActions(_touchInside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
    // Cleared only after the up event, so its actions can still ask whether the touch ended
    // inside.
    _touchInside = false;
    if (changed)
        sendActions(UIControlEventValueChanged, event);
}

void UIControl::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    if (!_touch || !touches->containsObject(_touch.get()))
        return;
    _touch = nullptr;
    // A cancelled touch drops its pending value change, so only the cancel event is sent.
    _valueChangedByTouch = false;
    setHighlighted(false);
    if (_tracking)
        cancelTrackingWithEvent(event);
    _tracking = false;
    _touchInside = false;
    sendActions(UIControlEventTouchCancel, event);
}
