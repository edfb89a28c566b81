/*
 * Loads pages, keeps their back-forward list and shows them in a scroll view. Public loads,
 * history steps and tapped links all pass through navigate, which asks the delegate, updates the
 * list and queues beginLoad on the main queue. That step takes the bytes from the given content, a
 * file or a connection; show turns them into a document, and finishLoad ends the load and tells
 * the delegate. Delegate calls may start or stop loads themselves, so _generation and _loading are
 * checked again around them. Layout is cached by width in _laidOutWidth, which is set to -1
 * whenever the page must be measured anew.
 */
#include "platform/UIKit/UIWebView.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/WebPageView.h"
#include "platform/URLLoading/NSURLError.h"

VORN_DEFINE_CLASS(UIWebView, UIView)

using vorn_uikit::WebDocument;

namespace {

bool isLoopbackHost(NSString* host) {
    if (!host)
        return false;
    const std::string name = host->lowercaseString()->UTF8String();
    return name == "localhost" || name.starts_with("127.") || name == "::1" || name == "[::1]";
}

// What the view loads itself; everything else belongs to other applications.
bool loadsItself(NSURL* url) {
    if (!url || !url->scheme())
        return false;
    const std::string scheme = url->scheme()->lowercaseString()->UTF8String();
    // An https URL does not qualify, even with a loopback host.
    return url->isFileURL() || scheme == "about" || (scheme == "http" && isLoopbackHost(url->host()));
}

Ref<NSString> string(const std::string& text) { return NSString::stringWithUTF8String(text); }

Ref<NSError> loadError(NSInteger code, NSURL* url) {
    Ref<NSDictionary> info =
        url ? NSDictionary::dictionaryWithObject_forKey(url->absoluteString(), NSURLErrorFailingURLStringErrorKey) : nullptr;
    return NSError::errorWithDomain_code_userInfo(NSURLErrorDomain, code, info.get());
}

// Reads at most a page's length and one byte more, so that a longer file is known to be cut.
bool readPage(NSString* path, std::string& contents) {
    const int descriptor = ::open(path->UTF8String().c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    contents.clear();
    char buffer[65536];
    ssize_t count;
    // The length is tested before each read, and contents starts empty, so the first read is sure
    // to happen and count is set. Whole buffers are appended, so the result can pass the limit by
    // up to 65536 bytes.
    while (contents.size() <= vorn_uikit::MaximumPageLength && (count = ::read(descriptor, buffer, sizeof buffer)) > 0)
        contents.append(buffer, size_t(count));
    ::close(descriptor);
    // Zero is the end of the file and a positive count means the reading stopped at the limit;
    // both succeed. A failed read gives -1, as for a directory, which opens but cannot be read. An
    // empty file succeeds with empty contents.
    return count >= 0;
}

Ref<NSString> MIMETypeOfPath(NSString* path) {
    Ref<NSString> extension = pathExtension(path);
    Ref<NSString> type = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension.get(), nullptr);
    Ref<NSString> mime = UTTypeCopyPreferredTagWithClass(type.get(), kUTTagClassMIMEType);
    // With an unknown extension, show finds neither HTML nor an image in this type and presents
    // the file as plain text.
    return mime ? mime : Ref<NSString>(NS("application/octet-stream"));
}

}  // namespace

UIWebView::UIWebView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor().get());
    _scrollView = make<UIScrollView>(CGRectMake(0, 0, frame.size.width, frame.size.height));
    _scrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _scrollView->setDelegate(this);
    addSubview(_scrollView.get());
    _page = make<vorn_uikit::WebPageView>();
    // Captures a plain pointer, since the view owns the page and a counted reference would make a
    // cycle. The destructor must therefore clear it.
    _page->linkTapped = [this](const vorn_uikit::WebTextRun& run) { followLink(run); };
    _scrollView->addSubview(_page.get());
    // Replaces the header's initial value. Of these bits, show acts only on the link one.
    _dataDetectorTypes = UIDataDetectorTypePhoneNumber;
}

UIWebView::~UIWebView() {
    // The connection, the page and the scroll view all point back to this view, and the last two
    // may be held elsewhere through the accessors. Each tie is cut here so that none of them calls
    // a destroyed view.
    cancelConnection();
    _page->linkTapped = nullptr;
    _scrollView->setDelegate(nullptr);
}

// Loading.

void UIWebView::loadRequest(NSURLRequest* request) {
    navigate(Page{request, nullptr, nullptr, nullptr}, UIWebViewNavigationTypeOther, HistoryStep::Add, 0);
}

void UIWebView::loadHTMLString_baseURL(NSString* html, NSURL* baseURL) {
    const std::string text = html ? html->UTF8String() : "";
    // The encoding is named because the bytes were just produced as UTF-8, whatever charset the
    // markup itself declares.
    loadData_MIMEType_textEncodingName_baseURL(NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size())).get(),
                                               NS("text/html"), NS("utf-8"), baseURL);
}

void UIWebView::loadData_MIMEType_textEncodingName_baseURL(NSData* data, NSString* MIMEType, NSString* encodingName,
                                                          NSURL* baseURL) {
    Ref<NSURL> url = baseURL ? Ref<NSURL>(baseURL) : NSURL::URLWithString(NS("about:blank"));
    // Null data becomes empty data: navigate and beginLoad tell given content from a URL to load
    // by whether content is null, so a null here would load the base URL instead.
    navigate(Page{NSURLRequest::requestWithURL(url.get()), data ? Ref<NSData>(data) : NSData::data(), MIMEType, encodingName},
             UIWebViewNavigationTypeOther, HistoryStep::Add, 0);
}

NSURLRequest* UIWebView::request() const {
    return _history.empty() ? nullptr : _history[_current].request.get();
}

void UIWebView::goBack() {
    // The list stays as it is and only _current moves, and only once the delegate has agreed. A
    // refused step leaves the view on its present page.
    if (canGoBack())
        navigate(_history[_current - 1], UIWebViewNavigationTypeBackForward, HistoryStep::Keep, _current - 1);
}

void UIWebView::goForward() {
    if (canGoForward())
        navigate(_history[_current + 1], UIWebViewNavigationTypeBackForward, HistoryStep::Keep, _current + 1);
}

void UIWebView::reload() {
    if (!_history.empty())
        navigate(_history[_current], UIWebViewNavigationTypeReload, HistoryStep::Keep, _current);
}

void UIWebView::stopLoading() {
    if (_loading)
        finishLoad(loadError(NSURLErrorCancelled, request() ? request()->URL() : nullptr).get());
}

void UIWebView::navigate(Page page, UIWebViewNavigationType type, HistoryStep step, size_t index) {
    // The delegate may let go of the view during the calls below.
    Ref<UIWebView> hold = this;
    NSURL* url = page.request ? page.request->URL() : nullptr;
    // Asked before anything changes, so a refusal leaves the running load and the history
    // untouched.
    if (delegate && !delegate->webView_shouldStartLoadWithRequest_navigationType(this, page.request.get(), type))
        return;
    if (!page.content && !loadsItself(url)) {
        if (UIApplication* application = UIApplication::sharedApplication(); application && url)
            application->openURL(url);
        return;
    }
    // Ends the old load before the history moves, so that the cancelled error still names the old
    // page's URL.
    if (_loading)
        finishLoad(loadError(NSURLErrorCancelled, request() ? request()->URL() : nullptr).get());
    if (step == HistoryStep::Add) {
        // A new page drops the pages ahead of the current one: with A B C and A current, opening D
        // leaves A D.
        if (!_history.empty())
            _history.resize(_current + 1);
        _history.push_back(std::move(page));
        _current = _history.size() - 1;
    } else {
        _current = index;
    }
    _loading = true;
    // The queued step carries its own number. A later navigate or finishLoad raises the counter,
    // and the stale step then returns without effect.
    const uint64_t generation = ++_generation;
    dispatch_async(dispatch_get_main_queue(), [hold, generation] { hold->beginLoad(generation); });
}

void UIWebView::beginLoad(uint64_t generation) {
    if (generation != _generation || !_loading)
        return;
    Ref<UIWebView> hold = this;
    if (delegate)
        delegate->webViewDidStartLoad(this);
    // Checked a second time because the delegate may have stopped this load or begun another from
    // webViewDidStartLoad.
    if (generation != _generation || !_loading)
        return;
    // A reference into the vector, which a navigate from the delegate may reallocate. Neither page
    // nor url is used after finishLoad has run.
    const Page& page = _history[_current];
    NSURL* url = page.request->URL();
    if (page.content) {
        show(page.content.get(), page.MIMEType.get(), page.encoding.get(), url);
        finishLoad(nullptr);
    } else if (url->isFileURL()) {
        std::string contents;
        // Any failure to open or read, a missing permission included, is reported as a file that
        // does not exist.
        if (!readPage(url->path(), contents)) {
            finishLoad(loadError(NSURLErrorFileDoesNotExist, url).get());
            return;
        }
        Ref<NSData> data = NSData::dataWithBytes_length(contents.data(), NSUIntegerFromSize(contents.size()));
        show(data.get(), MIMETypeOfPath(url->path()).get(), nullptr, url);
        finishLoad(nullptr);
    } else if (url->scheme()->lowercaseString()->isEqual(NS("about"))) {
        // Every about URL without given content shows an empty page.
        show(NSData::data().get(), NS("text/html"), nullptr, url);
        finishLoad(nullptr);
    } else {
        // Clears what an earlier connection left. This branch does not finish the load; the
        // connection's callbacks do.
        _received.clear();
        _response = nullptr;
        _connection = NSURLConnection::connectionWithRequest_delegate(page.request.get(), this);
    }
}

void UIWebView::show(NSData* content, NSString* MIMEType, NSString* encoding, NSURL* url) {
    const std::string_view bytes(reinterpret_cast<const char*>(content->bytes()), content->length());
    // Content without a type is read as HTML.
    const std::string type = MIMEType ? MIMEType->lowercaseString()->UTF8String() : "text/html";
    const std::string base = url ? url->absoluteString()->UTF8String() : "";
    WebDocument document;
    if (type == "text/html" || type == "application/xhtml+xml") {
        const std::string charset = encoding ? encoding->UTF8String() : "";
        // An empty encoding name is passed on as null, the same as none given.
        document = vorn_uikit::parseHTML(bytes, base, charset.empty() ? nullptr : charset.c_str());
    } else if (type.starts_with("image/")) {
        vorn_uikit::WebBlock image;
        image.kind = vorn_uikit::WebBlockKind::Image;
        // The bytes are not used for an image: the document gets a single image block that refers
        // to the page's URL.
        image.source = base;
        document.blocks.push_back(std::move(image));
    } else {
        document = vorn_uikit::plainTextDocument(bytes);
    }
    if (_dataDetectorTypes & UIDataDetectorTypeLink)
        vorn_uikit::detectLinks(document);
    _page->setDocument(std::move(document));
    _scrollView->setContentOffset(CGPointZero);
    _laidOutWidth = -1;
    setNeedsLayout();
}

void UIWebView::finishLoad(NSError* error) {
    // The state is settled before the delegate is told, so the delegate may start a new load from
    // its callback without this method disturbing it afterwards. Raising _generation also disarms
    // a beginLoad that is still queued.
    Ref<UIWebView> hold = this;
    cancelConnection();
    _loading = false;
    ++_generation;
    if (!delegate)
        return;
    if (error)
        delegate->webView_didFailLoadWithError(this, error);
    else
        delegate->webViewDidFinishLoad(this);
}

void UIWebView::cancelConnection() {
    if (_connection) {
        _connection->cancel();
        _connection = nullptr;
    }
}

void UIWebView::connection_didReceiveResponse(NSURLConnection*, NSURLResponse* response) {
    _response = response;
    // Each response starts the body afresh, so bytes that came before it are not shown.
    _received.clear();
}

void UIWebView::connection_didReceiveData(NSURLConnection*, NSData* data) {
    _received.append(reinterpret_cast<const char*>(data->bytes()), data->length());
    // What is past a page's length is not shown: stop taking it.
    if (_received.size() > vorn_uikit::MaximumPageLength)
        connectionDidFinishLoading(nullptr);
}

// Also called with null by connection_didReceiveData once the page is long enough. The connection
// is still running then, and finishLoad cancels it.
void UIWebView::connectionDidFinishLoading(NSURLConnection*) {
    Ref<UIWebView> hold = this;
    Ref<NSData> data = NSData::dataWithBytes_length(_received.data(), NSUIntegerFromSize(_received.size()));
    _received.clear();
    // Without a response both values are null, and show falls back to HTML with no named encoding.
    show(data.get(), _response ? _response->MIMEType() : nullptr, _response ? _response->textEncodingName() : nullptr,
         request()->URL());
    finishLoad(nullptr);
}

void UIWebView::connection_didFailWithError(NSURLConnection*, NSError* error) {
    // Already ended by its failure, so it is dropped without a cancel, and finishLoad finds
    // nothing to cancel.
    _connection = nullptr;
    finishLoad(error);
}

// Links.

void UIWebView::followLink(const vorn_uikit::WebTextRun& run) {
    if (strcasecmp(run.target.c_str(), "_blank") == 0)
        return;
    Ref<NSURL> url = NSURL::URLWithString(string(run.link).get());
    if (!url)
        return;
    navigate(Page{NSURLRequest::requestWithURL(url.get()), nullptr, nullptr, nullptr}, UIWebViewNavigationTypeLinkClicked,
             HistoryStep::Add, 0);
}

Ref<NSString> UIWebView::stringByEvaluatingJavaScriptFromString(NSString* script) {
    std::string text = script ? script->UTF8String() : "";
    // For a script of nothing but blanks the search gives npos; min turns that into the full
    // length and the text becomes empty. In the next line npos + 1 wraps to 0, which is harmless
    // on an empty text.
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t\r\n")));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    if (text == "document.title" || text == "document.title;")
        return string(_page->document().title);
    // Recognised by its exact text, apart from surrounding blanks; nothing is evaluated.
    if (text == UIWebViewRemoveNewWindowTargetsScript->UTF8String()) {
        // The page hands out its document as const, so a copy is edited and set again, and the
        // layout is then renewed.
        WebDocument document = _page->document();
        vorn_uikit::removeNewWindowTargets(document);
        _page->setDocument(std::move(document));
        _laidOutWidth = -1;
        setNeedsLayout();
    }
    return NS("");
}

const WebDocument& UIWebView::pageDocument() const {
    return _page->document();
}

// Layout.

void UIWebView::setScalesPageToFit(bool scales) {
    _scalesPageToFit = scales;
    _laidOutWidth = -1;
    setNeedsLayout();
}

void UIWebView::setDataDetectorTypes(UIDataDetectorTypes types) {
    // Takes effect with the next page shown; the present one is not searched again.
    _dataDetectorTypes = types;
}

void UIWebView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect visible = _scrollView->bounds();
    // Measuring the whole page is needed only for a new width. The cached width is compared
    // exactly, and -1, which no visible area has, forces the work.
    if (visible.size.width != _laidOutWidth) {
        _laidOutWidth = visible.size.width;
        _scrollView->setContentSize(CGSizeMake(visible.size.width, _page->layoutPage(visible.size.width, _scalesPageToFit)));
    }
    relayPage();
}

void UIWebView::relayPage() {
    // Passes on the visible part, since the scroll view's bounds origin is its content offset. It
    // runs after layout and on each scroll, without measuring the page again.
    _page->showPageRect(_scrollView->bounds());
}

void UIWebView::scrollViewDidScroll(UIScrollView*) {
    relayPage();
}
