#include "platform/UIKit/UIResponder.h"

#include "platform/Foundation/MessageSend.h"

VORN_DEFINE_CLASS(UIResponder, NSObject)

namespace {
// Borrowed: a responder that goes away while first gives the place up in its destructor.
UIResponder* firstResponder = nullptr;
}  // namespace

UIResponder::~UIResponder() {
    if (firstResponder == this)
        firstResponder = nullptr;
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
    if (!canBecomeFirstResponder() || !mayBecomeFirstResponderNow())
        return false;
    if (firstResponder && !firstResponder->resignFirstResponder())
        return false;
    firstResponder = this;
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (firstResponder != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    firstResponder = nullptr;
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
    for (UIResponder* responder = this; responder; responder = responder->nextResponder())
        if (responder->canPerformAction_withSender(action, sender))
            return responder;
    return nullptr;
}

void UIResponder::clearFirstResponder() {
    firstResponder = nullptr;
}

NSUndoManager* UIResponder::undoManager() const {
    UIResponder* next = nextResponder();
    return next ? next->undoManager() : nullptr;
}
