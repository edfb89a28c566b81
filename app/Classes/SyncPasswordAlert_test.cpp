/*
 * Shows real password prompts and works their alerts by filling the text fields and dismissing
 * with a button index. The fixture is the prompt's delegate and records what comes back, so the
 * tests see the same answer the sync manager would. One test covers the prompt's lifetime, the
 * other the message text for each set of options.
 */
#include "app/Classes/SyncPasswordAlert.h"

#include <gtest/gtest.h>

#include "app/TestSupport/AppFixture.h"

namespace {

class SyncPasswordAlertTest : public vorn_test::AppFixture, public SyncPasswordPromptDelegate {
protected:
    // Copies the values out during the callback, since the prompt may be gone once it returns.
    void passwordAlert_didDismissWithAction(SyncPasswordPrompt* prompt, NSInteger action) override {
        actions.push_back(action);
        username = prompt->username();
        password = prompt->password();
    }

    std::vector<NSInteger> actions;
    Ref<NSString> username;
    Ref<NSString> password;
};

// The sync manager lets go of its prompt when it is replaced or refreshed, while the alert may
// still show or be fading out.
TEST_F(SyncPasswordAlertTest, AShownPromptOutlivesItsOwnerUntilTheAlertIsDismissed) {
    Ref<NSURLProtectionSpace> space = make<NSURLProtectionSpace>(NS("dav.example.test"), 443, NS("https"),
                                                                 NS("Team"), NSURLAuthenticationMethodHTTPBasic);
    Ref<SyncPasswordAlert> prompt = make<SyncPasswordAlert>(space.get(), NS("Team"), SyncPasswordPromptUsernameAndPassword);
    prompt->setDelegate(this);
    prompt->show();
    Ref<YJIPasswordAlert> alert = prompt->alert();
    ASSERT_TRUE(alert);
    // Drops the only outside reference. From here the prompt lives by its hold on itself, and the
    // alert's delegate would dangle without it.
    prompt = nullptr;

    alert->usernameTextField()->setText(NS("kim"));
    alert->passwordTextField()->setText(NS("pw"));
    alert->alertView()->dismissWithClickedButtonIndex_animated(YJIPasswordAlertActionOK, true);
    host.advance(1);
    // Comparing the whole list also proves that the answer was reported once, not twice.
    ASSERT_EQ(actions, std::vector<NSInteger>{SyncPasswordPromptActionOK});
    EXPECT_TRUE(username && username->isEqualToString(NS("kim")));
    EXPECT_TRUE(password && password->isEqualToString(NS("pw")));
}

TEST_F(SyncPasswordAlertTest, WhyThePromptAsksAgainShowsUnderItsTitle) {
    Ref<NSURLProtectionSpace> space = make<NSURLProtectionSpace>(NS("dav.example.test"), 443, NS("https"),
                                                                 NS("Team"), NSURLAuthenticationMethodHTTPBasic);
    // With the user name only shown, it becomes the first line of the message and the reason
    // follows on the next line; with an editable field, the message holds the reason alone.
    const struct {
        NSInteger options;
        NSString* message;
        const char* shown;
    } cases[] = {
        {SyncPasswordPromptUsernameAndPassword, NS("The user name or password was not accepted"),
         "The user name or password was not accepted"},
        {SyncPasswordPromptShowsUsername, NS("The user name or password was not accepted"),
         "kim\nThe user name or password was not accepted"},
        {SyncPasswordPromptShowsUsername, nullptr, "kim"},
        {SyncPasswordPromptUsernameAndPassword, nullptr, ""},
    };
    for (const auto& c : cases) {
        Ref<SyncPasswordAlert> prompt = make<SyncPasswordAlert>(space.get(), NS("Team"), c.options);
        prompt->setDelegate(this);
        prompt->setUsername(NS("kim"));
        prompt->setMessage(c.message);
        prompt->show();
        NSString* shown = prompt->alert()->alertView()->message();
        // A null message is compared as empty text, which is what the last case expects.
        EXPECT_EQ(shown ? shown->UTF8String() : std::string(), c.shown) << c.options;
        if (c.options == SyncPasswordPromptUsernameAndPassword)
            EXPECT_EQ(prompt->alert()->usernameTextField()->text()->UTF8String(), "kim") << "the field is kept";
        // Dismissal is what releases the prompt's hold on itself; without it each round would
        // leave a prompt and its alert behind.
        prompt->alert()->alertView()->dismissWithClickedButtonIndex_animated(YJIPasswordAlertActionCancel, false);
        host.advance(1);
    }
}

}  // namespace
