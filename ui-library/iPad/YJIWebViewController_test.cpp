/*
 * Tests the help web view, the undo square and the replace-document alert inside FrameFixture.
 * Time is stepped with host.advance, so presentations, page loads and animations are checked after
 * a chosen interval. Results are read from view state, from pixels of the rendered window, or from
 * records: the journal of URLs opened in other applications and the calls noted by the delegates.
 * The undo and alert tests build their objects directly, while the web view is reached through the
 * application's own help action.
 */
#include "ui-library/iPad/YJIWebViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"
#include "ui-library/iPad/YJIReplaceDocumentAlert.h"
#include "ui-library/iPad/YJIUndoIndicator.h"

namespace vorn_test {
namespace {

class HelpWebViewTest : public FrameFixture {
protected:
    // Help pages in the fixture bundle, shown from the application menu's help row.
    YJIWebViewController* showHelp() {
        // The pages and the info keys are put in place before help is asked for.
        std::filesystem::create_directories(bundle.folder().path("Help"));
        std::ofstream(bundle.folder().path("Help/index.html"))
            << "<html><head><title>Help</title></head><body><p><a href='page.html'>Next</a></p></body></html>";
        std::ofstream(bundle.folder().path("Help/page.html")) << "<html><body><p>Second page</p></body></html>";
        // The book name is the title the first test expects, and "vornix" is the scheme that the
        // link cases below use.
        useInfo(R"(<key>YJIHelpBookFolder</key><string>Help</string><key>YJIHelpBookName</key><string>Frame Help</string>
            <key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array><string>vornix</string></array></dict></array>)");
        // The main view is loaded and drawn first, since the help is presented over it.
        mainViewController()->view();
        render();
        appController->showOnlineHelp(nullptr);
        host.advance(1);
        // Help comes up inside a navigation controller. If it did not, the result is null, which
        // the tests assert against before going on.
        auto* navigation = cast<UINavigationController>(mainViewController()->modalViewController());
        return navigation ? cast<YJIWebViewController>(navigation->topViewController()) : nullptr;
    }
    // Asks the delegate method directly, as the web view would for a tapped link. True means that
    // the web view may load it; nothing is loaded by this call itself.
    static bool tap(YJIWebViewController* web, NSString* link) {
        Ref<NSURLRequest> request = NSURLRequest::requestWithURL(NSURL::URLWithString(link).get());
        return web->webView_shouldStartLoadWithRequest_navigationType(web->webView(), request.get(),
                                                                     UIWebViewNavigationTypeLinkClicked);
    }
};

TEST_F(HelpWebViewTest, TheHelpPagesShowWithBackAndDone) {
    YJIWebViewController* web = showHelp();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title()->UTF8String(), std::string("Frame Help"));
    EXPECT_NE(std::string(web->URL()->path()->UTF8String()).find("Help/index.html"), std::string::npos);
    // The index is the first page, so there is no history to go back to.
    EXPECT_FALSE(web->backButton()->isEnabled());
    ASSERT_NE(web->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(web->navigationItem()->rightBarButtonItem()->action(), std::string_view("close:"));

    // Loading through setURL adds to the history just as following the link would, so Back becomes
    // enabled once the load has run.
    web->setURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(bundle.folder().path("Help/page.html"))).get());
    host.advance(1);
    EXPECT_TRUE(web->backButton()->isEnabled());
    web->goBack(nullptr);
    host.advance(1);
    EXPECT_FALSE(web->backButton()->isEnabled());

    // close() has the application's top view controller do the dismissing, so the outcome is
    // checked on the main view controller, which presented the help.
    web->close(nullptr);
    host.advance(1);
    EXPECT_EQ(mainViewController()->modalViewController(), nullptr);
}

// Tapped links that leave the pages: where each one goes, and whether the web view loads it.
TEST_F(HelpWebViewTest, TappedLinksGoWhereTheirSchemeSays) {
    YJIWebViewController* web = showHelp();
    ASSERT_NE(web, nullptr);
    struct Case {
        // The URL as it would stand in the page's link.
        const char* link;
        bool handled;  // by the application delegate
        // The expected answer of tap(): false when something outside the web view took the link.
        bool loads;
        // URLs expected to have been opened in other applications.
        std::vector<std::string> journal;
        // URLs the application delegate is expected to have been asked about, whether or not it
        // took them.
        std::vector<std::string> delegateCalls;
    };
    // The second row leaves "relative/page" after the scheme is cut off, which is not opened
    // outside, so the web view gets the link. Rows one, two and five have a willing delegate and
    // still expect no delegate calls, which shows that it is asked just for the application's own
    // scheme.
    const Case cases[] = {
        {"x-safari:https://example.com/news", true, false, {"https://example.com/news"}, {}},
        {"x-safari:relative/page", true, true, {}, {}},
        {"vornix:///change-preference?a=1", true, false, {}, {"vornix:///change-preference?a=1"}},
        {"vornix:///unknown", false, true, {}, {"vornix:///unknown"}},
        {"https://example.com/", true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Both records carry over from one case to the next. Without clearing them, the second row
        // would still see the URL opened by the first.
        UIOtherApplications::shared().clearJournal();
        appController->handledURLs.clear();
        appController->handlesURLs = c.handled;
        EXPECT_EQ(tap(web, NSString::stringWithUTF8String(c.link).get()), c.loads);
        std::vector<std::string> journal;
        for (const Ref<NSURL>& url : UIOtherApplications::shared().journal())
            journal.push_back(url->absoluteString()->UTF8String());
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(appController->handledURLs, c.delegateCalls);
    }

    // A mail link opens a composer to its address, over the help pages.
    EXPECT_FALSE(tap(web, NS("mailto:help@example.com")));
    host.advance(1);
    auto* composer = cast<MFMailComposeViewController>(web->modalViewController());
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->message().toRecipients.size(), 1u);
    EXPECT_EQ(composer->message().toRecipients[0]->UTF8String(), std::string("help@example.com"));
    // Stands in for the composer's own report. The controller dismisses the composer whatever the
    // result, so cancelling is enough to test it.
    web->mailComposeController_didFinishWithResult_error(composer, MFMailComposeResultCancelled, nullptr);
    host.advance(1);
    EXPECT_EQ(web->modalViewController(), nullptr);
}

using UndoIndicatorTest = FrameFixture;

TEST_F(UndoIndicatorTest, TheSquareShowsGroupingAndUnsavedChanges) {
    Ref<UIView> parent = make<UIView>(CGRectMake(0, 0, 300, 300));
    Ref<YJIUndoIndicator> indicator = make<YJIUndoIndicator>(parent.get());
    // Making the indicator builds no view; the first change that calls for a square does.
    EXPECT_FALSE(indicator->isViewLoaded());
    indicator->setGroupingLevel(2);
    indicator->setHasUnsavedChanges(true);
    UIView* square = indicator->view();
    EXPECT_EQ(square->superview(), parent.get());
    // Level 2 gives a side of 10 * 2 + 20 = 40.
    EXPECT_TRUE(CGRectEqualToRect(square->frame(), CGRectMake(0, 0, 40, 40)));
    EXPECT_TRUE(square->backgroundColor()->isEqual(UIColor::redColor().get()));

    // The level is still 2, so the square stays in the parent and just changes colour.
    indicator->setHasUnsavedChanges(false);
    EXPECT_TRUE(square->backgroundColor()->isEqual(UIColor::greenColor().get()));
    // With level 0 and nothing unsaved, the square leaves its parent.
    indicator->setGroupingLevel(0);
    EXPECT_EQ(square->superview(), nullptr);
}

// The columns of the window's picture where the row is red, as the first and one past the last.
std::pair<int, int> redColumns(CGImageRef picture, size_t row) {
    const size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
    // Drawn at the picture's own size, so that a bitmap column is a picture column.
    RGBABitmap bitmap(width, height);
    CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), picture);
    // Both stay -1 if the row has no red. Gaps are not noticed: the range runs from the first red
    // column to the last.
    int first = -1, end = -1;
    for (size_t x = 0; x < width; ++x) {
        const RGBA p = bitmap.at(x, row);
        // The limits leave some room for colours that are not quite pure red.
        if (p.r > 200 && p.g < 60 && p.b < 60) {
            if (first < 0)
                first = int(x);
            end = int(x) + 1;
        }
    }
    return {first, end};
}

// The frames of a bounce: the 20-point square grows about its middle to twice its size over the
// transaction's quarter of a second, then shrinks back as long, and is left as it was.
TEST_F(UndoIndicatorTest, ABounceGrowsTheSquareToTwiceItsSizeAndBack) {
    Ref<UIView> parent = make<UIView>(CGRectMake(100, 100, 80, 80));
    window->addSubview(parent.get());
    Ref<YJIUndoIndicator> indicator = make<YJIUndoIndicator>(parent.get());
    // Level 0 with unsaved changes gives the smallest square, 20 points, in red.
    indicator->setHasUnsavedChanges(true);
    auto* square = cast<YJIUndoIndicatorView>(indicator->view());
    ASSERT_NE(square, nullptr);
    // The square spans 100 to 120 both ways, so row 110 goes through its middle and crosses it at
    // any scale of the bounce.
    constexpr size_t middleRow = 110;
    EXPECT_EQ(redColumns(render().get(), middleRow), std::make_pair(100, 120));

    square->bounce();
    // Widths follow the scale about column 110: at 1.5 the square is 30 wide, 95 to 125, and at 2
    // it is 40 wide, 90 to 130. Each time is a step from the frame before, not from the start.
    const struct {
        NSTimeInterval after;
        std::pair<int, int> columns;
    } frames[] = {{0.125, {95, 125}}, {0.125, {90, 130}}, {0.125, {95, 125}}, {0.125, {100, 120}}};
    NSTimeInterval elapsed = 0;
    for (const auto& frame : frames) {
        host.advance(frame.after);
        elapsed += frame.after;
        EXPECT_EQ(redColumns(host.renderWindow().get(), middleRow), frame.columns) << "at " << elapsed;
    }
    host.advance(0.1);
    EXPECT_EQ(square->layer()->animationKeys()->count(), 0u) << "removed when done";
    // The animation alters only what is shown; the view's own transform was not set, so nothing
    // needs restoring.
    EXPECT_TRUE(CGAffineTransformIsIdentity(square->transform()));
}

// Bounces are named after the date, which counts whole seconds: a second bounce within the same
// second runs beside the first rather than cutting it short.
TEST_F(UndoIndicatorTest, BouncesInTheSameSecondEachRunToTheirEnd) {
    Ref<UIView> parent = make<UIView>(CGRectMake(0, 0, 80, 80));
    window->addSubview(parent.get());
    Ref<YJIUndoIndicator> indicator = make<YJIUndoIndicator>(parent.get());
    indicator->setGroupingLevel(1);
    auto* square = cast<YJIUndoIndicatorView>(indicator->view());
    render();
    square->bounce();
    // The bounces start 0.1 apart and last half a second each, so they end at 0.5 and 0.6 from the
    // first start.
    host.advance(0.1);
    square->bounce();
    Ref<NSArray> keys = square->layer()->animationKeys();
    ASSERT_EQ(keys->count(), 2u);
    EXPECT_FALSE(keys->objectAtIndex(0)->isEqual(keys->objectAtIndex(1)));
    // Now at 0.55, between the two ends.
    host.advance(0.45);
    EXPECT_EQ(square->layer()->animationKeys()->count(), 1u) << "the first ends after its half second";
    // At 0.65 both are over.
    host.advance(0.1);
    EXPECT_EQ(square->layer()->animationKeys()->count(), 0u);
}

// Keeps each answer as an index and the URL's text, so that a test can compare the whole list by
// value.
class ReplaceAnswers : public YJIReplaceDocumentAlertDelegate {
public:
    std::vector<std::pair<NSInteger, std::string>> answers;
    void replaceDocumentAlert_didDismissWithButtonIndex_documentURL(YJIReplaceDocumentAlert*, NSInteger index,
                                                                    NSURL* url) override {
        answers.emplace_back(index, url->absoluteString()->UTF8String());
    }
};

using ReplaceDocumentAlertTest = FrameFixture;

TEST_F(ReplaceDocumentAlertTest, EachButtonReachesTheDelegateWithTheURL) {
    Ref<NSURL> url = NSURL::fileURLWithPath(NS("/tmp/Documents/Shopping%20List.vdoc"));
    // A fresh delegate and alert for each button, so the list compared at the end holds one
    // answer.
    for (NSInteger button : {0, 1, 2}) {
        ReplaceAnswers delegate;
        Ref<YJIReplaceDocumentAlert> alert = make<YJIReplaceDocumentAlert>(&delegate, url.get());
        alert->show();
        host.advance(0.5);
        UIAlertView* shown = nullptr;
        // The system alert is not reachable from the object under test here, so it is looked for
        // among the subviews of the presenter's window.
        Ref<NSArray> subviews = vorn_uikit::AlertPresenter::shared().window()->subviews();
        for (NSObject* object : *subviews)
            if (auto* candidate = cast<UIAlertView>(object))
                shown = candidate;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title()->UTF8String(), std::string("Replace document?"));
        EXPECT_NE(std::string(shown->message()->UTF8String()).find("\"Shopping List.vdoc\" already exists"),
                  std::string::npos);
        EXPECT_EQ(shown->buttonTitleAtIndex(button)->UTF8String(),
                  std::string(button == 0 ? "Cancel" : button == 1 ? "Replace" : "Rename"));
        // Dismissing by index takes the place of a tap. The delegate must then have been told
        // exactly once, with the same index and URL.
        shown->dismissWithClickedButtonIndex_animated(button, false);
        host.advance(0.5);
        EXPECT_EQ(delegate.answers, (std::vector<std::pair<NSInteger, std::string>>{{button, url->absoluteString()->UTF8String()}}));
    }
}

}  // namespace
}  // namespace vorn_test
