#pragma once
// A web view filling a test's window with a delegate that notes what it hears, one line per
// call: "should <navigation type> <URL>", "start", "finish", "fail <code>".
#include <string>
#include <vector>

#include "platform/UIKit/UIWebView.h"
#include "platform/Foundation/UnicodeConversion.h"
#include "platform/UIKit/WebPageView.h"

namespace vorn_test {

class TracingWebViewDelegate : public UIWebViewDelegate {
public:
    std::vector<std::string> trace;
    bool allowsLoads = true;

    bool webView_shouldStartLoadWithRequest_navigationType(UIWebView*, NSURLRequest* request, UIWebViewNavigationType type) override {
        trace.push_back("should " + std::to_string(type) + " " + request->URL()->absoluteString()->UTF8String());
        return allowsLoads;
    }
    void webViewDidStartLoad(UIWebView*) override { trace.push_back("start"); }
    void webViewDidFinishLoad(UIWebView*) override { trace.push_back("finish"); }
    void webView_didFailLoadWithError(UIWebView*, NSError* error) override { trace.push_back("fail " + std::to_string(error->code())); }
};

// The blocks of the page as lines: "h1 text", "p text", "li text", "pre text", "img source",
// each followed by "a link" for each link in it.
inline std::string describeBlocks(const vorn_uikit::WebDocument& document) {
    using vorn_uikit::WebBlockKind;
    std::string lines;
    for (const vorn_uikit::WebBlock& block : document.blocks) {
        std::string text = utf8FromUTF16(block.text());
        switch (block.kind) {
        case WebBlockKind::Heading: lines += "h" + std::to_string(block.level) + " " + text + "\n"; break;
        case WebBlockKind::Paragraph: lines += "p " + text + "\n"; break;
        case WebBlockKind::ListItem: lines += "li " + text + "\n"; break;
        case WebBlockKind::Preformatted: lines += "pre " + text + "\n"; break;
        case WebBlockKind::Image: lines += "img " + block.source + "\n"; break;
        }
        std::string previous;
        for (const vorn_uikit::WebTextRun& run : block.runs) {
            if (!run.link.empty() && run.link != previous)
                lines += "a " + run.link + "\n";
            previous = run.link;
        }
    }
    return lines;
}

}  // namespace vorn_test
