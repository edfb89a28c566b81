// Alerts over everything: their buttons by index, the delegate's order for taps, code and the
// system, alerts over alerts, and alerts outliving their callers and delegates; the text-input
// styles' fields, typed into from the keyboard, and the first other button they enable.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKitHost/TestSupport/PopoverTrace.h"

namespace {

using vorn_test::Trace;

// Shows alerts in the window of the shared AlertPresenter, works them by taps, keys and calls in
// code, and compares the delegate's calls with an expected trace. Each entry begins with the
// alert's title, so calls from stacked alerts can be told apart, and taken() empties the trace
// between steps. Tests also watch the key window, which passes to the alerts' window while one
// shows and comes back after the last. The presenter and the keyboard are shared state, so an
// alert must be dismissed and the keyboard reset before the next test.
class RecordingAlertDelegate : public UIAlertViewDelegate {
public:
    explicit RecordingAlertDelegate(Trace* trace, bool answersCancel = false) : _trace(trace), _answersCancel(answersCancel) {}
    void alertView_clickedButtonAtIndex(UIAlertView* alert, NSInteger index) override {
        note(alert, "clicked " + std::to_string(index));
    }
    // Passing the call to the base class ends in a click on the cancel button, as the trace "Plain
    // clicked 0" shows; an answering delegate records "cancel" instead.
    void alertViewCancel(UIAlertView* alert) override {
        if (_answersCancel)
            note(alert, "cancel");
        else
            UIAlertViewDelegate::alertViewCancel(alert);
    }
    void alertView_willDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override {
        note(alert, "willDismiss " + std::to_string(index));
    }
    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override {
        // An alert that still counts as visible at this point adds a suffix that no expected trace
        // has.
        note(alert, "didDismiss " + std::to_string(index) + (alert->isVisible() ? " while visible" : ""));
    }
    // When asked, enables the button once every field holds text.
    bool alertViewShouldEnableFirstOtherButton(UIAlertView* alert) override {
        // Leaves before noting anything, so tests that are not about text get no extra entries in
        // their traces.
        if (!asksForText)
            return true;
        bool filled = true;
        // The login style has two fields and is asked for both; other styles are asked for field
        // 0. An alert without fields would throw here, so asksForText is for alerts with a text
        // style. With "ann" and an empty password the answer is no.
        for (NSInteger i = 0; i < (alert->alertViewStyle() == UIAlertViewStyleLoginAndPasswordInput ? 2 : 1); ++i)
            filled = filled && alert->textFieldAtIndex(i)->text()->length() > 0;
        note(alert, std::string("should enable ") + (filled ? "yes" : "no"));
        return filled;
    }
    bool asksForText = false;

private:
    void note(UIAlertView* alert, const std::string& what) { _trace->push_back(std::string(alert->title()->UTF8String()) + " " + what); }
    Trace* _trace;
    bool _answersCancel;
};

struct Alerts : vorn_test::PopoverFixture {
    // The cancel title is always given, so Cancel has index 0 and the others start at 1. The array
    // of others may be null.
    Ref<UIAlertView> alert(const char* title, NSArray* others, UIAlertViewDelegate* delegate) {
        return make<UIAlertView>(NSString::stringWithUTF8String(title).get(), NS("Something happened."), delegate,
                                 NS("Cancel"), others);
    }
    // Taps the button's centre through the window, as a finger would, so an alert that is covered
    // or misplaced fails the test. When no button has the index, the failure is recorded but the
    // test goes on.
    void tapButton(UIAlertView* shown, NSInteger index) {
        run("advance 0\n");
        Ref<NSArray> subviews = shown->subviews();
        for (NSObject* object : *subviews)
            if (auto* button = cast<UIButton>(object); button && button->tag() == index) {
                const CGPoint at = centreInWindow(button);
                return tap(at.x, at.y);
            }
        ADD_FAILURE() << "no button " << index;
    }
    RecordingAlertDelegate delegate{&trace};
    // The first responder and the keyboard are shared between tests. A field left with the
    // keyboard, say after a failed expectation, would receive the next test's typing.
    void TearDown() override {
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }
    // The same lookup by tag as in tapButton, but without running the application first; answers
    // null when no button has the index.
    static UIButton* buttonOf(UIAlertView* shown, NSInteger index) {
        Ref<NSArray> subviews = shown->subviews();
        for (NSObject* object : *subviews)
            if (auto* button = cast<UIButton>(object); button && button->tag() == index)
                return button;
        return nullptr;
    }
    void tapView(UIView* view) {
        const CGPoint at = centreInWindow(view);
        tap(at.x, at.y);
    }
};

TEST_F(Alerts, ButtonsKeepTheirIndexesAndRangesAreChecked) {
    auto a = alert("A", NSArray::arrayWithObjects({NS("Save"), NS("Discard")}).get(), &delegate);
    EXPECT_EQ(a->numberOfButtons(), 3);
    EXPECT_EQ(a->cancelButtonIndex(), 0);
    EXPECT_EQ(a->firstOtherButtonIndex(), 1);
    // The answer is the new button's own index: after Cancel 0, Save 1 and Discard 2 comes 3.
    EXPECT_EQ(a->addButtonWithTitle(NS("Later")), 3);
    EXPECT_TRUE(a->buttonTitleAtIndex(3)->isEqualToString(NS("Later")));
    EXPECT_THROW(a->buttonTitleAtIndex(4), NSException);
    EXPECT_THROW(a->buttonTitleAtIndex(-1), NSException);
    // With neither a cancel button nor others, both indexes are -1. The first button added then
    // takes index 0 and counts as the first other, there being no cancel button before it.
    auto bare = make<UIAlertView>(NS("B"), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare->cancelButtonIndex(), -1);
    EXPECT_EQ(bare->firstOtherButtonIndex(), -1);
    bare->addButtonWithTitle(NS("OK"));
    EXPECT_EQ(bare->firstOtherButtonIndex(), 0);
}

TEST_F(Alerts, ATapTellsClickedThenWillDismissThenDidDismissAfterTheFade) {
    const struct {
        const char* what;
        std::initializer_list<id> others;
        // The index stays the same however the buttons are laid out: Cancel is 0 both in a row and
        // at the bottom of a stack.
        NSInteger tapped;
    } cases[] = {
        {"two buttons in a row, cancel", {NS("OK")}, 0},
        {"two buttons in a row, other", {NS("OK")}, 1},
        {"stacked, the last other", {NS("Save"), NS("Discard")}, 2},
        {"stacked, cancel at the bottom", {NS("Save"), NS("Discard")}, 0},
    };
    for (const auto& c : cases) {
        Ref<UIAlertView> shown = alert("A", NSArray::arrayWithObjects(c.others).get(), &delegate);
        shown->show();
        UIAlertView* kept = shown.get();
        // Gives up the last reference the test has. The plain pointer is good while the alert
        // shows, but must not be used after the tap below, when the alert may be gone.
        shown = nullptr;
        EXPECT_TRUE(kept->isVisible()) << "it keeps itself alive: " << c.what;
        EXPECT_EQ(application->keyWindow(), vorn_uikit::AlertPresenter::shared().window());
        tapButton(kept, c.tapped);
        const std::string i = std::to_string(c.tapped);
        EXPECT_EQ(taken(), (Trace{"A clicked " + i, "A willDismiss " + i, "A didDismiss " + i})) << c.what;
        // Once the alert has gone, the window that was key before must be key again, or the next
        // round would start from the wrong one.
        EXPECT_EQ(application->keyWindow(), window.get()) << c.what;
    }
}

TEST_F(Alerts, ASecondAlertCoversTheFirstWhichComesBackWhenItGoes) {
    Ref<UIAlertView> first = alert("First", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    Ref<UIAlertView> second = alert("Second", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    first->show();
    second->show();
    // The covered alert is hidden, not dismissed: it still counts as visible and has told its
    // delegate nothing.
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    // The second alert goes by a tap and the first in code, so the trace below has a click for one
    // and none for the other.
    tapButton(second.get(), 1);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(application->keyWindow(), vorn_uikit::AlertPresenter::shared().window()) << "the alerts' window stays";
    // Dismissing in code skips the click; dismissing again does nothing.
    first->dismissWithClickedButtonIndex_animated(1, false);
    first->dismissWithClickedButtonIndex_animated(1, false);
    EXPECT_EQ(taken(), (Trace{"Second clicked 1", "Second willDismiss 1", "Second didDismiss 1", "First willDismiss 1",
                              "First didDismiss 1"}));
    EXPECT_EQ(application->keyWindow(), window.get());
    // The one window left is the fixture's own.
    EXPECT_EQ(application->windows()->count(), 1u) << "the alerts' window is put away";
}

TEST_F(Alerts, ADelegateThatWentAwayHearsNothingAndTheSystemCancelsShownAlerts) {
    {
        // The delegate and the caller's reference both end with this block, leaving an alert on
        // screen that nobody outside holds.
        RecordingAlertDelegate shortLived(&trace);
        Ref<UIAlertView> orphan = alert("Orphan", NSArray::arrayWithObjects({NS("OK")}).get(), &shortLived);
        orphan->show();
    }
    // With no reference left, the alert is found as the last subview of the alerts' window.
    Ref<NSArray> shownAlerts = vorn_uikit::AlertPresenter::shared().window()->subviews();
    UIAlertView* orphan = cast<UIAlertView>(shownAlerts->lastObject());
    ASSERT_NE(orphan, nullptr);
    tapButton(orphan, 1);
    EXPECT_EQ(taken(), Trace{});
    // The presenter has no window once its last alert is gone.
    EXPECT_EQ(vorn_uikit::AlertPresenter::shared().window(), nullptr);

    RecordingAlertDelegate answering(&trace, true);
    Ref<UIAlertView> plain = alert("Plain", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    Ref<UIAlertView> answered = alert("Answered", NSArray::arrayWithObjects({NS("OK")}).get(), &answering);
    // Plain is shown first and so lies under Answered.
    plain->show();
    answered->show();
    // Brings the application to the active state, from which it can go to the background.
    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    application->enterBackground();
    // The alert on top is cancelled first, then the one it covered. Plain's delegate leaves the
    // cancel to the base class, so its trace has a click on 0, the index of Cancel.
    EXPECT_EQ(taken(), (Trace{"Answered cancel", "Answered willDismiss 0", "Answered didDismiss 0", "Plain clicked 0",
                              "Plain willDismiss 0", "Plain didDismiss 0"}));
    EXPECT_EQ(application->windows()->count(), 1u);
}

TEST_F(Alerts, EachTextInputStyleHasItsFieldsAndNoOthers) {
    const struct {
        // Kept as a plain number so that 7, which is no style, can be tried; it must read back as
        // the default style.
        NSInteger style;
        UIAlertViewStyle expected;
        // One entry for each field the style should have, telling whether it is secure; the length
        // is also the first index that must throw.
        std::vector<bool> secure;
    } cases[] = {
        {UIAlertViewStyleDefault, UIAlertViewStyleDefault, {}},
        {UIAlertViewStyleSecureTextInput, UIAlertViewStyleSecureTextInput, {true}},
        {UIAlertViewStylePlainTextInput, UIAlertViewStylePlainTextInput, {false}},
        {UIAlertViewStyleLoginAndPasswordInput, UIAlertViewStyleLoginAndPasswordInput, {false, true}},
        {7, UIAlertViewStyleDefault, {}},
    };
    auto a = alert("A", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    // Measured before a style is set, as the height that alerts with fields must exceed.
    const CGFloat plainHeight = a->sizeThatFits(CGSizeZero).height;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The same alert goes through the styles one after another, so fields left over from the
        // style before would show: after the login style, index 0 must throw again.
        a->setAlertViewStyle(UIAlertViewStyle(c.style));
        EXPECT_EQ(a->alertViewStyle(), c.expected);
        for (size_t i = 0; i < c.secure.size(); ++i) {
            UITextField* field = a->textFieldAtIndex(NSInteger(i));
            EXPECT_EQ(field->isSecureTextEntry(), c.secure[i]);
            EXPECT_EQ(field->superview(), a.get());
        }
        EXPECT_THROW(a->textFieldAtIndex(NSInteger(c.secure.size())), NSException);
        EXPECT_THROW(a->textFieldAtIndex(-1), NSException);
        EXPECT_EQ(a->sizeThatFits(CGSizeZero).height > plainHeight, !c.secure.empty()) << "the fields take room";
    }
    // A style made again replaces the fields it had.
    a->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    // Holds the old field, so that it can still be asked for its superview after the alert has let
    // it go.
    Ref<UITextField> first = a->textFieldAtIndex(0);
    a->setAlertViewStyle(UIAlertViewStyleLoginAndPasswordInput);
    EXPECT_EQ(first->superview(), nullptr);
}

TEST_F(Alerts, TypingAsksTheDelegateWhetherTheFirstOtherButtonMayBeTapped) {
    // Set before the alert is shown, because the delegate is asked already on showing, before
    // anything is typed.
    delegate.asksForText = true;
    Ref<UIAlertView> shown = alert("Login", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    // The style comes before the fields are fetched, as setting it makes new ones.
    shown->setAlertViewStyle(UIAlertViewStyleLoginAndPasswordInput);
    shown->show();
    UITextField* login = shown->textFieldAtIndex(0);
    UITextField* password = shown->textFieldAtIndex(1);
    UIButton* ok = buttonOf(shown.get(), 1);
    run("advance 0.5\n");
    EXPECT_TRUE(login->isFirstResponder()) << "the first field takes the keyboard";
    // Both fields are empty, so the first answer is no and the button starts disabled.
    EXPECT_EQ(taken(), Trace{"Login should enable no"});
    EXPECT_FALSE(ok->isEnabled());

    // A tap on a disabled button does nothing; typed text and the return key do.
    tapView(ok);
    // The text goes to the login field, which has the keyboard. The three letters make one
    // question, not three, and the answer stays no while the password is empty.
    run("text \"ann\"\nkey Return down\nkey Return up\n");
    EXPECT_TRUE(password->isFirstResponder()) << "return moves to the password field";
    // Return in the last field stands for the first other button, which is still disabled.
    run("key Return down\nkey Return up\n");
    EXPECT_TRUE(shown->isVisible()) << "return does not tap a disabled button";
    tapView(password);
    // Typing "s3" and deleting the 3 are two changes, so the delegate is asked twice. It says yes
    // both times, as "s" is left.
    run("text \"s3\"\nkey Backspace down\nkey Backspace up\n");
    // One entry for "ann" and two for the password; the tap on the disabled button and the return
    // keys add nothing.
    EXPECT_EQ(taken(), (Trace{"Login should enable no", "Login should enable yes", "Login should enable yes"}));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(password->text()->UTF8String(), std::string("s"));
    // The same key that did nothing before now clicks the button, since the delegate has allowed
    // it.
    run("key Return down\nkey Return up\nadvance 1\n");
    EXPECT_EQ(taken(), (Trace{"Login clicked 1", "Login willDismiss 1", "Login didDismiss 1"}));
    EXPECT_FALSE(UIKeyboard::shared().isVisible()) << "the keyboard went with the alert";
    // The fields can be read after the dismissal because the test still holds the alert that owns
    // them.
    EXPECT_EQ(login->text()->UTF8String(), std::string("ann"));
}

TEST_F(Alerts, AnAlertWithFieldsRisesAboveTheKeyboardAndComesBackDown) {
    for (auto orientation : {UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft}) {
        SCOPED_TRACE(orientation);
        // Done before the alert is made, with time for the turn to finish, so that the alert and
        // the keyboard are laid out for this orientation from the start.
        application->rotateToInterfaceOrientation(orientation);
        run("advance 0.5\n");
        Ref<UIAlertView> shown = alert("Password", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
        shown->setAlertViewStyle(UIAlertViewStyleSecureTextInput);
        shown->show();
        run("advance 0.5\n");
        const CGRect keyboard = UIKeyboard::shared().windowFrame();
        const CGRect frame = shown->frame();
        EXPECT_TRUE(UIKeyboard::shared().isVisible());
        // The bottom edge may touch the top of the keyboard but not pass it.
        EXPECT_LE(CGRectGetMaxY(frame), CGRectGetMinY(keyboard));
        EXPECT_GE(CGRectGetMinY(frame), 20) << "below the status bar";
        EXPECT_EQ(CGRectGetMidX(frame), CGRectGetMidX(keyboard));
        // Without the keyboard (its field let go), the alert is centred again.
        shown->endEditing(true);
        run("advance 0.5\n");
        const CGRect bounds = shown->superview()->bounds();
        // The origin is rounded down to a whole point before half the height is added. In bounds
        // 1000 high, an alert of 201 would begin at 399 and have its middle at 499.5, not 500.
        EXPECT_EQ(CGRectGetMidY(shown->frame()), std::floor((bounds.size.height - frame.size.height) / 2) + frame.size.height / 2);
        shown->dismissWithClickedButtonIndex_animated(0, false);
        // Throws away the dismissal's entries so that they do not carry over into the next
        // orientation.
        taken();
    }
    // The loop ends in landscape, so the upright orientation is put back.
    application->rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
}

TEST_F(Alerts, TheLoginAlertShowsItsFieldsAboveTheKeyboard) {
    Ref<UIAlertView> shown = alert("Sign in to the server", nullptr, &delegate);
    // No others were given to the constructor, so this button comes after Cancel and gets index 1.
    shown->addButtonWithTitle(NS("OK"));
    shown->setMessage(NS("The server asks for your name and password."));
    // The fields exist from here on; placeholders set through textFieldAtIndex have to come after
    // it.
    shown->setAlertViewStyle(UIAlertViewStyleLoginAndPasswordInput);
    shown->textFieldAtIndex(0)->setPlaceholder(NS("username"));
    shown->textFieldAtIndex(1)->setPlaceholder(NS("password"));
    shown->show();
    // No field is tapped first: the login field takes the keyboard by itself when the alert shows.
    run("text \"ann\"\nadvance 0.5\n");
    tapView(shown->textFieldAtIndex(1));
    // The time run after the typing lets movement settle before the picture is compared.
    run("text \"pw\"\nadvance 1\n");
    expectGolden("alert-login");
    // A shown alert keeps itself alive in the shared presenter, so it is dismissed at once,
    // without a fade that would need more time to run.
    shown->dismissWithClickedButtonIndex_animated(0, false);
}

}  // namespace
