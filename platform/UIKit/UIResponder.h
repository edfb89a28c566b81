#pragma once
// An object in the chain that events and actions travel along: touches that a view does not
// handle go to its next responder (its view controller, then its superview, up to the window
// and the application), and so do actions sent to no particular target. One responder per
// window system, the first responder, receives keys and edit actions first.
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSString.h"

class UIEvent;
class UIView;
class NSUndoManager;

class UIResponder : public NSObject {
    VORN_DECLARE_CLASS(UIResponder)
public:
    ~UIResponder() override;

    virtual UIResponder* nextResponder() const { return nullptr; }

    // Touches: the base hands them to the next responder.
    virtual void touchesBegan_withEvent(NSSet* touches, UIEvent* event);
    virtual void touchesMoved_withEvent(NSSet* touches, UIEvent* event);
    virtual void touchesEnded_withEvent(NSSet* touches, UIEvent* event);
    virtual void touchesCancelled_withEvent(NSSet* touches, UIEvent* event);

    // Motions of the device (a shake) start at the first responder; the base hands them to the
    // next responder. The subtype is an UIEventSubtype.
    virtual void motionBegan_withEvent(NSInteger subtype, UIEvent* event);
    virtual void motionEnded_withEvent(NSInteger subtype, UIEvent* event);
    virtual void motionCancelled_withEvent(NSInteger subtype, UIEvent* event);

    // The first responder: one at a time. Becoming it first asks the current one to resign.
    virtual bool canBecomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static UIResponder* currentFirstResponder();
    // Takes the place from the first responder without asking it (ending editing by force).
    static void clearFirstResponder();

    // Whether the responder takes the named action: by default, whether it answers the
    // operation of that name (registered in its class's method table).
    virtual bool canPerformAction_withSender(SEL action, NSObject* sender);
    // The responder along the chain from this one that takes the action, or null.
    UIResponder* targetForAction_withSender(SEL action, NSObject* sender);

    // The next responder's, by default.
    virtual NSUndoManager* undoManager() const;

    // What the keyboard shows while this responder is first (UIKeyboard.h): a view in place of
    // the keys and a bar above them. None by default.
    virtual UIView* inputView() const { return nullptr; }
    virtual UIView* inputAccessoryView() const { return nullptr; }
    // Shows this responder's input views again, when it is first responder.
    void reloadInputViews();

protected:
    // Whether this responder may become first responder now (a view must be in a window).
    virtual bool mayBecomeFirstResponderNow() const { return true; }
};
