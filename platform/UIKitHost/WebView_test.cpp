/*
 * Drives a web view with small pages written to a temporary folder, and checks what it tells its
 * delegate, which URLs go out to other applications and what blocks a page becomes. The fixture
 * writes two linked pages. Tests load one, tap blocks by index or move through the history, and
 * advance the clock so that the load can end. They then compare the delegate's trace, in which
 * order matters, with the expected calls. The journal of opened URLs is shared by the whole
 * process, so it is emptied around each test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/UnicodeConversion.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/TestSupport/WebViewTrace.h"
#include "platform/URLLoading/NSURLError.h"

namespace {

using Trace = std::vector<std::string>;

struct WebView : vorn_test::ApplicationFixture {
    WebView() {
        webView->delegate = &delegate;
        window->addSubview(webView.get());
        // Tests tap these blocks by index: 0 is the heading, 1 the link to the second page, 2 the
        // outside link and 3 the new-window link. Each link opens its paragraph, because a tap
        // lands near the block's top left corner.
        write("first.html",
              "<html><head><title>First page</title></head><body><h1>First</h1>"
              "<p><a href='second.html'>Second page</a> and more text.</p>"
              "<p><a href='https://example.com/away'>Away</a></p>"
              "<p><a href='second.html' TARGET='_BLANK'>In a new window</a></p></body></html>");
        write("second.html", "<title>Second</title><p>The second page.</p>");
        UIOtherApplications::shared().reset();
    }
    ~WebView() override { UIOtherApplications::shared().reset(); }

    void write(const std::string& name, const std::string& contents) { std::ofstream(folder.path(name)) << contents; }
    std::string url(const std::string& name) { return folder.url(name)->absoluteString()->UTF8String(); }
    void load(const std::string& name) {
        webView->loadRequest(NSURLRequest::requestWithURL(folder.url(name).get()).get());
        run("advance 0.1\n");
    }
    // Taps the start of the page's block at the index.
    void tapBlock(size_t index) {
        render();
        // The block's origin serves as a window position unchanged, which fits because the web
        // view sits at the window's origin.
        const CGRect frame = webView->pageView()->blockFrames().at(index);
        // The touch lands 4 points right and 6 down from the corner, on the first letters: a block
        // at (10, 20) is touched at (14, 26).
        const std::string at = std::to_string(frame.origin.x + 4) + " " + std::to_string(frame.origin.y + 6);
        run("touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 0.1\n");
    }
    std::string title() { return webView->stringByEvaluatingJavaScriptFromString(NS("document.title"))->UTF8String(); }

    vorn_test::TemporaryFolder folder{"vornix-web"};
    Ref<UIWebView> webView = make<UIWebView>(CGRectMake(0, 0, 768, 1024));
    vorn_test::TracingWebViewDelegate delegate;
};

TEST_F(WebView, FollowsLinksAndMovesThroughItsHistory) {
    load("first.html");
    EXPECT_EQ(title(), "First page");
    tapBlock(1);
    EXPECT_EQ(title(), "Second");
    EXPECT_TRUE(webView->canGoBack());
    webView->goBack();
    run("advance 0.1\n");
    EXPECT_EQ(title(), "First page");
    EXPECT_TRUE(webView->canGoForward());
    // Reloading in the middle of the history must keep the entry ahead, or the step forward below
    // would have nowhere to go.
    webView->reload();
    run("advance 0.1\n");
    webView->goForward();
    run("advance 0.1\n");
    EXPECT_EQ(title(), "Second");
    EXPECT_FALSE(webView->canGoForward());
    // The number after "should" is the navigation type: 5 for a load the program asks for, 0 for a
    // tapped link, 2 for a step back or forward and 3 for a reload.
    EXPECT_EQ(delegate.trace, (Trace{"should 5 " + url("first.html"), "start", "finish",
                                     "should 0 " + url("second.html"), "start", "finish",
                                     "should 2 " + url("first.html"), "start", "finish",
                                     "should 3 " + url("first.html"), "start", "finish",
                                     "should 2 " + url("second.html"), "start", "finish"}));
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebView, HandsOtherURLsToTheSystemOnlyWhenTheDelegateLetsThemStart) {
    load("first.html");
    delegate.trace.clear();
    tapBlock(2);
    EXPECT_EQ(delegate.trace, (Trace{"should 0 https://example.com/away"}));
    // Asserted, not just expected, since the next line reads the first entry.
    ASSERT_EQ(UIOtherApplications::shared().journal().size(), 1u);
    EXPECT_EQ(std::string(UIOtherApplications::shared().journal()[0]->absoluteString()->UTF8String()), "https://example.com/away");
    EXPECT_EQ(title(), "First page");

    // With the delegate refusing, it is still asked about both links, but neither goes further:
    // the journal keeps its one entry from the first tap and the page stays.
    delegate.allowsLoads = false;
    delegate.trace.clear();
    tapBlock(2);
    tapBlock(1);
    EXPECT_EQ(delegate.trace, (Trace{"should 0 https://example.com/away", "should 0 " + url("second.html")}));
    EXPECT_EQ(UIOtherApplications::shared().journal().size(), 1u);
    EXPECT_EQ(title(), "First page");
}

TEST_F(WebView, FollowsNewWindowLinksOnlyOnceTheirTargetsAreRemoved) {
    load("first.html");
    delegate.trace.clear();
    tapBlock(3);
    // The delegate is not even asked about a link that wants a new window.
    EXPECT_TRUE(delegate.trace.empty());
    EXPECT_EQ(std::string(webView->stringByEvaluatingJavaScriptFromString(UIWebViewRemoveNewWindowTargetsScript)->UTF8String()), "");
    tapBlock(3);
    EXPECT_EQ(delegate.trace, (Trace{"should 0 " + url("second.html"), "start", "finish"}));
    // No other script runs.
    for (NSString* script : {NS("alert(1)"), NS("document.title = 'x'"), NS("")})
        EXPECT_EQ(std::string(webView->stringByEvaluatingJavaScriptFromString(script)->UTF8String()), "");
    // The title is still the page's own, so the assignment above had no effect.
    EXPECT_EQ(title(), "Second");
}

TEST_F(WebView, ReportsFailedAndStoppedLoads) {
    load("missing.html");
    webView->loadHTMLString_baseURL(NS("<title>Given</title><p>Text"), nullptr);
    // Stopped before the clock advances, so the trace has the failure without a "start" before it.
    // With no base URL the page counts as about:blank.
    webView->stopLoading();
    run("advance 0.1\n");
    EXPECT_EQ(delegate.trace, (Trace{"should 5 " + url("missing.html"), "start", "fail " + std::to_string(NSURLErrorFileDoesNotExist),
                                     "should 5 about:blank", "fail " + std::to_string(NSURLErrorCancelled)}));
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebView, CutsPagesThatAreTooLongOrTooDeep) {
    std::string deep;
    for (int i = 0; i < 3000; ++i)
        deep += "<div>";
    // The only text lies inside 3000 open elements, beyond the depth that is kept, so no block is
    // expected.
    deep += "deepest";
    // Most of the long page is a comment, so that the test pays for reading it, not for laying
    // out thousands of paragraphs.
    const std::string longPage = "<p>start</p><!--" + std::string(vorn_uikit::MaximumPageLength, 'x') + "--><p>end</p>";
    const struct {
        const std::string& page;
        const char* blocks;
    } cases[] = {{deep, ""}, {longPage, "p start\n"}};
    for (const auto& c : cases) {
        write("cut.html", c.page);
        load("cut.html");
        EXPECT_TRUE(webView->pageDocument().cut);
        EXPECT_EQ(vorn_test::describeBlocks(webView->pageDocument()), c.blocks);
        // A cut page still counts as loaded. The trace grows over both cases, so only its last
        // entry is compared.
        EXPECT_EQ(delegate.trace.back(), "finish");
    }
}

TEST_F(WebView, DetectsLinksInTextWhenAsked) {
    webView->setDataDetectorTypes(UIDataDetectorTypeLink);
    webView->loadHTMLString_baseURL(NS("<p>See www.example.com, or mail <b>mailto:ann@example.com</b>.</p><p><a href='/x'>http://in.a/link</a></p>"),
                                    NSURL::URLWithString(NS("http://127.0.0.1/base/")).get());
    run("advance 0.1\n");
    EXPECT_EQ(vorn_test::describeBlocks(webView->pageDocument()),
              "p See www.example.com, or mail mailto:ann@example.com.\na http://www.example.com\na mailto:ann@example.com\n"
              "p http://in.a/link\na http://127.0.0.1/x\n");
}

TEST_F(WebView, DrawsHeadingsParagraphsListsLinksAndImages) {
    Ref<UIImage> swatch = [] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(60, 40), true, 1);
        CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0.2, 0.6, 0.3, 1);
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 60, 40));
        // The image has to be taken before the context ends, while it is still the current one.
        Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }();
    Ref<NSData> encoded = UIImagePNGRepresentation(swatch.get());
    // The page names this file relative to its own folder, so it must be there before the load.
    ASSERT_TRUE(encoded->writeToFile_options_error(NSString::stringWithUTF8String(folder.path("swatch.png")).get(), 0, nullptr));
    // One image exists and one does not, so the picture covers both, along with a nested list and
    // preformatted text whose spaces and line break matter.
    write("page.html",
          "<title>Packing</title><h1>Packing list</h1><p>Everything for the <b>weekend</b>, see <a href='notes.html'>the "
          "notes</a> for <i>why</i>.</p><h2>Gear</h2><ul><li>Tent</li><li>Stove<ol><li>Gas</li><li>Lighter</li></ol></li></ul>"
          "<img src='swatch.png'><img src='missing.png'><pre>  keep   spacing\nas written</pre>");
    load("page.html");
    expectGolden("web-view");
}

}  // namespace
