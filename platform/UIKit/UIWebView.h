#pragma once
// Shows web pages: HTML read into blocks (WebDocument.h) and drawn by the text engine in a
// scroll view. It follows file URLs and http URLs of this machine (loopback) only; any other
// URL goes to the delegate and, when the delegate lets it start, to the application's openURL,
// as a link to another application would. No script runs: of the scripts a caller may ask to
// evaluate, only the page's title ("document.title") and the removal of new-window targets
// (UIWebViewRemoveNewWindowTargetsScript) are answered, every other gets the empty string.
// Links with a new-window target are not followed, as a view of one page cannot open a window.
//
// Loads are asynchronous: the delegate hears should-start at once, then did-start, then
// did-finish or did-fail from the run loop.
#include <vector>

#include "platform/UIKit/UIDataDetectorTypes.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/WebDocument.h"
#include "platform/URLLoading/NSURLConnection.h"
#include "platform/URLLoading/NSURLRequest.h"

class UIWebView;
namespace vorn_uikit {
class WebPageView;
}

// The platform's numbers.
enum UIWebViewNavigationType : NSInteger {
    UIWebViewNavigationTypeLinkClicked = 0,
    UIWebViewNavigationTypeFormSubmitted = 1,
    UIWebViewNavigationTypeBackForward = 2,
    UIWebViewNavigationTypeReload = 3,
    UIWebViewNavigationTypeFormResubmitted = 4,
    UIWebViewNavigationTypeOther = 5,
};

// The script that removes the "_blank" targets of a page's links, forms, areas and bases.
inline constexpr NSString* UIWebViewRemoveNewWindowTargetsScript =
    NS("(function(){var n=['a','form','area','link','base'];for(var i=0;i<n.length;i++){var e=document."
       "getElementsByTagName(n[i]);for(var j=0;j<e.length;j++){var t=e[j].getAttribute('target');if(t&&t."
       "toLowerCase()=='_blank')e[j].removeAttribute('target');}}})();");

// Every operation is optional; a delegate that does not answer should-start lets every load
// start.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool webView_shouldStartLoadWithRequest_navigationType(UIWebView*, NSURLRequest*, UIWebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView*) {}
    virtual void webViewDidFinishLoad(UIWebView*) {}
    virtual void webView_didFailLoadWithError(UIWebView*, NSError*) {}
};

class UIWebView : public UIView, private UIScrollViewDelegate, private NSURLConnectionDelegate {
    VORN_DECLARE_CLASS(UIWebView)
public:
    UIWebView() : UIWebView(CGRectZero) {}
    explicit UIWebView(CGRect frame);
    ~UIWebView() override;

    UIWebViewDelegate* delegate = nullptr;

    void loadRequest(NSURLRequest* request);
    void loadHTMLString_baseURL(NSString* html, NSURL* baseURL);
    void loadData_MIMEType_textEncodingName_baseURL(NSData* data, NSString* MIMEType, NSString* encodingName, NSURL* baseURL);

    // The request of the page shown or being loaded.
    NSURLRequest* request() const;
    bool canGoBack() const { return _current > 0; }
    bool canGoForward() const { return _current + 1 < _history.size(); }
    void goBack();
    void goForward();
    void reload();
    // Ends a load under way; the delegate hears it failed as cancelled.
    void stopLoading();
    bool isLoading() const { return _loading; }

    bool scalesPageToFit() const { return _scalesPageToFit; }
    void setScalesPageToFit(bool scales);
    UIDataDetectorTypes dataDetectorTypes() const { return _dataDetectorTypes; }
    void setDataDetectorTypes(UIDataDetectorTypes types);

    UIScrollView* scrollView() const { return _scrollView.get(); }
    Ref<NSString> stringByEvaluatingJavaScriptFromString(NSString* script);

    // What is shown, for those who test it.
    const vorn_uikit::WebDocument& pageDocument() const;
    vorn_uikit::WebPageView* pageView() const { return _page.get(); }

    void layoutSubviews() override;

private:
    // A page of the back-forward list: a request, or content given directly.
    struct Page {
        Ref<NSURLRequest> request;
        Ref<NSData> content;
        Ref<NSString> MIMEType;
        Ref<NSString> encoding;
    };
    enum class HistoryStep { Add, Keep };

    void navigate(Page page, UIWebViewNavigationType type, HistoryStep step, size_t index);
    void beginLoad(uint64_t generation);
    void show(NSData* content, NSString* MIMEType, NSString* encoding, NSURL* url);
    void finishLoad(NSError* error);
    void cancelConnection();
    void followLink(const vorn_uikit::WebTextRun& run);
    void relayPage();

    void scrollViewDidScroll(UIScrollView*) override;
    void connection_didReceiveResponse(NSURLConnection*, NSURLResponse* response) override;
    void connection_didReceiveData(NSURLConnection*, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection*) override;
    void connection_didFailWithError(NSURLConnection*, NSError* error) override;

    Ref<UIScrollView> _scrollView;
    Ref<vorn_uikit::WebPageView> _page;
    std::vector<Page> _history;
    size_t _current = 0;
    bool _loading = false;
    // Counts loads, so that a step queued for one load does nothing once another began.
    uint64_t _generation = 0;
    Ref<NSURLConnection> _connection;
    Ref<NSURLResponse> _response;
    std::string _received;
    bool _scalesPageToFit = false;
    UIDataDetectorTypes _dataDetectorTypes = UIDataDetectorTypeNone;
    CGFloat _laidOutWidth = -1;
};
