/*
 * Hosts a web view with a Back and a Done button, and decides where tapped links go. The
 * constructor only keeps the URL; loadView builds the web view, makes this object its delegate and
 * starts the kept URL. From then on the delegate calls steer it: the answer to a load request is
 * false once something else has taken the link, and each finished load brings the Back button in
 * step with the page history.
 */
#include "ui-library/iPad/YJIWebViewController.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UINavigationItem.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIWebViewController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool webViewActionsRegistered = [] {
    // The bar buttons name their actions as strings, and these entries tie the strings to the
    // member functions.
    Class* cls = YJIWebViewController::classObject();
    return registerMethod<&YJIWebViewController::goBack>(cls, "goBack:") &&
           registerMethod<&YJIWebViewController::close>(cls, "close:") &&
           registerMethod<&YJIWebViewController::openInSafari>(cls, "openInSafari:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// What follows "scheme:" in the URL.
Ref<NSString> resourceSpecifier(NSURL* url) {
    NSString* absolute = url->absoluteString();
    return absolute->substringFromIndex(url->scheme()->length() + 1);
}

}  // namespace

YJIWebViewController::YJIWebViewController(NSString* title, NSURL* url) : _pendingURL(url) { setTitle(title); }

YJIWebViewController::~YJIWebViewController() {
    // webView() goes through view(), which would build a view during destruction. Clearing the
    // delegate keeps a web view that outlives this object from calling it.
    if (isViewLoaded())
        webView()->delegate = nullptr;
}

void YJIWebViewController::loadView() {
    Ref<UIWebView> web = make<UIWebView>(CGRectMake(0, 0, 320, 100));
    web->delegate = this;
    web->setScalesPageToFit(true);
    web->setDataDetectorTypes(UIDataDetectorTypeAll);
    _backButton = YJIBarButtonItem::itemWithTitle_style_target_action(YJILocalizedString(NS("Back")).get(),
                                                                      UIBarButtonItemStyleBordered, this, "goBack:")
                      .get();
    navigationItem()->setLeftBarButtonItem(_backButton.get());
    // The view must be set before setURL, which reaches the web view through view().
    setView(web.get());
    if (Ref<NSURL> pending = std::move(_pendingURL))
        setURL(pending.get());
    updateBackButton();
}

UIWebView* YJIWebViewController::webView() { return cast<UIWebView>(view()); }

NSURL* YJIWebViewController::URL() {
    // There is no request until something has been loaded, so the result can be null.
    NSURLRequest* request = webView()->request();
    return request ? request->URL() : nullptr;
}

void YJIWebViewController::setURL(NSURL* url) {
    webView()->loadRequest(NSURLRequest::requestWithURL(url).get());
    updateBarButtonItemForURL(url);
}

void YJIWebViewController::loadData_ofType(NSData* data, NSString* MIMEType) {
    // With no base URL, relative links in the data have nothing to resolve against.
    webView()->loadData_MIMEType_textEncodingName_baseURL(data, MIMEType, NS("utf-8"), nullptr);
}

void YJIWebViewController::updateBarButtonItemForURL(NSURL*) {
    navigationItem()->setRightBarButtonItem(
        YJIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "close:").get());
}

void YJIWebViewController::updateBackButton() {
    // Before loadView there is no button, and the check also avoids building the view just to ask
    // about its history.
    if (_backButton)
        _backButton->setEnabled(webView()->canGoBack());
}

void YJIWebViewController::goBack(NSObject*) {
    webView()->goBack();
    updateBackButton();
}

void YJIWebViewController::webViewDidFinishLoad(UIWebView*) { updateBackButton(); }

void YJIWebViewController::close(NSObject*) {
    YJIAppController* controller = YJIAppController::controller();
    if (UIViewController* top = controller ? controller->topViewController() : nullptr)
        top->dismissModalViewControllerAnimated(true);
}

void YJIWebViewController::openInSafari(NSObject*) {
    if (NSURL* url = URL())
        UIApplication::sharedApplication()->openURL(url);
}

bool YJIWebViewController::webView_shouldStartLoadWithRequest_navigationType(UIWebView*, NSURLRequest* request,
                                                                               UIWebViewNavigationType navigationType) {
    NSURL* url = request->URL();
    // Loads started by setURL or by going back are not link taps, so they skip the dispatch and
    // load here.
    if (navigationType == UIWebViewNavigationTypeLinkClicked && url && url->scheme()) {
        Ref<NSString> scheme = url->scheme()->lowercaseString();
        if (scheme->isEqualToString(NS("mailto"))) {
            Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
            composer->mailComposeDelegate = this;
            composer->setToRecipients(NSArray::arrayWithObject(resourceSpecifier(url).get()).get());
            presentModalViewController_animated(composer.get(), true);
            return false;
        }
        if (scheme->isEqualToString(NS("x-safari"))) {
            Ref<NSURL> outside = NSURL::URLWithString(resourceSpecifier(url).get());
            if (outside && UIApplication::sharedApplication()->openURL(outside.get()))
                return false;
        } else if (YJIAppController::canHandleURLScheme(url->scheme())) {
            UIApplication* application = UIApplication::sharedApplication();
            UIApplicationDelegate* delegate = application ? application->applicationDelegate() : nullptr;
            // A delegate that answers false leaves the link to the web view.
            if (delegate && delegate->application_handleOpenURL(nullptr, url))
                return false;
        }
    }
    updateBarButtonItemForURL(url);
    return true;
}

void YJIWebViewController::mailComposeController_didFinishWithResult_error(MFMailComposeViewController*,
                                                                           MFMailComposeResult, NSError*) {
    // Runs for a sent, cancelled or failed mail alike, since the result is not looked at.
    dismissModalViewControllerAnimated(true);
}
