// The web view against outside readers: its blocks against html5lib reading the same pages, and
// pages served over loopback http by a real server.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/TestSupport/WebViewTrace.h"
#include "platform/URLLoading/TestSupport/ScriptedHTTPServer.h"

namespace {

// The same lines as describeBlocks, from html5lib's tree of the page. A heading or paragraph
// without text shows nothing, and the view keeps no block for it.
constexpr const char* Walker = R"(
import html5lib, sys, urllib.parse
base = sys.argv[2]
tree = html5lib.parse(open(sys.argv[1], 'rb').read(), namespaceHTMLElements=False)
def text(element): return ' '.join(''.join(element.itertext()).split())
for element in tree.iter():
    tag = element.tag
    if tag == 'li' or (tag in ('h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'p') and text(element)):
        print(tag, text(element))
    elif tag == 'a' and element.get('href') is not None:
        print('a', urllib.parse.urljoin(base, element.get('href').strip()))
    elif tag == 'img':
        print('img', urllib.parse.urljoin(base, element.get('src', '').strip()))
)";

struct WebView_Integration : vorn_test::ApplicationFixture {
    WebView_Integration() {
        webView->delegate = &delegate;
        window->addSubview(webView.get());
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before Python is started.
        std::ofstream(folder.path("walker.py")) << Walker;
        // The journal is shared by the whole process, and a test here counts its entries from
        // zero.
        UIOtherApplications::shared().reset();
    }
    ~WebView_Integration() override { UIOtherApplications::shared().reset(); }

    void loadAndWait(NSURL* url) {
        webView->loadRequest(NSURLRequest::requestWithURL(url).get());
        waitForLoad();
    }
    // Runs the run loop, which the load needs to make progress, until the view stops loading or 20
    // seconds have passed. A failed ASSERT leaves only this helper, so the calling test carries on
    // after a timeout.
    void waitForLoad() {
        ASSERT_TRUE(NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, [&] { return !webView->isLoading(); }, NSDate::dateWithTimeIntervalSinceNow(20)));
    }

    vorn_test::TemporaryFolder folder{"vornix-web-oracle"};
    Ref<UIWebView> webView = make<UIWebView>(CGRectMake(0, 0, 768, 1024));
    vorn_test::TracingWebViewDelegate delegate;
};

TEST_F(WebView_Integration, BlocksAgreeWithHtml5lib) {
    // The pages mix nested inline tags, entities, runs of white space, relative links and a script
    // that would write a paragraph. They also leave elements unclosed, where both readers must
    // agree on where a block ends.
    const char* pages[] = {
        "<!DOCTYPE html><html><head><title>Trip</title><style>p{color:red}</style></head><body>"
        "<h1>Trip  to the\n coast</h1><p>Pack the <b>tent</b> &amp; the <a href='gear/stove.html?x=1#top'>stove</a>.</p>"
        "<h2>Days</h2><ol><li>Drive <a href='../maps/route.html'>north</a></li><li>Camp</li></ol>"
        "<p><img src='/images/coast.png' alt='Coast'></p><h3>Links</h3>"
        "<ul><li><a href='https://example.com/tides'>Tides</a> and <a href='mailto:ann@example.com'>Ann</a></li></ul>"
        "<script>document.write('<p>not shown</p>')</script></body></html>",
        // Closed by the parser: paragraphs by the next block, items by the next item.
        "<title>Unclosed</title><p>one<p>two <i>slanted<h4>Heading</h4><ul><li>first<li>second</ul><p>last",
        "<h5>A</h5>\n<p>\n  spaced   out\n  text\n</p><h6>B</h6><p><a href=' padded.html '>padded</a></p>",
    };
    for (const char* page : pages) {
        std::ofstream(folder.path("page.html")) << page;
        // The page sits one folder down so that relative links have somewhere to go:
        // "gear/stove.html" resolves inside docs, and "../maps/route.html" beside it.
        Ref<NSURL> url = folder.url("docs/page.html");
        std::filesystem::create_directories(folder.path("docs"));
        // The move replaces the page of the round before, so all pages are loaded from the same
        // address.
        std::filesystem::rename(folder.path("page.html"), folder.path("docs/page.html"));
        loadAndWait(url.get());
        // The script gets the file to read and then the page's URL, against which it resolves
        // links, so both sides list absolute addresses. The quotes keep the shell from reading
        // signs in the URL.
        const std::string expected = vorn_test::commandOutput("/usr/bin/python3 " + folder.path("walker.py") + " " +
                                                              folder.path("docs/page.html") + " '" +
                                                              url->absoluteString()->UTF8String() + "'");
        EXPECT_EQ(vorn_test::describeBlocks(webView->pageDocument()), expected) << page;
    }
}

TEST_F(WebView_Integration, LoadsPagesOverLoopbackHTTPAndFollowsTheirLinks) {
    url_test::ScriptedHTTPServer server(R"(
class Handler(ScriptedHandler):
    def do_GET(self):
        if self.path == '/first':
            body = '<title>Caf\u00e9</title><p><a href="/second">Na\u00efve link</a></p><p><a href="http://example.com/x">Out</a></p>'
            self.answer(200, body.encode('latin-1'), [('Content-Type', 'text/html; charset=iso-8859-1')])
        else:
            self.answer(200, b'<title>Second</title><p>Done</p>', [('Content-Type', 'text/html')])
)");
    loadAndWait(server.url("/first").get());
    EXPECT_EQ(std::string(webView->stringByEvaluatingJavaScriptFromString(NS("document.title"))->UTF8String()), "Café");
    // Each paragraph's line is followed by the link inside it. The first link was relative and
    // takes the server's host and port, while the second was absolute and stays as it is.
    EXPECT_EQ(vorn_test::describeBlocks(webView->pageDocument()),
              "p Naïve link\na http://127.0.0.1:" + std::to_string(server.port()) + "/second\np Out\na http://example.com/x\n");

    // Renders first so that the block frames belong to the page now shown. The web view starts at
    // the window's origin, so a frame's corner serves as a window position, and a few points
    // inward reach the link's first letters.
    auto tap = [&](size_t block) {
        render();
        const CGRect frame = webView->pageView()->blockFrames().at(block);
        const std::string at = std::to_string(frame.origin.x + 4) + " " + std::to_string(frame.origin.y + 6);
        run("touch 1 began " + at + "\ntouch 1 ended " + at + "\n");
    };
    // The outside link goes first because it leaves the page in place: it is handed to another
    // application and nothing loads. The link in block 0 then replaces the page.
    tap(1);
    EXPECT_FALSE(webView->isLoading());
    ASSERT_EQ(UIOtherApplications::shared().journal().size(), 1u);
    tap(0);
    waitForLoad();
    EXPECT_EQ(std::string(webView->stringByEvaluatingJavaScriptFromString(NS("document.title"))->UTF8String()), "Second");
    // The number after "should" is 5 for the load that the test asked for and 0 for a tapped link.
    // The outside link has no "start" or "finish" after it, which shows that the view itself never
    // loaded it.
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"should 5 " + std::string(server.url("/first")->absoluteString()->UTF8String()),
                                                        "start", "finish", "should 0 http://example.com/x",
                                                        "should 0 " + std::string(server.url("/second")->absoluteString()->UTF8String()),
                                                        "start", "finish"}));
}

}  // namespace
