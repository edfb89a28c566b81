// Clicking in an editable frame in the desktop window on a private Xvfb display: xdotool clicks
// once, twice and three times and holds the button, and the selections the frame makes must
// stand on the word boundaries that ICU's word break iterator (python3-icu) finds around the
// clicked character, and on the paragraph around it. Copying puts the selection on the X
// clipboard for xclip to read, and pasting takes what xclip put there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-library/EditableFrame/TestSupport/EditableFrameTrace.h"
#include "ui-library/EditableFrame/YJEFTextPosition.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

const std::u16string Text = u"alpha beta\ngamma delta\nepsilon zeta eta theta iota kappa";

// Prints the start and end of ICU's word around the UTF-16 index given.
const char* const WordOracle = R"PY(
import sys, icu
text, index = sys.argv[1], int(sys.argv[2])
words = icu.BreakIterator.createWordInstance(icu.Locale.getRoot())
words.setText(icu.UnicodeString(text))
print(words.preceding(index + 1), words.following(index))
)PY";

// Writes down each selection the frame reports, leaving out repeats.
class SelectionLog : public YJIEditableFrameDelegate {
public:
    bool answersSelectionChanged() const override { return true; }
    void textViewSelectionChanged(YJIEditableFrame* frame) override {
        const NSRange range = frame->selectedRange();
        if (selections.empty() || !(selections.back() == range))
            selections.push_back(range);
    }
    std::vector<NSRange> selections;
};

struct ClickApplication {
    ClickApplication() {
        vorn_test::YJIUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        frame->setBackgroundColor(UIColor::whiteColor().get());
        window->addSubview(frame.get());
        frame->setAttributedText(yji_test::plain(Text, 24).get());
        frame->becomeFirstResponder();
        frame->layoutIfNeeded();
        frame->setDelegate(&log);
    }
    ~ClickApplication() {
        frame->setDelegate(nullptr);
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
        UIMenuController::sharedMenuController()->reset();
        UIApplication::setSharedApplication(nullptr);
    }
    // Where a click lands a quarter of the way into the character at the index, in the window.
    std::string clickPoint(NSUInteger index) {
        const auto caretX = [&](NSUInteger at) {
            Ref<YJEFTextPosition> position = YJEFTextPosition::initWithIndex(uint32_t(at));
            position->setGeneration(frame->generation());
            return frame->caretRectForPosition(position.get());
        };
        const CGRect here = caretX(index), next = caretX(index + 1);
        const CGPoint point = frame->convertPoint_toView(
            CGPointMake(here.origin.x + 0.25 * (next.origin.x - here.origin.x), CGRectGetMidY(here)), nullptr);
        return std::to_string(int(std::lround(point.x))) + " " + std::to_string(int(std::lround(point.y)));
    }

    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(100, 100, 700, 300));
    SelectionLog log;
};

NSRange icuWord(const std::string& script, NSUInteger index) {
    std::string text;
    for (char16_t c : Text)
        text += char(c);
    std::istringstream answer(
        vorn_test::commandOutput("/usr/bin/python3 " + script + " '" + text + "' " + std::to_string(index)));
    NSUInteger start = 0, end = 0;
    answer >> start >> end;
    return NSMakeRange(start, end - start);
}

TEST(EditableFrameTapsDesktop_Integration, ClicksSelectOnIcuWordBoundariesAndTheParagraph) {
    vorn_test::DesktopSession desktop("editable-frame-taps");
    ASSERT_TRUE(desktop.started()) << desktop.problem();
    vorn_test::TemporaryFolder folder("editable-frame-taps");
    const std::string script = folder.path("words.py");
    std::ofstream(script) << WordOracle;

    // In "beta" (one click, then two), in "eta" of the third paragraph (three), and in "kappa"
    // (held): each far enough from the handles the one before leaves. Before the three clicks one
    // below the text takes away the word's menu, which shows below the word, over the lines under it.
    const NSUInteger inBeta = 7, inEta = 37, inKappa = 51;
    ClickApplication app;
    desktop.playShell(
        &app.bridge,
        [&](const std::string& window) {
            const std::string move = " mousemove --window " + window + " ";
            return "xdotool windowfocus --sync " + window + move + app.clickPoint(inBeta) + " click 1 sleep 1" + move +
                   app.clickPoint(inBeta) + " click --repeat 2 --delay 80 1 sleep 1" + move + "700 350 click 1 sleep 1" +
                   move + app.clickPoint(inEta) + " click --repeat 3 --delay 80 1 sleep 1" + move +
                   app.clickPoint(inKappa) + " mousedown 1 sleep 1.2 mouseup 1 sleep 1";
        },
        [&] { app.log.selections.clear(); });

    const NSRange beta = icuWord(script, inBeta), kappa = icuWord(script, inKappa);
    ASSERT_EQ(beta, NSMakeRange(6, 4)) << "python3-icu answered";
    const std::vector<NSRange>& seen = app.log.selections;
    const auto saw = [&](NSRange range) { return std::find(seen.begin(), seen.end(), range) != seen.end(); };
    std::string listed;
    for (NSRange range : seen)
        listed += " " + std::to_string(range.location) + "+" + std::to_string(range.length);
    SCOPED_TRACE("selections:" + listed);
    // A quarter into "b" is nearer the word's start.
    EXPECT_TRUE(saw(NSMakeRange(beta.location, 0))) << "one click: the caret at the nearer end of the word";
    EXPECT_TRUE(saw(beta)) << "two clicks: the word";
    EXPECT_TRUE(saw(NSMakeRange(23, Text.size() - 23))) << "three clicks: the paragraph";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), NSMakeRange(inKappa, 0)) << "held: the caret under the finger, not snapped";
    EXPECT_TRUE(NSLocationInRange(inKappa, kappa));
    EXPECT_TRUE(UIMenuController::sharedMenuController()->isMenuVisible()) << "the menu after the press";
}

TEST(EditableFrameTapsDesktop_Integration, CopiedTextReachesXclipAndTextFromXclipIsPasted) {
    vorn_test::DesktopSession desktop("editable-frame-clipboard");
    ASSERT_TRUE(desktop.started()) << desktop.problem();
    vorn_test::TemporaryFolder folder("editable-frame-clipboard");
    const std::string copied = folder.path("copied.txt");

    ClickApplication app;
    desktop.playShell(
        &app.bridge,
        [&](const std::string& window) {
            // xclip asks again until the application, which may be slow on a loaded machine, answers.
            return "xdotool windowfocus --sync " + window + " && sleep 0.3 && xdotool key --delay 80 ctrl+c" +
                   " && for i in $(seq 50); do xclip -o -selection clipboard > " + copied + " 2>/dev/null && [ -s " +
                   copied + " ] && break; sleep 0.2; done && [ -s " + copied + " ]" +
                   " && printf 'from xclip' | xclip -i -selection clipboard && sleep 0.3" +
                   " && xdotool key --delay 80 ctrl+v && sleep 0.5";
        },
        [&] { app.frame->setSelectedRange(NSMakeRange(6, 4)); });
    std::ifstream in(copied);
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, "beta");
    EXPECT_EQ(vorn_test::utf8(app.frame->textStorage()->string().get()).substr(0, 17), "alpha from xclip\n");
    EXPECT_EQ(app.frame->selectedRange(), NSMakeRange(16, 0)) << "the caret after the pasted text";
}

}  // namespace
