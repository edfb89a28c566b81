// A text view driven by taps, typing and keys: its delegate's calls and notifications in order,
// lines and scrolling to the caret, the editable switch, and links opened by a tap when it is
// not editable.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/LinkDetection.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "platform/UIKit/UITextView.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

using Trace = std::vector<std::string>;

// Delegate calls go into one list as text, and the fixture's notification observer appends to the
// same list, so a single comparison checks the order of both kinds of event.
class TextViewTrace : public UITextViewDelegate {
public:
    Trace lines;
    bool allowsChange = true;
    bool textViewShouldBeginEditing(UITextView*) override { return note("should begin", true); }
    bool textViewShouldEndEditing(UITextView*) override { return note("should end", true); }
    void textViewDidBeginEditing(UITextView*) override { lines.push_back("did begin"); }
    void textViewDidEndEditing(UITextView*) override { lines.push_back("did end"); }
    bool textView_shouldChangeTextInRange_replacementText(UITextView*, NSRange range, NSString* text) override {
        // The entry holds location, length and replacement, so typing "two" after "one" and a line
        // break reads: should change 4,0 "two". The answer is whatever allowsChange holds at that
        // moment.
        return note("should change " + std::to_string(range.location) + "," + std::to_string(range.length) + " \"" +
                        text->UTF8String() + "\"",
                    allowsChange);
    }
    void textViewDidChange(UITextView*) override { lines.push_back("did change"); }
    void textViewDidChangeSelection(UITextView* view) override {
        lines.push_back("selection " + std::to_string(view->selectedRange().location) + "," +
                        std::to_string(view->selectedRange().length));
    }
    // Hands over the list and leaves an empty one behind, so each expectation covers only the
    // events since the last take.
    Trace take() { return std::exchange(lines, {}); }

private:
    // Records the question before giving the answer, so a refused change is listed as well.
    bool note(const std::string& line, bool answer) {
        lines.push_back(line);
        return answer;
    }
};

struct TextViewEditing : vorn_test::ApplicationFixture {
    void SetUp() override {
        view->setFont(UIFont::systemFontOfSize(17).get());
        view->setDelegate(&trace);
        window->addSubview(view.get());
        // The observer hears only this view's notifications. Dropping the first 14 characters, the
        // length of "UITextViewText", leaves "DidChangeNotification" in the trace; substr throws
        // on a name shorter than that.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            application.get(), [this](NSNotification* n) { trace.lines.push_back(n->name()->UTF8String().substr(14)); },
            UITextViewTextDidChangeNotification, view.get());
        UIOtherApplications::shared().reset();
    }
    // The notification centre, first responder, keyboard and journal are shared by all tests in
    // the process. The observer must go in particular, because its lambda holds this fixture's
    // pointer.
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(application.get());
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
        UIOtherApplications::shared().reset();
    }
    // Declared before the view, so it is destroyed after the fixture lets go of the view that
    // points to it as delegate.
    TextViewTrace trace;
    Ref<UITextView> view = make<UITextView>(CGRectMake(100, 100, 400, 120));
};

TEST_F(TextViewEditing, TypingEditsLinesAndTheViewScrollsToTheCaret) {
    // The view covers 100 to 500 across and 100 to 220 down, so a touch at 200, 150 lands inside
    // it and starts editing.
    run("touch 1 began 200 150\ntouch 1 ended 200 150\nadvance 0.5\n");
    EXPECT_EQ(trace.take(), (Trace{"should begin", "did begin"}));
    run("text \"one\"\nkey Return down\ntext \"two\"\n");
    EXPECT_EQ(trace.take(), (Trace{"should change 0,0 \"one\"", "did change", "DidChangeNotification",
                                   "should change 3,0 \"\n\"", "did change", "DidChangeNotification",
                                   "should change 4,0 \"two\"", "did change", "DidChangeNotification"}));
    // Up goes to the line above, at about the same place.
    run("key Up down\n");
    // The caret stood at 7, the end of the second line. One line up, the end of "one" is offset 3.
    EXPECT_EQ(trace.take(), (Trace{"selection 3,0"}));
    // Down brings the caret back to the end of the second line, so Backspace takes the last letter
    // of "two".
    run("key Down down\nkey Backspace down\n");
    EXPECT_EQ(view->text()->UTF8String(), "one\ntw");
    EXPECT_EQ(view->contentOffset().y, 0);
    trace.take();

    // More lines than fit: the caret's line is scrolled into sight.
    for (int i = 0; i < 8; ++i)
        run("key Return down\ntext \"line\"\n");
    // Eight lines more make ten in a view 120 points high, which is too many for a 17 point font.
    run("advance 0.5\n");
    // The caret's rectangle is in the coordinates of the scrolled content, so it is compared with
    // the visible band from contentOffset.y to that plus the height of the bounds.
    const CGRect caret = view->caretRectForPosition(view->endOfDocument().get());
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_LE(CGRectGetMaxY(caret), view->contentOffset().y + view->bounds().size.height);
    EXPECT_GE(caret.origin.y, view->contentOffset().y);

    // Turning editing off ends editing.
    trace.take();
    view->setEditable(false);
    EXPECT_EQ(trace.take(), (Trace{"should end", "did end"}));
    EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextViewEditing, ARefusedChangeLeavesTheTextAndANotEditableViewOpensTappedLinks) {
    view->setText(NS("See www.example.com/a, or mail mailto:x@example.com."));
    run("touch 1 began 200 150\ntouch 1 ended 200 150\nadvance 0.5\n");
    // From here the delegate says no to each change, so the typed letter must not reach the text.
    trace.allowsChange = false;
    run("text \"z\"\n");
    EXPECT_EQ(view->text()->UTF8String(), "See www.example.com/a, or mail mailto:x@example.com.");
    UIResponder::clearFirstResponder();

    view->setEditable(false);
    view->setDataDetectorTypes(UIDataDetectorTypeLink);
    // The first link covers offsets 4 to 20 of the text, so a range starting at 10 gives a
    // rectangle well inside it.
    const CGRect link = view->firstRectForRange(make<UITextRange>(10, 11).get());
    // Touch scripts use window coordinates, while the rectangle is in the view's own.
    const CGPoint tap = view->convertPoint_toView(CGPointMake(CGRectGetMidX(link), CGRectGetMidY(link)), window.get());
    run("advance 1\ntouch 1 began " + std::to_string(tap.x) + " " + std::to_string(tap.y) + "\ntouch 1 ended " +
        std::to_string(tap.x) + " " + std::to_string(tap.y) + "\nadvance 0.5\n");
    ASSERT_EQ(UIOtherApplications::shared().journal().size(), 1u);
    EXPECT_EQ(UIOtherApplications::shared().journal()[0]->absoluteString()->UTF8String(), "http://www.example.com/a");
    EXPECT_FALSE(view->isFirstResponder());
}

TEST(LinkDetection, FindsSchemesAndWwwWordsWithoutTheirClosingPunctuation) {
    const struct {
        const char* text;
        std::vector<std::string> links;
    } cases[] = {
        {"see https://example.com/x?y=1.", {"https://example.com/x?y=1"}},
        {"(www.example.org) and HTTP://A.B", {"www.example.org", "HTTP://A.B"}},
        {"mailto:me@example.com; http:// alone, www.", {"mailto:me@example.com"}},
        {"no links here. www", {}},
    };
    for (const auto& c : cases) {
        Ref<NSString> text = NSString::stringWithUTF8String(c.text);
        std::vector<std::string> found;
        // Each range is cut out of the same text it was found in, so a wrong start or length shows
        // as a wrong string.
        for (NSRange range : vorn_uikit::findLinks(text->characters()))
            found.push_back(text->substringWithRange(range)->UTF8String());
        EXPECT_EQ(found, c.links) << c.text;
    }
}

}  // namespace
