// The in-app browser over pages a real server sends on loopback and over local files: titles
// while loading and after, back and forward, links that asked for a new window opening in place
// (the page's "_BLANK" target as xmllint reads it), a link to the application's scheme running
// as a command, Copy URL read back from the pasteboard, and the action item for local documents.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Classes/WebViewController.h"
#include "app/TestSupport/URLCommandFixture.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/WebPageView.h"
#include "platform/URLLoading/TestSupport/ScriptedHTTPServer.h"

namespace {

using vorn_test::describe;
using vorn_test::URLCommandFixture;

// The first paragraph is block 0 and the second block 1, the numbers tapBlock takes. The text is
// also pasted into a Python b'...' literal, so it must hold no single quote and no line break.
constexpr const char* FirstPage =
    "<html><head><title>First</title></head><body><p><a href=\"/second\" target=\"_BLANK\">Second page</a></p>"
    "<p><a href=\"x-vornix-debug:nothing\">Command</a></p></body></html>";

class WebViewController_Integration : public URLCommandFixture {
protected:
    // The browser member is built before this body runs, so it can be presented here. A first-run
    // sheet has to go first, since a controller presents one modal screen at a time.
    WebViewController_Integration() {
        launch();
        if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
            firstRun->dismissModalViewControllerAnimated(false);
        controller->presentModalViewController_animated(browser, false);
    }
    // The Open In list is set on the class rather than on a browser, so an entry left behind would
    // reach later tests.
    ~WebViewController_Integration() override { UIDocumentInteractionController::setOpenInApplications({}); }

    // The condition already holds when no load is under way, so call this after the step that
    // starts one.
    void waitForLoad() {
        runUntil([&] { return !browser->webView()->isLoading(); }, "the page");
        endEvent();
    }
    std::string title() { return browser->title() ? browser->title()->UTF8String() : ""; }
    // The tag must belong to an item in the bars: the lookup can return null, which is not checked
    // here.
    bool enabled(NSInteger tag) { return browser->_toolbarItemWithTag(tag)->isEnabled(); }
    // Taps near the start of the block's text, in window coordinates: a block whose corner lies at
    // (10, 100) is touched at (14, 106). The link must therefore begin its block.
    void tapBlock(size_t block) {
        render();
        vorn_uikit::WebPageView* page = browser->webView()->pageView();
        const CGRect frame = page->convertRect_toView(page->blockFrames().at(block), nullptr);
        const std::string at = std::to_string(frame.origin.x + 4) + " " + std::to_string(frame.origin.y + 6);
        run("touch 1 began " + at + "\ntouch 1 ended " + at + "\n");
    }

    Ref<WebViewController> browser = make<WebViewController>();
    vorn_test::TemporaryFolder folder{"vornix-browser"};
};

TEST_F(WebViewController_Integration, BrowsesLoopbackPagesFollowsNewWindowLinksInPlaceAndRunsCommandLinks) {
    // Paths other than /first get a page without a title, which is what makes the browser fall
    // back to the host's name.
    url_test::ScriptedHTTPServer server(std::string(R"(
class Handler(ScriptedHandler):
    def do_GET(self):
        if self.path == '/first':
            self.answer(200, b')") + FirstPage + R"(', [('Content-Type', 'text/html')])
        else:
            self.answer(200, b'<p>No title here</p>', [('Content-Type', 'text/html')])
)");
    // An independent parser confirms that the target stays in upper case, so the tap on block 0
    // below does follow a link asking for a new window.
    std::ofstream(folder.path("first.html")) << FirstPage;
    EXPECT_EQ(vorn_test::commandOutput("xmllint --html --xpath 'string(//a[1]/@target)' " + folder.path("first.html") +
                                       " 2>/dev/null"),
              "_BLANK\n");

    browser->setURL(server.url("/first"));
    // Read before the event ends: the stop item must be in place as soon as setURL returns.
    EXPECT_EQ(browser->_toolbarItemWithTag(WebViewControllerReloadOrStopTag)->systemItem(), UIBarButtonSystemItemStop);
    endEvent();
    EXPECT_EQ(title(), "Loading from 127.0.0.1\u2026");
    waitForLoad();
    EXPECT_EQ(title(), "First");
    // The item is looked up again by its tag, so the check holds whether the browser changes the
    // item or puts another in its place.
    EXPECT_EQ(browser->_toolbarItemWithTag(WebViewControllerReloadOrStopTag)->systemItem(), UIBarButtonSystemItemRefresh);
    EXPECT_TRUE(enabled(WebViewControllerReloadOrStopTag));
    EXPECT_FALSE(enabled(WebViewControllerGoBackTag));
    EXPECT_TRUE(enabled(WebViewControllerActionTag));

    // The command link runs its command and leaves the page as it was.
    tapBlock(1);
    // "nothing" is no known debug command, so this alert proves that the link reached the command
    // code.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Cannot perform debug command | Command was not recognized"}));
    dismissAlerts();
    // No load and the old title together show that the web view did not follow the command link.
    EXPECT_FALSE(browser->webView()->isLoading());
    EXPECT_EQ(title(), "First");

    // The link that asked for a new window opens here.
    tapBlock(0);
    waitForLoad();
    EXPECT_EQ(title(), "127.0.0.1") << "no title: the host";
    // Back is enabled because the new page joined the history of the same web view.
    EXPECT_TRUE(enabled(WebViewControllerGoBackTag));
    browser->goBack(nullptr);
    waitForLoad();
    EXPECT_EQ(title(), "First");
    EXPECT_TRUE(enabled(WebViewControllerGoForwardTag));
    browser->goForward(nullptr);
    waitForLoad();
    EXPECT_EQ(describe(browser->URL()), describe(server.url("/second")));

    // Copy URL, from the action sheet; a second tap on the item closes the sheet.
    UIBarButtonItem* action = browser->_toolbarItemWithTag(WebViewControllerActionTag);
    browser->showActionSheet(action);
    UIActionSheet* sheet = browser->currentActionSheet();
    ASSERT_NE(sheet, nullptr);
    // Four buttons means that mail must be available in the test's setup; without it there is no
    // Mail Link.
    EXPECT_EQ(sheet->numberOfButtons(), 4) << "Open in Safari, Copy URL, Mail Link, Cancel";
    browser->showActionSheet(action);
    EXPECT_EQ(browser->currentActionSheet(), nullptr);
    browser->showActionSheet(action);
    // Held by a Ref because the browser lets go of its sheet on dismissal, while the test is still
    // using it.
    Ref<UIActionSheet> shown = browser->currentActionSheet();
    // Open in Safari is the first of the other buttons, so Copy URL is one further; the title
    // check guards that order.
    const NSInteger copyURL = shown->firstOtherButtonIndex() + 1;
    EXPECT_EQ(describe(shown->buttonTitleAtIndex(copyURL)), "Copy URL");
    browser->actionSheet_clickedButtonAtIndex(shown, copyURL);
    shown->dismissWithClickedButtonIndex_animated(copyURL, false);
    EXPECT_EQ(browser->currentActionSheet(), nullptr);
    // The address must be on the pasteboard both as a URL and as plain text, for whichever kind
    // the pasting side asks for.
    EXPECT_EQ(describe(UIPasteboard::generalPasteboard()->URL()), describe(server.url("/second")));
    EXPECT_EQ(describe(UIPasteboard::generalPasteboard()->string()), describe(server.url("/second")));
}

TEST_F(WebViewController_Integration, LocalFilesAreUntitledWithoutReloadAndOfferOpenInOnlyForOtherDocuments) {
    std::ofstream(folder.path("plain.html")) << "<p>No title</p>";
    browser->setURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("plain.html"))));
    // Calling the delegate method by hand makes the loading title readable at a known moment. A
    // file has no host, so the title lacks the "from" part.
    browser->webViewDidStartLoad(browser->webView());
    EXPECT_EQ(title(), "Loading\u2026");
    waitForLoad();
    EXPECT_EQ(title(), "Untitled");
    EXPECT_FALSE(enabled(WebViewControllerReloadOrStopTag));
    EXPECT_FALSE(enabled(WebViewControllerActionTag)) << "an HTML file opens nowhere else";

    // PDF is a kind of public.data, so this entry accepts the document below; /bin/true merely
    // exits with success.
    UIDocumentInteractionController::setOpenInApplications({{"Viewer", {"public.data"}, {"/bin/true"}}});
    std::ofstream(folder.path("paper.pdf")) << "%PDF-1.4\n%%EOF\n";
    // A fixed title wins over the page's title and the host, so the PDF does not end as
    // "Untitled".
    browser->setDocumentTitle(NS("Paper"));
    browser->setURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("paper.pdf"))));
    waitForLoad();
    EXPECT_EQ(title(), "Paper");
    EXPECT_TRUE(enabled(WebViewControllerActionTag));
    browser->showActionSheet(browser->_toolbarItemWithTag(WebViewControllerActionTag));
    EXPECT_EQ(browser->currentActionSheet(), nullptr) << "the Open In menu instead of the sheet";
    EXPECT_TRUE(browser->documentInteractionController()->isShowingMenu());
}

}  // namespace
