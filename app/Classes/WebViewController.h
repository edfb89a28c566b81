#pragma once
// The application's modal web browser, for the help book, the release notes, web links the user
// opens inside the application and attachment documents. It shows a page under a navigation bar
// with back, forward, reload (stop while loading) and an activity indicator, and an action item
// offering "Open in Safari", "Copy URL" and, with mail, "Mail Link"; a local document another
// application opens offers the Open In menu instead. Links to the application's own schemes run
// as URL commands, "mailto" links go to the application object, and links that ask for a new
// window open in place. On the tablet the controls stand in the navigation bar; on the phone in a
// toolbar at the bottom.
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIDocumentInteractionController.h"
#include "platform/UIKit/UIWebView.h"

class UIActivityIndicatorView;
class UIBarButtonItem;
class UINavigationBar;
class UIToolbar;

// The bar items, found by tag.
enum WebViewControllerToolbarTag : NSInteger {
    WebViewControllerGoBackTag = 1000,
    WebViewControllerGoForwardTag = 1001,
    WebViewControllerReloadOrStopTag = 1002,
    WebViewControllerActivityTag = 1003,
    WebViewControllerDoneTag = 2000,
    WebViewControllerActionTag = 2001,
};

// Detect only phone numbers and links (the help book and release notes); without it, every kind.
inline constexpr NSUInteger WebViewControllerDetectsPhoneNumbersAndLinksOnly = 1;

class WebViewController : public UIViewController,
                          public UIWebViewDelegate,
                          public UIActionSheetDelegate,
                          public MFMailComposeViewControllerDelegate,
                          public UIDocumentInteractionControllerDelegate {
    VORN_DECLARE_CLASS(WebViewController)
public:
    WebViewController() : WebViewController(0) {}
    explicit WebViewController(NSUInteger options);
    ~WebViewController() override;

    UIWebView* webView();
    NSURL* URL();
    void setURL(NSURL* url);
    void loadHTMLString_baseURL(NSString* html, NSURL* baseURL);
    void loadData_ofType(NSData* data, NSString* MIMEType);
    void loadData_MIMEType_textEncodingName_baseURL(NSData* data, NSString* MIMEType, NSString* encodingName,
                                                   NSURL* baseURL);
    NSString* documentTitle() const { return _documentTitle.get(); }
    void setDocumentTitle(NSString* title);
    bool isToolbarHidden() const { return _toolbarHidden; }
    void setToolbarHidden(bool hidden);
    NSURLRequest* loadRequest() const { return _loadRequest.get(); }
    UINavigationBar* navigationBar() const { return _navigationBar.get(); }
    UIActionSheet* currentActionSheet() const { return _currentActionSheet.get(); }
    UIDocumentInteractionController* documentInteractionController() const { return _documentInteractionController.get(); }
    NSObject* snippetExpansionDelegate() const { return _snippetExpansionDelegate; }
    // The toolbar holding back, forward and reload: the left one on the tablet, the bottom one on
    // the phone.
    UIToolbar* mainToolbar();
    UIToolbar* leftToolbar();
    UIToolbar* rightToolbar();
    UIToolbar* toolbar();

    void goBack(NSObject* sender);
    void goForward(NSObject* sender);
    void stopLoading(NSObject* sender);
    void reload(NSObject* sender);
    void showActionSheet(NSObject* sender);
    void done(NSObject* sender);

    bool webView_shouldStartLoadWithRequest_navigationType(UIWebView* webView, NSURLRequest* request,
                                                           UIWebViewNavigationType type) override;
    void webViewDidStartLoad(UIWebView* webView) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void webView_didFailLoadWithError(UIWebView* webView, NSError* error) override;
    void actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) override;
    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer, MFMailComposeResult result,
                                                        NSError* error) override;
    void documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController* controller) override;
    void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController* controller) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;

    // The item of the tag, or null.
    UIBarButtonItem* _toolbarItemWithTag(NSInteger tag);
    void _validateToolbarItems();
    bool _shouldEnabledToolbarActionButton();

private:
    static bool isTablet();
    UIBarButtonItem* _toolbarItemWithTag_index(NSInteger tag, NSUInteger* outIndex);
    void _hidePopovers();
    void _removeTargetAttributesOnLinks();
    void _layoutView();
    void _setUpDocumentInteractionControllerForURL(NSURL* url);
    void _cleanupDocumenInteractionController();
    static bool _isHTMLFileURL(NSURL* url);
    // The title when a load ends: the fixed title, the page's, the host, else "Untitled".
    void finishLoad();
    void makeToolbars();

    NSUInteger _options = 0;
    Ref<NSString> _documentTitle;
    bool _toolbarHidden = false;
    Ref<UIWebView> _webView;
    Ref<NSURLRequest> _loadRequest;
    Ref<UINavigationBar> _navigationBar;
    Ref<UIToolbar> _leftToolbar;
    Ref<UIToolbar> _rightToolbar;
    Ref<UIToolbar> _toolbar;
    Ref<UIActivityIndicatorView> _activityIndicator;
    Ref<UIActionSheet> _currentActionSheet;
    Ref<UIDocumentInteractionController> _documentInteractionController;
    bool _needsToComputeCanOpenWithInteractionController = false;
    bool _canOpenWithInteractionController = false;
    bool _isShowingDocumentInteractionController = false;
    // What the web view has as its delegate: the snippet-expansion wrapper around the browser.
    NSObject* _snippetExpansionDelegate = nullptr;
};
