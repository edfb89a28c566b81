#pragma once
// Keeps the keyboard of a type up while nothing else takes first responder: a text field of no
// size in the parent view holds first responder until the lock is undone. A lock that goes away
// without being undone leaves its field, and so the keyboard, where they are.
#include "platform/UIKit/UITextField.h"

class YJIKeyboardLock : public NSObject {
    VORN_DECLARE_CLASS(YJIKeyboardLock)
public:
    static Ref<YJIKeyboardLock> keyboardLockForView_keyboardType(UIView* parentView, UIKeyboardType type);
    static Ref<YJIKeyboardLock> initWithParentView_keyboardType(UIView* parentView, UIKeyboardType type);

    // Takes the field out of its parent, which lets the keyboard go.
    void unlock();

    UITextField* hackTextField() const { return _hackTextField; }

private:
    Ref<UITextField> _hackTextField;
};
