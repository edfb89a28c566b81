// A keyboard lock raises the keyboard of its type and keeps it until undone.
#include "platform/UIKit/UIKeyboard.h"
#include "ui-toolkit/Buttons/YJIKeyboardLock.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

struct YJIKeyboardLockTest : vorn_test::ToolkitFixture {
    // First responder and keyboard are shared by the whole process, so both are reset here; the
    // second test leaves them set on purpose.
    void TearDown() override {
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }
};

TEST_F(YJIKeyboardLockTest, HoldsTheKeyboardOfItsTypeUntilUnlocked) {
    Ref<UIView> parent = make<UIView>(CGRectMake(0, 0, 300, 300));
    window->addSubview(parent.get());
    Ref<YJIKeyboardLock> lock = YJIKeyboardLock::keyboardLockForView_keyboardType(parent.get(), UIKeyboardTypeNumberPad);
    // Borrowed from the lock, which still owns the field after unlock() has taken it out of the
    // parent.
    UITextField* field = lock->hackTextField();
    EXPECT_EQ(field->superview(), parent.get());
    EXPECT_TRUE(CGRectEqualToRect(field->frame(), CGRectZero));
    EXPECT_EQ(field->keyboardType(), UIKeyboardTypeNumberPad);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::shared().isVisible());

    // Removing the field is all unlock() does, yet first responder and keyboard must both go with
    // it.
    lock->unlock();
    EXPECT_EQ(field->superview(), nullptr);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
}

TEST_F(YJIKeyboardLockTest, ALockDroppedWithoutUnlockingLeavesItsFieldAndTheKeyboard) {
    // A reference of its own, so the field can still be examined after the lock has gone.
    Ref<UITextField> field;
    {
        Ref<YJIKeyboardLock> lock = YJIKeyboardLock::initWithParentView_keyboardType(window.get(), UIKeyboardTypeURL);
        field = lock->hackTextField();
    }
    // The window holds the field as a subview, so the end of the lock does not remove it.
    EXPECT_EQ(field->superview(), window.get());
    EXPECT_TRUE(UIKeyboard::shared().isVisible());
}

}  // namespace
