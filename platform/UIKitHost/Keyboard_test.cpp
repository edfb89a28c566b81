// The keyboard's notifications as text responders come and go: their order, their user info in
// each orientation, input views that replace or top the keys, and no news when the keyboard only
// passes from one field to another; and its keys typing into the field, tapped as with a mouse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/KeyboardKeysView.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

using Trace = std::vector<std::string>;

// Whole numbers print without a decimal point, which gives the short form the expected traces use,
// such as "0,760 768x264".
std::string rectText(CGRect r) {
    std::ostringstream out;
    out << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
    return out.str();
}

// Turns each keyboard notification into one line of text in the trace. Tests drive the fields and
// the host's clock, then take the lines and compare them with the expected ones.
struct KeyboardNotifications : vorn_test::ApplicationFixture {
    void SetUp() override {
        window->addSubview(field.get());
        window->addSubview(other.get());
        // All six names share one observer, so a single call in TearDown removes them. The null
        // object lets a notification through whoever posts it.
        for (NSString* name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                               UIKeyboardWillHideNotification, UIKeyboardDidHideNotification,
                               UIKeyboardWillChangeFrameNotification, UIKeyboardDidChangeFrameNotification})
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                application.get(), [this](NSNotification* n) { note(n); }, name, nullptr);
    }
    // The observer goes first, so hiding the keyboard here writes nothing more to the trace. The
    // keyboard is shared between tests and has to be reset for the next one.
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(application.get());
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }
    void note(NSNotification* n) {
        NSDictionary* info = n->userInfo();
        // Drops the ten letters of "UIKeyboard": "UIKeyboardWillShowNotification" becomes
        // "WillShowNotification", and then "WillShow" once its last twelve letters are cut.
        std::string line = n->name()->UTF8String().substr(10);
        line.resize(line.size() - 12);  // without "Notification"
        line += " " + rectText(cast<NSValue>(info->objectForKey(UIKeyboardFrameBeginUserInfoKey))->CGRectValue()) +
                " -> " + rectText(cast<NSValue>(info->objectForKey(UIKeyboardFrameEndUserInfoKey))->CGRectValue());
        const double duration = cast<NSNumber>(info->objectForKey(UIKeyboardAnimationDurationUserInfoKey))->doubleValue();
        const NSInteger curve = cast<NSNumber>(info->objectForKey(UIKeyboardAnimationCurveUserInfoKey))->integerValue();
        // The usual duration and curve are left out to keep the expected lines short; other values
        // lengthen the line and so fail the comparison.
        if (duration != 0.25 || curve != 7)
            line += " duration " + std::to_string(duration) + " curve " + std::to_string(curve);
        trace.push_back(line);
    }
    // Hands over the lines so far and leaves the trace empty, so each check sees only what came
    // after the one before.
    Trace take() { return std::exchange(trace, {}); }

    Trace trace;
    Ref<UITextField> field = make<UITextField>(CGRectMake(100, 100, 300, 31));
    Ref<UITextField> other = make<UITextField>(CGRectMake(100, 200, 300, 31));
};

// The notifications give frames in the screen's fixed 768 by 1024 portrait coordinates, whichever
// way the device is turned. In landscape the keyboard is therefore 352 wide and 1024 high there,
// and it slides in along x, from the left or the right edge.
TEST_F(KeyboardNotifications, ShowAndHideCarryTheFramesOfEachOrientationInScreenCoordinates) {
    const struct {
        const char* orientation;
        // The first two lines are the will notifications and the last two the did ones; the loop
        // checks each pair at its own time.
        Trace shown;
        Trace hidden;
        // The frame of the keyboard's view in turned coordinates, so both landscape cases have the
        // same one: the top is at 768 - 352 = 416.
        const char* windowFrame;
    } cases[] = {
        {"portrait",
         {"WillShow 0,1024 768x264 -> 0,760 768x264", "WillChangeFrame 0,1024 768x264 -> 0,760 768x264",
          "DidShow 0,1024 768x264 -> 0,760 768x264", "DidChangeFrame 0,1024 768x264 -> 0,760 768x264"},
         {"WillHide 0,760 768x264 -> 0,1024 768x264", "WillChangeFrame 0,760 768x264 -> 0,1024 768x264",
          "DidHide 0,760 768x264 -> 0,1024 768x264", "DidChangeFrame 0,760 768x264 -> 0,1024 768x264"},
         "0,760 768x264"},
        {"landscape-right",
         {"WillShow -352,0 352x1024 -> 0,0 352x1024", "WillChangeFrame -352,0 352x1024 -> 0,0 352x1024",
          "DidShow -352,0 352x1024 -> 0,0 352x1024", "DidChangeFrame -352,0 352x1024 -> 0,0 352x1024"},
         {"WillHide 0,0 352x1024 -> -352,0 352x1024", "WillChangeFrame 0,0 352x1024 -> -352,0 352x1024",
          "DidHide 0,0 352x1024 -> -352,0 352x1024", "DidChangeFrame 0,0 352x1024 -> -352,0 352x1024"},
         "0,416 1024x352"},
        {"landscape-left",
         {"WillShow 768,0 352x1024 -> 416,0 352x1024", "WillChangeFrame 768,0 352x1024 -> 416,0 352x1024",
          "DidShow 768,0 352x1024 -> 416,0 352x1024", "DidChangeFrame 768,0 352x1024 -> 416,0 352x1024"},
         {"WillHide 416,0 352x1024 -> 768,0 352x1024", "WillChangeFrame 416,0 352x1024 -> 768,0 352x1024",
          "DidHide 416,0 352x1024 -> 768,0 352x1024", "DidChangeFrame 416,0 352x1024 -> 768,0 352x1024"},
         "0,416 1024x352"},
        {"portrait-upside-down",
         {"WillShow 0,-264 768x264 -> 0,0 768x264", "WillChangeFrame 0,-264 768x264 -> 0,0 768x264",
          "DidShow 0,-264 768x264 -> 0,0 768x264", "DidChangeFrame 0,-264 768x264 -> 0,0 768x264"},
         {"WillHide 0,0 768x264 -> 0,-264 768x264", "WillChangeFrame 0,0 768x264 -> 0,-264 768x264",
          "DidHide 0,0 768x264 -> 0,-264 768x264", "DidChangeFrame 0,0 768x264 -> 0,-264 768x264"},
         "0,760 768x264"},
    };
    for (const auto& c : cases) {
        // The second lets the rotation finish before the field asks for the keyboard.
        run(std::string("rotate ") + c.orientation + "\nadvance 1\n");
        ASSERT_TRUE(field->becomeFirstResponder());
        // The will notifications come at once, the did ones when the keyboard has risen.
        EXPECT_EQ(take(), Trace(c.shown.begin(), c.shown.begin() + 2)) << c.orientation;
        // Just longer than the 0.25 s animation, so the did notifications have been posted by
        // then.
        run("advance 0.3\n");
        EXPECT_EQ(take(), Trace(c.shown.begin() + 2, c.shown.end())) << c.orientation;
        EXPECT_EQ(rectText(UIKeyboard::shared().view()->frame()), c.windowFrame) << c.orientation;
        ASSERT_TRUE(field->resignFirstResponder());
        run("advance 0.3\n");
        // Taken only after the animation, so all four lines of the hiding come at once.
        EXPECT_EQ(take(), c.hidden) << c.orientation;
        EXPECT_FALSE(UIKeyboard::shared().view()->superview());
    }
}

TEST_F(KeyboardNotifications, PassingBetweenFieldsPostsNothingAndInputViewsChangeTheFrame) {
    ASSERT_TRUE(field->becomeFirstResponder());
    run("advance 0.3\n");
    // Throws away the lines of the first showing, so the next check sees only the pass to the
    // other field.
    take();
    ASSERT_TRUE(other->becomeFirstResponder());
    run("advance 0.3\n");
    EXPECT_EQ(take(), Trace{});

    // A field with its own input view and a bar above: the keyboard is as tall as both.
    auto picker = make<UIView>(CGRectMake(0, 0, 768, 200));
    auto bar = make<UIView>(CGRectMake(0, 0, 768, 44));
    field->setInputView(picker.get());
    field->setInputAccessoryView(bar.get());
    // The keyboard is still up for the other field, so it goes straight from its old frame to the
    // new one with no hiding between. The new height is 200 + 44 = 244, and the top 1024 - 244 =
    // 780.
    ASSERT_TRUE(field->becomeFirstResponder());
    run("advance 0.3\n");
    EXPECT_EQ(take(), (Trace{"WillShow 0,760 768x264 -> 0,780 768x244", "WillChangeFrame 0,760 768x264 -> 0,780 768x244",
                             "DidShow 0,760 768x264 -> 0,780 768x244", "DidChangeFrame 0,760 768x264 -> 0,780 768x244"}));
    EXPECT_EQ(picker->superview(), UIKeyboard::shared().view());
    EXPECT_EQ(rectText(bar->frame()), "0,0 768x44");
    // The bar takes the top 44 points and the input view starts right under it.
    EXPECT_EQ(rectText(picker->frame()), "0,44 768x200");

    // Reloading after the accessory goes shows the keys' own height again.
    field->setInputAccessoryView(nullptr);
    // The field still has its own input view, so the height left is that view's 200 and the top is
    // 1024 - 200 = 824.
    field->reloadInputViews();
    run("advance 0.3\n");
    EXPECT_EQ(take().front(), "WillShow 0,780 768x244 -> 0,824 768x200");

    // A responder that takes no text takes the keyboard down.
    UIResponder::clearFirstResponder();
    run("advance 0.3\n");
    EXPECT_EQ(take().front(), "WillHide 0,824 768x200 -> 0,1024 768x200");
}

// Counts the times Return asked the field to end.
struct ReturnCounter : UITextFieldDelegate {
    bool textFieldShouldReturn(UITextField*) override {
        ++returns;
        return false;
    }
    int returns = 0;
};

// Taps go through the host's touch script at the keys' real places, so hit testing, the change
// between letters and digits, and the typing are checked together.
TEST_F(KeyboardNotifications, TappedKeysTypeLettersCapitalsDigitsAndPunctuationDeleteAndReturn) {
    ReturnCounter counter;
    field->setDelegate(&counter);
    ASSERT_TRUE(field->becomeFirstResponder());
    run("advance 0.3\n");
    // With no input view of the field's own, the keys are the last subview of the keyboard's view.
    auto* keys = cast<KeyboardKeysView>(UIKeyboard::shared().view()->subviews()->lastObject());
    ASSERT_NE(keys, nullptr);
    // Looks the key up afresh at each tap, because "123" and "ABC" change which keys are there; a
    // null frame means the key is not among those now shown. The assertion leaves only this
    // lambda, not the test.
    auto tap = [&](const std::string& name) {
        const CGRect key = keys->frameOfKey(name);
        ASSERT_FALSE(CGRectIsNull(key)) << name;
        const CGRect inWindow = keys->convertRect_toView(key, nullptr);
        const std::string point = std::to_string(int(CGRectGetMidX(inWindow))) + " " + std::to_string(int(CGRectGetMidY(inWindow)));
        run("touch 1 began " + point + "\nadvance 0.05\ntouch 1 ended " + point + "\nadvance 0.05\n");
    };
    // The same keys serve all cases, so each one ends with letters showing and shift off, ready
    // for the next. In the first, shift raises only the "h"; in the second, two taps on shift
    // cancel out and "d" stays small.
    const struct {
        std::vector<std::string> taps;
        const char* text;
        int returns;
    } cases[] = {
        {{"shift", "h", "i", "space", "123", "9", ":", "3", "0", "ABC"}, "Hi 9:30", 0},
        {{"a", "b", "delete", "c", "shift", "shift", "d"}, "acd", 0},
        {{"123", "@", ".", "-", "(", "\"", "ABC", "m"}, "@.-(\"m", 0},
        {{"x", "return"}, "x", 1},
    };
    for (const auto& c : cases) {
        field->setText(NS(""));
        counter.returns = 0;
        for (const std::string& name : c.taps)
            tap(name);
        EXPECT_EQ(field->text()->UTF8String(), c.text);
        EXPECT_EQ(counter.returns, c.returns) << c.text;
        EXPECT_FALSE(keys->isShifted()) << c.text;
    }
    // Between the keys nothing is typed.
    field->setText(NS(""));
    // The point is inside the keyboard, which covers y from 760 to 1024, but near its left and
    // bottom edges.
    run("touch 1 began 2 1020\nadvance 0.05\ntouch 1 ended 2 1020\n");
    EXPECT_EQ(field->text()->UTF8String(), "");
    // The field belongs to the fixture and outlives the counter, a local of this test, so it must
    // let go of it here.
    field->setDelegate(nullptr);
}

}  // namespace
