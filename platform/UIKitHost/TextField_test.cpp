// A text field driven as a user drives it: a tap to begin, typed and composed text, keys, the
// clear button, return; each step's delegate calls, editing events and notifications in order,
// and the text and selection it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/TestSupport/TextEntryTrace.h"

using Trace = std::vector<std::string>;

// The editing events of a field, noted in a text entry trace's lines.
class TextFieldEvents : public NSObject {
    // Together with VORN_DEFINE_CLASS below, this provides the classObject() that the action names
    // are registered on.
    VORN_DECLARE_CLASS(TextFieldEvents)
public:
    // Not owned, and used by the handlers without a check: it must be set before the first event
    // arrives and must outlive the last one.
    vorn_test::TextEntryTrace* trace = nullptr;
    // Actions go by name, so each string here must be one of those registered below in
    // textFieldMethodsRegistered; a method renamed in one place has to be renamed in both.
    void watch(UITextField* field) {
        const struct {
            const char* action;
            NSUInteger events;
        } actions[] = {{"began", UIControlEventEditingDidBegin},
                       {"changed", UIControlEventEditingChanged},
                       {"ended", UIControlEventEditingDidEnd},
                       {"endedOnExit", UIControlEventEditingDidEndOnExit}};
        for (const auto& a : actions)
            field->addTarget_action_forControlEvents(this, a.action, a.events);
    }
    // The handlers append to the same lines as the delegate calls and notifications, which is what
    // lets a test check the order between the three kinds.
    void began() { trace->lines.push_back("event began"); }
    void changed() { trace->lines.push_back("event changed"); }
    void ended() { trace->lines.push_back("event ended"); }
    void endedOnExit() { trace->lines.push_back("event ended on exit"); }
};
VORN_DEFINE_CLASS(TextFieldEvents, NSObject)

namespace {

// The initializer runs once, when the program's globals are set up, so the names are known before
// a field sends its first action. SetUp checks the flag.
bool textFieldMethodsRegistered = [] {
    Class* cls = TextFieldEvents::classObject();
    registerMethod<&TextFieldEvents::began>(cls, "began");
    registerMethod<&TextFieldEvents::changed>(cls, "changed");
    registerMethod<&TextFieldEvents::ended>(cls, "ended");
    registerMethod<&TextFieldEvents::endedOnExit>(cls, "endedOnExit");
    return true;
}();

// Written as "location,length": "2,0" is a caret after two units, "0,12" a selection of the first
// twelve.
std::string selectionOf(UITextField* field) {
    const NSRange selection = field->selectedRange();
    return std::to_string(selection.location) + "," + std::to_string(selection.length);
}

// One watched field and a second, unwatched one that exists to take first responder away. What the
// second does leaves no lines in the trace.
struct TextFieldEditing : vorn_test::ApplicationFixture {
    void SetUp() override {
        ASSERT_TRUE(textFieldMethodsRegistered);
        field->setBorderStyle(UITextBorderStyleRoundedRect);
        field->setClearButtonMode(UITextFieldViewModeWhileEditing);
        window->addSubview(field.get());
        window->addSubview(other.get());
        trace->watch(field.get());
        // Set before watch(), so no event can reach a handler while the pointer is still null.
        events->trace = trace.get();
        events->watch(field.get());
    }
    // Ending the editing may still call the delegate and the event handlers, so it is done here,
    // while trace and events exist. Left to destruction, trace would go before the fields, as
    // members are destroyed in reverse order.
    void TearDown() override {
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }
    Ref<UITextField> field = make<UITextField>(CGRectMake(100, 100, 300, 31));
    Ref<UITextField> other = make<UITextField>(CGRectMake(100, 200, 300, 31));
    std::unique_ptr<vorn_test::TextEntryTrace> trace = std::make_unique<vorn_test::TextEntryTrace>();
    Ref<TextFieldEvents> events = make<TextFieldEvents>();
};

// The point lies inside the field, which spans 100 to 400 across and 100 to 131 down. The same tap
// 100 lower hits the other field.
constexpr const char* TapField = "touch 1 began 150 115\ntouch 1 ended 150 115\nadvance 0.5\n";

TEST_F(TextFieldEditing, ATapBeginsEditingAndTypingKeysAndReturnEditTheTextInOrder) {
    run(TapField);
    EXPECT_EQ(trace->take(), (Trace{"should begin", "did begin", "event began", "DidBeginEditingNotification"}));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());

    // The four letters are four UTF-16 units, so Backspace asks to change 3,1 to nothing. The "#"
    // is asked about at 3,0, but no change event follows and the text stays "caf": the delegate
    // turned it down.
    run("text \"caf\xc3\xa9\"\nkey Backspace down\nkey Backspace up\ntext \"#\"\n");
    EXPECT_EQ(trace->take(),
              (Trace{"should change 0,0 \"caf\xc3\xa9\"", "event changed", "DidChangeNotification",
                     "should change 3,1 \"\"", "event changed", "DidChangeNotification", "should change 3,0 \"#\""}));
    EXPECT_EQ(field->text()->UTF8String(), "caf");

    // From the caret at 3, Left goes to 2 and Left with Shift selects 1,1, the "a". "X" replaces
    // it, giving "cXf" with the caret at 2.
    run("key Left down\nkey \"Left Shift\" down\nkey Left down\nkey \"Left Shift\" up\ntext \"X\"\n");
    EXPECT_EQ(trace->take(), (Trace{"should change 1,1 \"X\"", "event changed", "DidChangeNotification"}));
    EXPECT_EQ(field->text()->UTF8String(), "cXf");
    EXPECT_EQ(selectionOf(field.get()), "2,0");

    // Return asks the delegate, which may say no.
    trace->allowsReturn = false;
    run("key Return down\n");
    EXPECT_EQ(trace->take(), (Trace{"should return"}));
    EXPECT_TRUE(field->isEditing());

    // A tap in another field ends this one's editing first.
    run("touch 1 began 150 215\ntouch 1 ended 150 215\nadvance 0.5\n");
    EXPECT_EQ(trace->take(), (Trace{"should end", "did end", "event ended", "DidEndEditingNotification"}));
    EXPECT_TRUE(other->isFirstResponder());
}

TEST_F(TextFieldEditing, TheDelegateMayKeepEditingGoingAndReturnEndsItWhenThatIsTheFieldsAction) {
    // With no target named, the action finds its receiver through the responders, and the field
    // being edited answers it by resigning. This is what makes return end the editing here, unlike
    // in the test above.
    field->addTarget_action_forControlEvents(nullptr, "resignFirstResponder", UIControlEventEditingDidEndOnExit);
    run(TapField);
    trace->take();
    trace->allowsEnd = false;
    // The other field cannot take over while the first one's delegate refuses to let go, so the
    // call fails and the first keeps its place.
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    trace->allowsEnd = true;
    // Drops what the refused attempt noted, so the next check starts at the return key.
    trace->take();
    run("key Return down\n");
    // The exit event comes before "should end" because its action is what asks the field to
    // resign.
    EXPECT_EQ(trace->take(), (Trace{"should return", "event ended on exit", "should end", "did end", "event ended",
                                    "DidEndEditingNotification"}));
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldEditing, TheClearButtonEmptiesTheFieldAfterAskingAndCodeChangesTellNobody) {
    field->setText(NS("some text"));
    // Text set by code leaves no line at all: no question to the delegate, no event, no
    // notification.
    EXPECT_TRUE(trace->take().empty());
    // SetUp shows the clear button only while editing, so the field has to be tapped before the
    // button can be.
    run(TapField);
    trace->take();
    const CGRect button = field->clearButtonRectForBounds(field->bounds());
    // The button's rectangle is in the field's own coordinates while script touches are in the
    // window's, hence the conversion.
    const CGPoint tap = field->convertPoint_toView(CGPointMake(CGRectGetMidX(button), CGRectGetMidY(button)), window.get());
    run("touch 1 began " + std::to_string(tap.x) + " " + std::to_string(tap.y) + "\ntouch 1 ended " +
        std::to_string(tap.x) + " " + std::to_string(tap.y) + "\nadvance 0.5\n");
    // Clearing asks "should clear" in place of "should change", then reports the change as typing
    // does.
    EXPECT_EQ(trace->take(), (Trace{"should clear", "event changed", "DidChangeNotification"}));
    EXPECT_EQ(field->text()->length(), 0u);
}

TEST_F(TextFieldEditing, ComposedTextIsReplacedUntilCommittedAndTheCaretFollowsTaps) {
    run(TapField);
    // The second marked text takes the place of the first instead of following it: "k" at 2,1
    // becomes one kana at 2,1. Plain text then replaces the marked part in the same way and ends
    // the marking, leaving three units.
    run("text \"ab\"\nmarked \"k\" 1 0\nmarked \"\xe3\x81\x8b\" 1 0\n");
    EXPECT_EQ(field->text()->UTF8String(), "ab\xe3\x81\x8b");
    ASSERT_TRUE(field->markedTextRange());
    EXPECT_EQ(field->markedTextRange()->nsRange(), NSMakeRange(2, 1));
    run("text \"\xe5\x8a\xa0\"\n");
    EXPECT_EQ(field->text()->UTF8String(), "ab\xe5\x8a\xa0");
    EXPECT_FALSE(field->markedTextRange());
    // A tap left of the text puts the caret at its start; one right of it, at its end.
    const CGRect text = field->textRectForBounds(field->bounds());
    const CGPoint start = field->convertPoint_toView(CGPointMake(CGRectGetMinX(text) + 1, 15), window.get());
    // A second passes before the tap, so it is not counted together with an earlier one as a
    // double tap. Only the converted x is used; 115 is the height used for the other taps.
    run("advance 1\ntouch 1 began " + std::to_string(start.x) + " 115\ntouch 1 ended " + std::to_string(start.x) +
        " 115\n");
    EXPECT_EQ(selectionOf(field.get()), "0,0");
    run("advance 1\ntouch 1 began 350 115\ntouch 1 ended 350 115\n");
    EXPECT_EQ(selectionOf(field.get()), "3,0");
}

TEST_F(TextFieldEditing, CopyAndPasteGoThroughThePasteboardButASecureFieldGivesNothing) {
    run(TapField);
    run("text \"secret words\"\nkey \"Left Ctrl\" down\nkey A down\nkey C down\nkey \"Left Ctrl\" up\n");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string()->UTF8String(), "secret words");
    EXPECT_EQ(selectionOf(field.get()), "0,12");
    // All twelve characters are still selected, so the first paste replaces them with themselves
    // and leaves the caret at the end, where the second adds another copy.
    run("key \"Left Ctrl\" down\nkey V down\nkey V down\nkey \"Left Ctrl\" up\n");
    EXPECT_EQ(field->text()->UTF8String(), "secret wordssecret words");

    // A known value on the pasteboard shows whether the secure field wrote anything to it.
    UIPasteboard::generalPasteboard()->setString(NS("before"));
    field->setSecureTextEntry(true);
    EXPECT_FALSE(field->canPerformAction_withSender("copy:", nullptr));
    EXPECT_FALSE(field->canPerformAction_withSender("cut:", nullptr));
    // Selecting all first gives copy and cut something to take, so an unchanged pasteboard and
    // text mean that both were refused, by the keys as well as by canPerformAction.
    run("key \"Left Ctrl\" down\nkey A down\nkey C down\nkey X down\nkey \"Left Ctrl\" up\n");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string()->UTF8String(), "before");
    EXPECT_EQ(field->text()->UTF8String(), "secret wordssecret words");
}

}  // namespace

namespace {

// A field that shrinks its text to fit: the font's own size while the text fits, a smaller one
// while a smaller one fits, and never below the minimum, where an editing field scrolls instead.
TEST(TextFieldFitting, AWideTextShrinksDownToTheMinimumSizeAndNoFurther) {
    Ref<UITextField> field = make<UITextField>(CGRectMake(0, 0, 160, 31));
    field->setFont(UIFont::boldSystemFontOfSize(20).get());
    field->setAdjustsFontSizeToFitWidth(true);
    field->setMinimumFontSize(17);
    // The bounds tell the three outcomes apart: 20 to 20 is the font's own size, 17 to 19.99 has
    // to be smaller than that, and 17 to 17 is held at the minimum.
    const struct {
        const char* text;
        CGFloat least, most;
    } cases[] = {{"Plan", 20, 20}, {"A longer title now", 17, 19.99}, {"A title far too long to fit in any size", 17, 17}};
    for (const auto& c : cases) {
        field->setText(NSString::stringWithUTF8String(c.text).get());
        const CGFloat size = field->shownFont()->pointSize();
        EXPECT_GE(size, c.least) << c.text;
        EXPECT_LE(size, c.most) << c.text;
    }
    // The same long text at the font's own size overflows the field: without fitting it shows so.
    field->setAdjustsFontSizeToFitWidth(false);
    EXPECT_EQ(field->shownFont()->pointSize(), 20);
}

}  // namespace
