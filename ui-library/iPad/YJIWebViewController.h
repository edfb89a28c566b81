#pragma once
// Shows the help pages and the release notes among the application's resources in a web view,
// with a Back button and a Done button. Tapped links are handled here when they leave the pages:
// a mail link opens a mail composer, an "x-safari:" link goes to the system browser, and a link
// in one of the application's own schemes goes to the application delegate; anything else (and
// whatever those decline) loads in the web view.
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/UIWebView.h"

class YJIWebViewController : public UIViewController,
                             public MFMailComposeViewControllerDelegate,
                             public UIWebViewDelegate {
    VORN_DECLARE_CLASS(YJIWebViewController)
public:
    YJIWebViewController() = default;
    // Titled, and loading the URL once its view is made.
    YJIWebViewController(NSString* title, NSURL* url);
    ~YJIWebViewController() override;

    void loadView() override;
    UIWebView* webView();
    // The URL of the web view's current request; setting it loads it.
    NSURL* URL();
    void setURL(NSURL* url);
    void loadData_ofType(NSData* data, NSString* MIMEType);
    UIBarButtonItem* backButton() const { return _backButton.get(); }

    void goBack(NSObject* sender);
    void close(NSObject* sender);
    void openInSafari(NSObject* sender);
    NSObject* saveState() { return nullptr; }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    bool webView_shouldStartLoadWithRequest_navigationType(UIWebView* webView, NSURLRequest* request,
                                                           UIWebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* controller,
                                                         MFMailComposeResult result, NSError* error) override;

private:
    // The Done button, whatever the URL.
    void updateBarButtonItemForURL(NSURL* url);
    void updateBackButton();

    Ref<UIBarButtonItem> _backButton;
    Ref<NSURL> _pendingURL;
};
