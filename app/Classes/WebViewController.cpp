/*
 * Shows a URL, an HTML string or raw data in a web view with navigation and action items, arranged
 * differently on tablets and phones. The loading methods first call view(), since loadView creates
 * the web view. Its delegate calls come back through a wrapper and set the title and refresh the
 * items. While a load from setURL runs, the stored request supplies the URL; afterwards the web
 * view's own request does. The action item leads either to an open-in menu for files or to a sheet
 * of link actions.
 */
#include "app/Classes/WebViewController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/SnippetExpansionController.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(WebViewController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool webViewControllerActionsRegistered = [] {
    // The bar items name their actions by these strings, colon included, so a changed selector
    // must change here and in makeToolbars, viewDidLoad and _validateToolbarItems together.
    Class* cls = WebViewController::classObject();
    return registerMethod<&WebViewController::goBack>(cls, "goBack:") &&
           registerMethod<&WebViewController::goForward>(cls, "goForward:") &&
           registerMethod<&WebViewController::stopLoading>(cls, "stopLoading:") &&
           registerMethod<&WebViewController::reload>(cls, "reload:") &&
           registerMethod<&WebViewController::showActionSheet>(cls, "showActionSheet:") &&
           registerMethod<&WebViewController::done>(cls, "done:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

inline constexpr CGFloat BarHeight = 44;
inline constexpr CGFloat LandscapePhoneBarHeight = 32;
inline constexpr CGFloat LeftToolbarWidth = 146;
inline constexpr CGFloat PhoneToolbarWidth = 320;
inline constexpr CGFloat ToolbarGap = 10;

// The tag is how _toolbarItemWithTag finds an item again, so callers need not know its position
// among the spacers.
Ref<UIBarButtonItem> taggedItem(Ref<UIBarButtonItem> item, NSInteger tag) {
    item->setTag(tag);
    return item;
}

Ref<UIBarButtonItem> fixedSpace(CGFloat width) {
    Ref<UIBarButtonItem> space =
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFixedSpace, nullptr, {});
    space->setWidth(width);
    return space;
}

Ref<UIBarButtonItem> flexibleSpace() {
    return UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, {});
}

// Used for the tablet's two toolbars, which sit inside the navigation bar as custom views; the
// clear background lets that bar show through.
Ref<UIToolbar> transparentToolbar(CGRect frame) {
    Ref<UIToolbar> toolbar = make<UIToolbar>(frame);
    toolbar->setOpaque(false);
    toolbar->setBackgroundColor(UIColor::clearColor().get());
    return toolbar;
}

// Compares exactly, so the scheme must be non-null and already in lower case, as the link handler
// passes it.
bool isApplicationScheme(NSString* scheme) {
    return scheme->isEqual(NS("vornix")) || scheme->isEqual(NS("x-vornix-settings")) || scheme->isEqual(NS("x-vornix-debug"));
}

}  // namespace

WebViewController::WebViewController(NSUInteger options) : _options(options) {
    setModalPresentationStyle(UIModalPresentationFullScreen);
    setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
}

// Cuts the callbacks before the fields go: the web view's delegate is cleared ahead of
// stopLoading, so stopping cannot report back to a controller being destroyed. The web view is
// null if the view was never loaded.
WebViewController::~WebViewController() {
    if (_webView) {
        _webView->delegate = nullptr;
        _webView->stopLoading();
    }
    _hidePopovers();
    _cleanupDocumenInteractionController();
}

bool WebViewController::isTablet() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

UIWebView* WebViewController::webView() {
    // Called for its side effect: the first use builds the view, which fills _webView.
    view();
    return _webView.get();
}

// The view and its bars.

void WebViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen()->applicationFrame();
    Ref<UIView> root = make<UIView>(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(UIColor::whiteColor().get());
    _navigationBar = make<UINavigationBar>(CGRectMake(0, 0, bounds.size.width, BarHeight));
    _navigationBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // The bar shows this controller's own navigation item, so a title or button set on that item
    // later appears without a navigation controller.
    _navigationBar->setItems(NSArray::arrayWithObject(navigationItem()));
    root->addSubview(_navigationBar);
    _webView = make<UIWebView>(CGRectMake(0, BarHeight, bounds.size.width, bounds.size.height - BarHeight));
    _webView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _webView->setScalesPageToFit(true);
    _webView->setDataDetectorTypes(_options & WebViewControllerDetectsPhoneNumbersAndLinksOnly
                                       ? UIDataDetectorTypes(UIDataDetectorTypePhoneNumber | UIDataDetectorTypeLink)
                                       : UIDataDetectorTypeAll);
    // The web view reports to the wrapper made around this controller, not to the controller
    // directly. If the wrapper were no UIWebViewDelegate, the cast would give null and the web
    // view would have no delegate.
    _snippetExpansionDelegate = SnippetExpansionController::wrapperDelegateWithDelegate(this);
    _webView->delegate = dynamic_cast<UIWebViewDelegate*>(_snippetExpansionDelegate);
    root->addSubview(_webView);
    // Must exist before the toolbars are made, because makeToolbars wraps it in a bar item.
    _activityIndicator = make<UIActivityIndicatorView>(isTablet() ? UIActivityIndicatorViewStyleGray
                                                                   : UIActivityIndicatorViewStyleWhite);
    _activityIndicator->setHidesWhenStopped(true);
    // The view has to be set before toolbar() runs: makeToolbars reads view()->bounds(), which
    // would start loadView again if there were no view yet.
    setView(root);
    if (!isTablet()) {
        root->addSubview(toolbar());
        _layoutView();
    }
}

void WebViewController::viewDidLoad() {
    if (isTablet()) {
        navigationItem()->setLeftBarButtonItem(UIBarButtonItem::itemWithCustomView(leftToolbar()));
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::itemWithCustomView(rightToolbar()));
    } else {
        navigationItem()->setRightBarButtonItem(taggedItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "done:"),
            WebViewControllerDoneTag));
    }
}

// Makes both tablet toolbars in one go, or the single phone toolbar. The getters call it only
// while their toolbar is missing, since another run would replace toolbars already in use.
void WebViewController::makeToolbars() {
    Ref<UIBarButtonItem> back = taggedItem(
        UIBarButtonItem::itemWithImage_style_target_action(UIImage::imageNamed(NS("GoBackToolbarButton.png")),
                                                           UIBarButtonItemStylePlain, this, "goBack:"),
        WebViewControllerGoBackTag);
    Ref<UIBarButtonItem> forward = taggedItem(
        UIBarButtonItem::itemWithImage_style_target_action(UIImage::imageNamed(NS("GoForwardToolbarButton.png")),
                                                           UIBarButtonItemStylePlain, this, "goForward:"),
        WebViewControllerGoForwardTag);
    Ref<UIBarButtonItem> reloadItem = taggedItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemRefresh, this, "reload:"),
        WebViewControllerReloadOrStopTag);
    Ref<UIBarButtonItem> activity =
        taggedItem(UIBarButtonItem::itemWithCustomView(_activityIndicator), WebViewControllerActivityTag);
    Ref<UIBarButtonItem> action = taggedItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemAction, this, "showActionSheet:"),
        WebViewControllerActionTag);
    if (isTablet()) {
        _leftToolbar = transparentToolbar(CGRectMake(0, 0, LeftToolbarWidth, BarHeight));
        _leftToolbar->setItems(NSArray::arrayWithObjects({back, forward, reloadItem, fixedSpace(ToolbarGap), activity}));
        Ref<NSString> done = AppLocalizedString(NS("Done"));
        Ref<UIFont> font = UIFont::systemFontOfSize(12);
        const CGFloat base = TQVersionNumber::isOperatingSystemiOS60OrLater() ? 108 : 104;
        // The base goes with the English title, and the difference between the two measured titles
        // is added for the language in use. If the translation measures 40 points and the English
        // word 30, the width with a base of 104 is 104 + 40 - 30 = 114; in English it stays 104.
        const CGFloat width = base + sizeWithFont(done, font).width - sizeWithFont(NS("Done"), font).width;
        _rightToolbar = transparentToolbar(CGRectMake(0, 0, width, BarHeight));
        _rightToolbar->setItems(NSArray::arrayWithObjects(
            {action, fixedSpace(ToolbarGap),
             taggedItem(UIBarButtonItem::itemWithTitle_style_target_action(done, UIBarButtonItemStyleBordered, this, "done:"),
                        WebViewControllerDoneTag)}));
    } else {
        const CGRect bounds = view()->bounds();
        _toolbar = make<UIToolbar>(CGRectMake(0, bounds.size.height - BarHeight, PhoneToolbarWidth, BarHeight));
        _toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        _toolbar->setItems(NSArray::arrayWithObjects({fixedSpace(ToolbarGap), back, flexibleSpace(), forward, flexibleSpace(),
                                                      reloadItem, flexibleSpace(), activity, flexibleSpace(), action,
                                                      fixedSpace(ToolbarGap)}));
    }
}

UIToolbar* WebViewController::leftToolbar() {
    if (!_leftToolbar && isTablet())
        makeToolbars();
    return _leftToolbar.get();
}

UIToolbar* WebViewController::rightToolbar() {
    if (!_rightToolbar && isTablet())
        makeToolbars();
    return _rightToolbar.get();
}

UIToolbar* WebViewController::toolbar() {
    if (!_toolbar && !isTablet())
        makeToolbars();
    return _toolbar.get();
}

UIToolbar* WebViewController::mainToolbar() { return isTablet() ? leftToolbar() : toolbar(); }

// Places the phone's bars and gives the web view what is left. In a portrait view of 320 by 460
// the bars are 44 high, the toolbar starts at 416 and the web view is 416 - 44 = 372 high, or 460
// - 44 = 416 with the toolbar hidden. In a landscape view of 480 by 300 the bars shrink to 32 and
// the web view gets 268 - 32 = 236.
void WebViewController::_layoutView() {
    if (isTablet() || !isViewLoaded())
        return;
    const CGRect bounds = view()->bounds();
    const CGFloat barHeight = UIInterfaceOrientationIsLandscape(interfaceOrientation()) ? LandscapePhoneBarHeight : BarHeight;
    _navigationBar->setFrame(CGRectMake(0, 0, bounds.size.width, barHeight));
    toolbar()->setFrame(CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
    toolbar()->setHidden(_toolbarHidden);
    const CGFloat bottom = _toolbarHidden ? bounds.size.height : bounds.size.height - barHeight;
    _webView->setFrame(CGRectMake(0, barHeight, bounds.size.width, bottom - barHeight));
}

void WebViewController::setToolbarHidden(bool hidden) {
    if (isTablet() || hidden == _toolbarHidden)
        return;
    // Kept even when the view is not loaded yet: _layoutView then returns at once, and loadView
    // applies the flag when it lays out the phone's bars.
    _toolbarHidden = hidden;
    _layoutView();
}

void WebViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    _validateToolbarItems();
}

void WebViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    _hidePopovers();
    _cleanupDocumenInteractionController();
}

bool WebViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

void WebViewController::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {
    // Called inside the rotation animation, with the new orientation already in place, so the
    // changed bar heights animate along with the turn.
    _layoutView();
}

// Loading.

NSURL* WebViewController::URL() {
    // During a load from setURL the web view's own request may still be that of the previous page,
    // so the stored one answers. The result is null when neither exists.
    if (_loadRequest && _webView && _webView->isLoading())
        return _loadRequest->URL();
    NSURLRequest* shown = _webView ? _webView->request() : nullptr;
    return shown ? shown->URL() : nullptr;
}

void WebViewController::setURL(NSURL* url) {
    view();
    Ref<NSURLRequest> request = NSURLRequest::requestWithURL(url);
    // Stored before the load begins, so that URL() and webViewDidStartLoad see the new URL when
    // the web view calls back.
    _loadRequest = request;
    _webView->loadRequest(request);
    _validateToolbarItems();
    _setUpDocumentInteractionControllerForURL(url);
}

void WebViewController::loadHTMLString_baseURL(NSString* html, NSURL* baseURL) {
    view();
    _webView->loadHTMLString_baseURL(html, baseURL);
    // This content did not come from setURL, so a request left over from there must not go on
    // supplying the URL.
    _loadRequest = nullptr;
    _validateToolbarItems();
    _cleanupDocumenInteractionController();
}

void WebViewController::loadData_ofType(NSData* data, NSString* MIMEType) {
    view();
    _webView->loadData_MIMEType_textEncodingName_baseURL(data, MIMEType, NS("utf-8"), nullptr);
    _loadRequest = nullptr;
    _validateToolbarItems();
    _cleanupDocumenInteractionController();
}

void WebViewController::loadData_MIMEType_textEncodingName_baseURL(NSData* data, NSString* MIMEType, NSString* encodingName,
                                                                  NSURL* baseURL) {
    view();
    _webView->loadData_MIMEType_textEncodingName_baseURL(data, MIMEType, encodingName, baseURL);
    _cleanupDocumenInteractionController();
}

void WebViewController::setDocumentTitle(NSString* title) {
    // The copy keeps the title fixed if the caller passed a mutable string and changes it later.
    _documentTitle = title ? cast<NSString>(title->copy()) : nullptr;
    // Applied at once only to a page already shown; otherwise the load handlers pick it up.
    // Clearing the title leaves the shown one in place until the next load.
    if (title && _webView && !_webView->isLoading() && _webView->request())
        setTitle(title);
}

void WebViewController::goBack(NSObject*) {
    // The sheet acts on URL() at the moment a button is tapped, so it is closed before navigation
    // changes that URL. Forward, stop and reload do the same.
    _hidePopovers();
    _webView->goBack();
}

void WebViewController::goForward(NSObject*) {
    _hidePopovers();
    _webView->goForward();
}

void WebViewController::stopLoading(NSObject*) {
    _hidePopovers();
    _webView->stopLoading();
}

void WebViewController::reload(NSObject*) {
    _hidePopovers();
    _webView->reload();
}

void WebViewController::done(NSObject*) { dismissModalViewControllerAnimated(true); }

// The web view's delegate.

bool WebViewController::webView_shouldStartLoadWithRequest_navigationType(UIWebView*, NSURLRequest* request,
                                                                          UIWebViewNavigationType type) {
    // Only tapped links are examined; loads started by this class, form submissions, history moves
    // and reloads go straight on.
    if (type != UIWebViewNavigationTypeLinkClicked)
        return true;
    NSURL* url = request->URL();
    Ref<NSString> scheme = url && url->scheme() ? url->scheme()->lowercaseString() : nullptr;
    if (!scheme)
        return true;
    // Handed over here, the link is not loaded: the web view would hand it over a second time.
    if (scheme->isEqual(NS("mailto"))) {
        UIApplication::sharedApplication()->openURL(url);
        return false;
    }
    if (isApplicationScheme(scheme)) {
        if (AppController* controller = AppController_Common::appController())
            controller->openURL(url);
        return false;
    }
    return true;
}

void WebViewController::webViewDidStartLoad(UIWebView*) {
    if (_documentTitle && _documentTitle->length() > 0) {
        setTitle(_documentTitle);
    } else {
        // Loads that did not start in setURL, such as a tapped link, have no stored request, so
        // the web view's own one names the host.
        NSURL* url = _loadRequest ? _loadRequest->URL() : (_webView->request() ? _webView->request()->URL() : nullptr);
        NSString* host = url ? url->host() : nullptr;
        if (host && host->length() > 0)
            setTitle(NSString::stringWithFormat(AppLocalizedString(NS("Loading from %@\u2026")).get(), host));
        else
            setTitle(AppLocalizedString(NS("Loading\u2026")));
    }
    _validateToolbarItems();
}

void WebViewController::finishLoad() {
    // Tries the given title, then the page's own, then the host, then a fixed word; each step runs
    // only if the one before left null or an empty string. A failed load passes through here too,
    // so it also ends with a title and refreshed items.
    Ref<NSString> title = _documentTitle;
    if (!title || title->length() == 0)
        title = _webView->stringByEvaluatingJavaScriptFromString(NS("document.title"));
    if (!title || title->length() == 0) {
        NSURL* url = _webView->request() ? _webView->request()->URL() : nullptr;
        title = url ? url->host() : nullptr;
    }
    if (!title || title->length() == 0)
        title = AppLocalizedString(NS("Untitled"));
    setTitle(title);
    // Repeated after each load because a script changes only the page it is run in.
    _removeTargetAttributesOnLinks();
    // Cleared before validating, so URL() answers with the page the web view ended on, which a
    // redirect may have made different from the one asked for.
    _loadRequest = nullptr;
    _validateToolbarItems();
}

void WebViewController::webViewDidFinishLoad(UIWebView*) { finishLoad(); }

// A failed load shows no message: the page says what there is to say.
void WebViewController::webView_didFailLoadWithError(UIWebView*, NSError*) { finishLoad(); }

void WebViewController::_removeTargetAttributesOnLinks() {
    (void)_webView->stringByEvaluatingJavaScriptFromString(UIWebViewRemoveNewWindowTargetsScript);
}

// The toolbar.

UIBarButtonItem* WebViewController::_toolbarItemWithTag_index(NSInteger tag, NSUInteger* outIndex) {
    // On tablets the order of the tags picks the bar: those up to the activity tag are looked for
    // on the left, greater ones, meant for the action and Done items, on the right. A new tag must
    // keep to that order. On phones Done sits on the navigation item, so a search for it here
    // finds nothing.
    UIToolbar* bar = isTablet() ? (tag > WebViewControllerActivityTag ? rightToolbar() : leftToolbar()) : toolbar();
    Ref<NSArray> items = bar ? bar->items() : nullptr;
    for (NSUInteger index = 0, count = items ? items->count() : 0; index < count; ++index) {
        auto* item = cast<UIBarButtonItem>(items->objectAtIndex(index));
        if (item && item->tag() == tag) {
            if (outIndex)
                *outIndex = index;
            return item;
        }
    }
    if (outIndex)
        *outIndex = NSNotFound;
    return nullptr;
}

UIBarButtonItem* WebViewController::_toolbarItemWithTag(NSInteger tag) { return _toolbarItemWithTag_index(tag, nullptr); }

// Brings the items in line with the web view's state; it runs when a load starts or ends and when
// the view is about to appear. Before the view is loaded there is no web view to ask.
void WebViewController::_validateToolbarItems() {
    if (!isViewLoaded())
        return;
    if (UIBarButtonItem* back = _toolbarItemWithTag(WebViewControllerGoBackTag))
        back->setEnabled(_webView->canGoBack());
    if (UIBarButtonItem* forward = _toolbarItemWithTag(WebViewControllerGoForwardTag))
        forward->setEnabled(_webView->canGoForward());
    NSUInteger index = NSNotFound;
    UIBarButtonItem* current = _toolbarItemWithTag_index(WebViewControllerReloadOrStopTag, &index);
    const bool loading = _webView->isLoading();
    const UIBarButtonSystemItem wanted = loading ? UIBarButtonSystemItemStop : UIBarButtonSystemItemRefresh;
    // A system item keeps the symbol it was created with, so changing between stop and reload
    // takes a new item. It gets the same index and tag, which lets the next call find it, and the
    // swap is skipped when the right kind is already there.
    if (current && current->systemItem() != wanted) {
        Ref<UIBarButtonItem> replacement = taggedItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(wanted, this, loading ? "stopLoading:" : "reload:"),
            WebViewControllerReloadOrStopTag);
        Ref<NSMutableArray> items = NSMutableArray::arrayWithArray(mainToolbar()->items());
        items->replaceObjectAtIndex_withObject(index, replacement);
        mainToolbar()->setItems(items);
        // The enabled state set below must go to the item now on the bar, not to the one just
        // taken off.
        current = replacement.get();
    }
    if (current && !loading) {
        NSURL* url = URL();
        current->setEnabled(url && !url->isFileURL());
    }
    if (loading)
        _activityIndicator->startAnimating();
    else
        _activityIndicator->stopAnimating();
    if (UIBarButtonItem* action = _toolbarItemWithTag(WebViewControllerActionTag))
        action->setEnabled(_shouldEnabledToolbarActionButton());
}

bool WebViewController::_shouldEnabledToolbarActionButton() {
    NSURL* url = URL();
    if (!url)
        return false;
    if (!url->isFileURL())
        return true;
    // Whether the file can be opened elsewhere is learned by presenting the menu without animation
    // and dismissing it at once. The answer is kept until setURL prepares another file, so
    // repeated validation does not present the menu each time. URLs that are not files have
    // returned above.
    if (_needsToComputeCanOpenWithInteractionController) {
        _needsToComputeCanOpenWithInteractionController = false;
        _canOpenWithInteractionController = false;
        if (!_isHTMLFileURL(url) && _documentInteractionController) {
            UIWindow* window = UIApplication::sharedApplication()->keyWindow();
            _canOpenWithInteractionController = window && _documentInteractionController->presentOpenInMenuFromRect_inView_animated(
                                                              CGRectMake(0, 0, 16, 16), window, false);
            _documentInteractionController->dismissMenuAnimated(false);
        }
    }
    return _canOpenWithInteractionController;
}

bool WebViewController::_isHTMLFileURL(NSURL* url) {
    if (!url || !url->isFileURL())
        return false;
    // Goes by the file name alone, without opening the file: a path ending in .html maps to the
    // HTML type and conforms, one ending in .pdf does not.
    Ref<NSString> type =
        UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, pathExtension(url->path()), nullptr);
    return type && UTTypeConformsTo(type, kUTTypeHTML);
}

void WebViewController::_setUpDocumentInteractionControllerForURL(NSURL* url) {
    // Drops the answer for the previous URL first, so showActionSheet cannot act on it. Only files
    // other than HTML get an interaction controller; for the rest the action item shows the link
    // sheet.
    _canOpenWithInteractionController = false;
    if (url && url->isFileURL() && !_isHTMLFileURL(url)) {
        _cleanupDocumenInteractionController();
        _documentInteractionController = UIDocumentInteractionController::interactionControllerWithURL(url);
        _documentInteractionController->delegate = this;
        _needsToComputeCanOpenWithInteractionController = true;
    } else {
        _cleanupDocumenInteractionController();
    }
}

void WebViewController::_cleanupDocumenInteractionController() {
    if (!_documentInteractionController)
        return;
    // The field is emptied before the dismissal, while the local reference keeps the controller
    // alive through it. With the delegate cleared no dismissal callback arrives here, so the
    // showing flag is reset by hand.
    Ref<UIDocumentInteractionController> controller = std::move(_documentInteractionController);
    _documentInteractionController = nullptr;
    controller->delegate = nullptr;
    controller->dismissMenuAnimated(false);
    _isShowingDocumentInteractionController = false;
}

// The action item.

void WebViewController::showActionSheet(NSObject* sender) {
    // Another tap on the action item closes what the last one opened, be it the sheet or the
    // open-in menu.
    if (_currentActionSheet) {
        _hidePopovers();
        return;
    }
    if (_isShowingDocumentInteractionController && _documentInteractionController) {
        _documentInteractionController->dismissMenuAnimated(true);
        return;
    }
    auto* item = cast<UIBarButtonItem>(sender);
    if (_canOpenWithInteractionController && _documentInteractionController) {
        // The menu points at the toolbar that holds the action item, which on tablets is the right
        // one, not the main one.
        UIView* anchor = mainToolbar() ? static_cast<UIView*>(isTablet() ? rightToolbar() : toolbar()) : view();
        _documentInteractionController->presentOpenInMenuFromRect_inView_animated(anchor->bounds(), anchor, true);
        return;
    }
    // The order of the titles is a contract with actionSheet_clickedButtonAtIndex, which knows the
    // buttons by position: 0 opens, 1 copies, 2 mails. Mail comes last, so leaving it out does not
    // shift the others.
    Ref<NSMutableArray> titles = NSMutableArray::array();
    titles->addObject(AppLocalizedString(NS("Open in Safari")));
    titles->addObject(AppLocalizedString(NS("Copy URL")));
    if (MFMailComposeViewController::canSendMail())
        titles->addObject(AppLocalizedString(NS("Mail Link")));
    _currentActionSheet = make<UIActionSheet>(nullptr, this, AppLocalizedString(NS("Cancel")), nullptr, titles);
    if (item)
        _currentActionSheet->showFromBarButtonItem_animated(item, true);
    else
        _currentActionSheet->showInView(view());
}

void WebViewController::_hidePopovers() {
    if (!_currentActionSheet)
        return;
    // The field is emptied first, so a nested call finds no sheet and returns; without a delegate
    // the dismissal cannot come back here as a button choice.
    Ref<UIActionSheet> sheet = std::move(_currentActionSheet);
    _currentActionSheet = nullptr;
    sheet->setDelegate(nullptr);
    sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
}

void WebViewController::actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) {
    // Counts from the first of the listed titles: if that button has index 1, a tap on index 2
    // gives choice 1 and copies the URL. Cancel or a null URL only clears the field.
    const NSInteger choice = index - sheet->firstOtherButtonIndex();
    NSURL* url = URL();
    if (index != sheet->cancelButtonIndex() && url) {
        if (choice == 0) {
            UIApplication::sharedApplication()->openURL(url);
        } else if (choice == 1) {
            Ref<NSData> text = NSData::dataWithBytes_length(url->absoluteString()->UTF8String().data(),
                                                            NSUIntegerFromSize(url->absoluteString()->UTF8String().size()));
            // One pasteboard item carries both forms, so an application that pastes links and one
            // that pastes text can each take its own.
            UIPasteboard::generalPasteboard()->setItems(NSArray::arrayWithObject(
                NSDictionary::dictionaryWithPairs({{UIPasteboardTypeURL, url}, {UIPasteboardTypePlainText, text}})));
        } else if (choice == 2) {
            Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
            composer->mailComposeDelegate = this;
            composer->setSubject(url->absoluteString());
            composer->setMessageBody_isHTML(url->absoluteString(), false);
            presentModalViewController_animated(composer, true);
        }
    }
    // Left set, the field would make the next tap on the action item close this finished sheet
    // instead of opening a new one.
    _currentActionSheet = nullptr;
}

void WebViewController::mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer,
                                                                       MFMailComposeResult, NSError*) {
    // The result and the error are ignored: whether the mail was sent, saved, cancelled or failed,
    // the composer just closes.
    composer->dismissModalViewControllerAnimated(true);
}

void WebViewController::documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController*) {
    // showActionSheet reads this flag to tell whether a tap should dismiss the menu.
    _isShowingDocumentInteractionController = true;
}

void WebViewController::documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController*) {
    _isShowingDocumentInteractionController = false;
}
