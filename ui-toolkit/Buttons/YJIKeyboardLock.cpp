/*
 * Raises a keyboard by giving first responder to an empty text field placed in the parent, and
 * drops it by removing that field.
 */
#include "ui-toolkit/Buttons/YJIKeyboardLock.h"

VORN_DEFINE_CLASS(YJIKeyboardLock, NSObject)

Ref<YJIKeyboardLock> YJIKeyboardLock::keyboardLockForView_keyboardType(UIView* parentView, UIKeyboardType type) {
    return initWithParentView_keyboardType(parentView, type);
}

Ref<YJIKeyboardLock> YJIKeyboardLock::initWithParentView_keyboardType(UIView* parentView, UIKeyboardType type) {
    Ref<YJIKeyboardLock> lock = make<YJIKeyboardLock>();
    lock->_hackTextField = make<UITextField>(CGRectZero);
    lock->_hackTextField->setKeyboardType(type);
    // The field joins the view tree before it asks for first responder, since a view outside a
    // window cannot hold it.
    if (parentView)
        parentView->addSubview(lock->_hackTextField.get());
    lock->_hackTextField->becomeFirstResponder();
    return lock;
}

void YJIKeyboardLock::unlock() { _hackTextField->removeFromSuperview(); }
