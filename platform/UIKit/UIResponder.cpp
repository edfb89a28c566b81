/*
 * Keeps one process-wide pointer to the first responder and passes unhandled events and action
 * lookups along the nextResponder chain. Taking the place goes through becomeFirstResponder, which
 * has the holder resign before it sets the pointer. The paths that change the pointer report to
 * firstResponderDidChange, so the keyboard follows it; the changesUnderway count holds that report
 * back during a handover. The pointer owns nothing, so the destructor has to clear it.
 */
#include "platform/UIKit/UIResponder.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIKeyboard.h"

VORN_DEFINE_CLASS(UIResponder, NSObject)

namespace {
// Borrowed: a responder that goes away while first gives the place up in its destructor.
UIResponder* firstResponder = nullptr;
// While one responder takes the place from another, the keyboard hears of the change once, at
// the end, so that going from one text responder to the next does not take it down and up.
int changesUnderway = 0;

void firstResponderDidChange() {
    if (changesUnderway == 0)
        UIKeyboard::shared().update();
}
}  // namespace

UIResponder::~UIResponder() {
    if (firstResponder == this) {
        firstResponder = nullptr;
        firstResponderDidChange();
    }
}

void UIResponder::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder())
        next->touchesBegan_withEvent(touches, event);
}

void UIResponder::touchesMoved_withEvent(NSSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder())
        next->touchesMoved_withEvent(touches, event);
}

void UIResponder::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder())
        next->touchesEnded_withEvent(touches, event);
}

void UIResponder::touchesCancelled_withEvent(NSSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder())
        next->touchesCancelled_withEvent(touches, event);
}

void UIResponder::motionBegan_withEvent(NSInteger subtype, UIEvent* event) {
    if (UIResponder* next = nextResponder())
        next->motionBegan_withEvent(subtype, event);
}

void UIResponder::motionEnded_withEvent(NSInteger subtype, UIEvent* event) {
    if (UIResponder* next = nextResponder())
        next->motionEnded_withEvent(subtype, event);
}

void UIResponder::motionCancelled_withEvent(NSInteger subtype, UIEvent* event) {
    if (UIResponder* next = nextResponder())
        next->motionCancelled_withEvent(subtype, event);
}

bool UIResponder::becomeFirstResponder() {
    if (firstResponder == this)
        return true;
    // Both checks come before the holder is asked to resign, so a responder that cannot take the
    // place leaves the present one undisturbed.
    if (!canBecomeFirstResponder() || !mayBecomeFirstResponderNow())
        return false;
    // The holder's resignFirstResponder reports a change of its own; with the count at 1 that
    // report is dropped, and the one after the pointer is set stands for both.
    ++changesUnderway;
    const bool resigned = !firstResponder || firstResponder->resignFirstResponder();
    --changesUnderway;
    // A refusal has left the pointer as it was, so the keyboard needs no update.
    if (!resigned)
        return false;
    firstResponder = this;
    firstResponderDidChange();
    return true;
}

bool UIResponder::resignFirstResponder() {
    // Resigning without holding the place counts as success and changes nothing.
    if (firstResponder != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    firstResponder = nullptr;
    firstResponderDidChange();
    return true;
}

bool UIResponder::isFirstResponder() const {
    return firstResponder == this;
}

UIResponder* UIResponder::currentFirstResponder() {
    return firstResponder;
}

bool UIResponder::canPerformAction_withSender(SEL action, NSObject*) {
    return respondsToSelector(this, action);
}

UIResponder* UIResponder::targetForAction_withSender(SEL action, NSObject* sender) {
    // The search starts with this responder itself and stops at the first that accepts, so nearer
    // responders hide farther ones.
    for (UIResponder* responder = this; responder; responder = responder->nextResponder())
        if (responder->canPerformAction_withSender(action, sender))
            return responder;
    return nullptr;
}

void UIResponder::clearFirstResponder() {
    // Skips canResignFirstResponder and resignFirstResponder, so an override of either is not run.
    firstResponder = nullptr;
    firstResponderDidChange();
}

void UIResponder::reloadInputViews() {
    if (firstResponder == this)
        UIKeyboard::shared().update();
}

NSUndoManager* UIResponder::undoManager() const {
    // The request climbs the chain until an override answers; a chain without one ends in null.
    UIResponder* next = nextResponder();
    return next ? next->undoManager() : nullptr;
}
