#pragma once
// A view that turns touches into control events (touch down, drags inside and outside, touch up
// inside or outside, value changed, ...) and sends each event's actions to their targets through
// the application, which finds a responder along the chain for a null target. A touch counts as
// inside while it stays within the tracking slop around the bounds.
#include <string>
#include <vector>

#include "platform/UIKit/UIControlState.h"
#include "platform/UIKit/UIView.h"

// The platform's numbers.
enum UIControlEvents : NSUInteger {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

class UIControl : public UIView {
    VORN_DECLARE_CLASS(UIControl)
public:
    using UIView::UIView;
    // How far outside its bounds a touch still counts as inside, in points.
    static constexpr CGFloat TrackingSlop = 70;

    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return _selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return _highlighted; }
    virtual void setHighlighted(bool highlighted);
    // Highlighted, disabled and selected bits.
    NSUInteger state() const;

    bool isTracking() const { return _tracking; }
    bool isTouchInside() const { return _touchInside; }

    // The target is not held; a null target means the responder chain.
    void addTarget_action_forControlEvents(NSObject* target, SEL action, NSUInteger events);
    // A null target or an empty action matches all.
    void removeTarget_action_forControlEvents(NSObject* target, SEL action, NSUInteger events);
    // The targets, with NSNull for the responder chain.
    Ref<NSSet> allTargets() const;
    NSUInteger allControlEvents() const;
    // The names of the target's actions for the event, or null.
    Ref<NSArray> actionsForTarget_forControlEvent(NSObject* target, NSUInteger event) const;

    // Sends the actions of the events, as if they had happened.
    void sendActionsForControlEvents(NSUInteger events);
    // Every action goes out through here, which hands it to the application.
    virtual void sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event);

    // Tracking: answer whether to go on.
    virtual bool beginTrackingWithTouch_withEvent(UITouch*, UIEvent*) { return true; }
    virtual bool continueTrackingWithTouch_withEvent(UITouch*, UIEvent*) { return true; }
    virtual void endTrackingWithTouch_withEvent(UITouch*, UIEvent*) {}
    virtual void cancelTrackingWithEvent(UIEvent*) {}

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

protected:
    // Called while tracking: the value changed, told after the touch's up event.
    void valueChangedByTouch() { _valueChangedByTouch = true; }
    // Sends the events' actions with the event being handled.
    void sendActionsForEvent(NSUInteger events, UIEvent* event) { sendActions(events, event); }
    // After enabled, selected or highlighted changed; the base redraws.
    virtual void controlStateDidChange() { setNeedsDisplay(); }

private:
    struct Action {
        NSObject* target;
        std::string action;
        NSUInteger events;
    };
    void sendActions(NSUInteger events, UIEvent* event);
    bool withinSlop(UITouch* touch) const;

    std::vector<Action> _actions;
    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    bool _tracking = false;
    bool _touchInside = false;
    bool _valueChangedByTouch = false;
    // The touch being tracked; others are ignored meanwhile.
    Ref<UITouch> _touch;
};
