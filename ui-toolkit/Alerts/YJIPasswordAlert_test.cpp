/*
 * Checks how the options shape the password alert, how the mask behaves and which action each way
 * of dismissing reports. The fixture is itself the delegate and copies what it needs from the
 * alert during the callback, as real callers are meant to. Some checks call the alert's delegate
 * methods directly instead of going through the user interface; those on dismissal advance the
 * host before reading the recorded result.
 */
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"

#include <gtest/gtest.h>

#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {
namespace {

class YJIPasswordAlertTest : public ToolkitFixture, public YJIPasswordAlertDelegate {
protected:
    // The realm is the varying part: null leaves only the host to serve as a title.
    static Ref<NSURLProtectionSpace> space(NSString* realm) {
        return make<NSURLProtectionSpace>(NS("dav.example.test"), 443, NS("https"), realm,
                                          NSURLAuthenticationMethodHTTPBasic);
    }
    // Records the password and the mask state together, because a null password alone does not say
    // whether the mask was in the field.
    void passwordAlert_didDismissWithAction(YJIPasswordAlert* alert, NSInteger action) override {
        ++dismissals;
        lastAction = action;
        password = alert->password();
        usedMask = alert->isUsingObfuscatedPasswordPlaceholder();
    }
    // The delegate is set before show(), so no dismissal can go unrecorded. The title "Sync" keeps
    // the realm out of play here.
    Ref<YJIPasswordAlert> shown(NSUInteger options) {
        Ref<YJIPasswordAlert> alert = make<YJIPasswordAlert>(space(NS("realm")).get(), NS("Sync"), options);
        alert->setDelegate(this);
        alert->show();
        return alert;
    }
    // Asks the alert the question its view would ask, so the answer reflects the fields' text at
    // this moment.
    static bool okEnabled(YJIPasswordAlert* alert) {
        return alert->alertViewShouldEnableFirstOtherButton(alert->alertView());
    }
    // Types text into the field as the keyboard would: the delegate decides first.
    static void type(YJIPasswordAlert* alert, UITextField* field, NSString* text) {
        NSString* now = field->text() ? field->text() : NS("");
        // An empty range at the end of the text means appending. When the alert answers false it
        // has already changed the field itself, so nothing is added here.
        if (alert->textField_shouldChangeCharactersInRange_replacementString(field, NSMakeRange(now->length(), 0),
                                                                             text))
            field->setText(now->stringByAppendingString(text).get());
    }

    int dismissals = 0;
    // Starts at -1, which is neither Cancel (0) nor OK (1).
    NSInteger lastAction = -1;
    Ref<NSString> password;
    bool usedMask = false;
};

// Covers all four combinations of the two option bits. Value 2 on its own behaves like 0: a user
// name is asked for only when both bits are set.
TEST_F(YJIPasswordAlertTest, TheOptionsChooseTheFieldsAndWhetherTheUserNameIsTheMessage) {
    const struct {
        NSUInteger options;
        UIAlertViewStyle style;
        bool userNameAsMessage;
    } cases[] = {
        {0, UIAlertViewStyleSecureTextInput, false},
        {1, UIAlertViewStyleSecureTextInput, true},
        {2, UIAlertViewStyleSecureTextInput, false},
        {3, UIAlertViewStyleLoginAndPasswordInput, false},
    };
    for (const auto& c : cases) {
        Ref<YJIPasswordAlert> alert = make<YJIPasswordAlert>(space(nullptr).get(), nullptr, c.options);
        // Goes to the message for options 1 and to the text field for options 3; for 0 and 2 it is
        // merely stored, yet username() returns it in all four.
        alert->setUsername(NS("kim"));
        EXPECT_EQ(alert->alertView()->alertViewStyle(), c.style) << c.options;
        EXPECT_EQ(alert->title()->UTF8String(), "dav.example.test") << "empty title and realm: the host";
        EXPECT_EQ(alert->username()->UTF8String(), "kim") << c.options;
        NSString* message = alert->alertView()->message();
        // The null check comes first because the view may have no message, which counts as not
        // showing the name.
        EXPECT_EQ(message && message->isEqualToString(NS("kim")), c.userNameAsMessage) << c.options;
        EXPECT_EQ(alert->usernameTextField() != nullptr, c.options == 3) << c.options;
        EXPECT_EQ(alert->passwordTextField()->placeholder()->UTF8String(), "password");
    }
    // An empty title is treated like a missing one, and the realm is preferred to the host.
    EXPECT_EQ(make<YJIPasswordAlert>(space(NS("realm")).get(), NS(""), 0)->title()->UTF8String(), "realm");
}

TEST_F(YJIPasswordAlertTest, AnUntouchedMaskMeansTheStoredPasswordAndTypingReplacesItWhole) {
    Ref<YJIPasswordAlert> alert = shown(0);
    alert->setPassword(YJIPasswordAlertObfuscatedPasswordPlaceholder);
    // Holds only when the system version is below 7; from 7 on setPassword() leaves the field
    // empty for the mask.
    EXPECT_TRUE(alert->isUsingObfuscatedPasswordPlaceholder());
    EXPECT_FALSE(alert->password());
    EXPECT_TRUE(okEnabled(alert.get()));

    // The first character replaces all eight asterisks; the second finds ordinary text and is
    // appended, giving "xy".
    type(alert.get(), alert->passwordTextField(), NS("x"));
    EXPECT_EQ(alert->passwordTextField()->text()->UTF8String(), "x");
    type(alert.get(), alert->passwordTextField(), NS("y"));
    EXPECT_EQ(alert->password()->UTF8String(), "xy");

    // Puts the mask back to show the other outcome: OK on an untouched mask reports a null
    // password together with usedMask.
    alert->setPassword(YJIPasswordAlertObfuscatedPasswordPlaceholder);
    alert->alertView()->dismissWithClickedButtonIndex_animated(YJIPasswordAlertActionOK, false);
    host.advance(1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(lastAction, YJIPasswordAlertActionOK);
    EXPECT_TRUE(usedMask);
    EXPECT_FALSE(password);
}

TEST_F(YJIPasswordAlertTest, OKNeedsAUserNameAndAPasswordOrTheMask) {
    Ref<YJIPasswordAlert> alert = shown(3);
    alert->setPassword(YJIPasswordAlertObfuscatedPasswordPlaceholder);
    // The mask satisfies the password half, so the missing user name alone must keep OK disabled.
    EXPECT_FALSE(okEnabled(alert.get())) << "the mask without a user name";
    alert->usernameTextField()->setText(NS("kim"));
    EXPECT_TRUE(okEnabled(alert.get()));
    // Now the reverse: the user name stays and the password goes.
    alert->passwordTextField()->setText(nullptr);
    EXPECT_FALSE(okEnabled(alert.get()));
    EXPECT_EQ(alert->usernameTextField()->placeholder()->UTF8String(), "username");
}

TEST_F(YJIPasswordAlertTest, ReturnActsAsOKOnlyWithAPasswordTypedAndCancelReportsCancel) {
    Ref<YJIPasswordAlert> alert = shown(0);
    // Return never gets its default handling, so the result is false in both calls; the dismissal
    // count is what tells them apart.
    EXPECT_FALSE(alert->textFieldShouldReturn(alert->passwordTextField()));
    host.advance(1);
    EXPECT_EQ(dismissals, 0);
    alert->passwordTextField()->setText(NS("s3cret"));
    EXPECT_FALSE(alert->textFieldShouldReturn(alert->passwordTextField()));
    host.advance(1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(lastAction, YJIPasswordAlertActionOK);
    EXPECT_EQ(password->UTF8String(), "s3cret");

    Ref<YJIPasswordAlert> cancelled = shown(0);
    // Uses the view's own cancel index, since the alert compares with that to choose the action.
    cancelled->alertView()->dismissWithClickedButtonIndex_animated(cancelled->alertView()->cancelButtonIndex(), false);
    host.advance(1);
    // The count runs on from the first alert, so two means one callback for each.
    EXPECT_EQ(dismissals, 2);
    EXPECT_EQ(lastAction, YJIPasswordAlertActionCancel);
}

}  // namespace
}  // namespace vorn_test
