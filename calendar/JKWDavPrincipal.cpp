/*
 * Logs in to a CalDAV server for one user, lists that user's calendars, and afterwards looks up
 * other principals, asks for free-busy time and creates calendars. Login is a chain of requests in
 * which each completion starts the next: find the principal's URL if it is not known, read its
 * properties, then list the collections in the calendar home. The URLs learnt on the way are kept
 * in the object and later requests depend on them, so the home and outbox are there only after the
 * properties have been read. Results and errors go to the delegate, and a login that succeeds is
 * reported as a null error.
 */
#include "calendar/JKWDavPrincipal.h"

#include <random>

#include "calendar/JKWCalObject.h"
#include "calendar/JKWDavConnection.h"
#include "calendar/JKWDavMultistatus.h"
#include "calendar/JKWFreeBusy.h"
#include "calendar/JKWPrincipalInfo.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSLog.h"
#include "platform/URLLoading/NSURL+Resolving.h"

// The keys published here must match the strings given to willChangeValueForKey and
// didChangeValueForKey further down, or observers miss the change.
VORN_DEFINE_CLASS(JKWDavPrincipal, JKWDavRequestor)
VORN_PROPERTIES(JKWDavPrincipal, VORN_READONLY_PROPERTY(principalLookupFailure,
                                                        &JKWDavPrincipal::principalLookupFailure),
                VORN_READONLY_PROPERTY(calendars, &JKWDavPrincipal::calendars),
                VORN_READONLY_PROPERTY(displayName, &JKWDavPrincipal::displayName))

namespace {

NSString* const wellKnownPath = NS("/.well-known/caldav");
NSString* const proxyWriteSuffix = NS("/calendar-proxy-write/");

// Serves two ends: comparing paths without regard to a final slash, and making a URL a folder, so
// that relative paths resolve beneath it and not beside it.
Ref<NSString> withFinalSlash(NSString* text) {
    return text->hasSuffix(NS("/")) ? Ref<NSString>(text) : text->stringByAppendingString(NS("/"));
}

// Compares the name alone, not the namespace. Child nodes that are not elements give false.
bool isDavElementNamed(NSObject* node, NSString* name) {
    auto* element = cast<TQXMLElement>(node);
    return element && element->name()->isEqualToString(name);
}

// The trimmed texts of the element's "href" children.
std::vector<Ref<NSString>> hrefsOf(TQXMLElement* element) {
    std::vector<Ref<NSString>> hrefs;
    // A null element gives an empty list, so callers can pass the result of a failed lookup
    // straight in. An href without text still adds an empty string.
    for (NSUInteger index = 0; element && index < element->childrenCount(); ++index) {
        if (isDavElementNamed(element->childAtIndex(index), NS("href")))
            hrefs.push_back(JKWDavTrimmedText(element->childAtIndex(index)));
    }
    return hrefs;
}

}  // namespace

// Sends nothing; the requests begin with login(). The account keeps the server URL for good, while
// the two URLs below are only starting values.
Ref<JKWDavPrincipal> JKWDavPrincipal::initWithDelegate_username_andPassword_forServer_isCurrent(
    JKWDavPrincipalDelegate* delegate, NSString* user, NSString* password, NSURL* server, bool isCurrent) {
    auto principal = make<JKWDavPrincipal>();
    principal->_delegate = delegate;
    principal->_account = JKWDavAccount::accountWithUser_password_server(user, password, server);
    // Stands until principalURLDone finds the real principal; when login() skips that search, this
    // is the principal's URL itself.
    principal->_principalURL = server;
    // Searches for other principals go here unless the server names a principal-collection-set.
    principal->_principalCollectionURL = server;
    principal->_isCurrentPrincipal = isCurrent;
    return principal;
}

Ref<JKWDavPrincipal> JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(JKWDavPrincipalDelegate* delegate,
                                                                                     NSString* user,
                                                                                     NSString* password,
                                                                                     NSURL* server) {
    return initWithDelegate_username_andPassword_forServer_isCurrent(delegate, user, password, server, true);
}

// Every failure in this class ends here, those of requests made after login included.
// calendarsDone also calls it with null, which tells the delegate that login is complete.
void JKWDavPrincipal::reportError(NSError* error) {
    if (_delegate)
        _delegate->calDavPrincipal_loggedInWithError(this, error);
}

// A depth of "0" asks about the resource itself, "1" about its direct children as well. The
// completion runs later with the finished request, which hands the context back.
void JKWDavPrincipal::queuePropfind(NSURL* url, NSString* depth, TQXMLDocument* body, NSObject* context,
                                    JKWDavCompletion completion) {
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL(url);
    request->setHTTPMethod(NS("PROPFIND"));
    request->setValue_forHTTPHeaderField(JKWDavXMLContentType, NS("Content-Type"));
    request->setValue_forHTTPHeaderField(NS("text/xml"), NS("Accept"));
    request->setValue_forHTTPHeaderField(depth, NS("Depth"));
    request->setHTTPBody(JKWDavMultistatus::dataOfBody(body));
    _createConnectionWithRequest_context_completionSelector_internal(request, context, completion, true);
}

void JKWDavPrincipal::login() {
    NSString* path = _principalURL->path() ? _principalURL->path() : NS("");
    // A path of "" or "/" names only the server, and the well-known path is only an entry point,
    // so in both cases the principal has still to be found. Another path, such as
    // "/principals/users/ann/", is taken as the principal's own, and so is any URL when the
    // principal is not the current user.
    bool wellKnown = path->isEqualToString(wellKnownPath) || path->isEqualToString(withFinalSlash(wellKnownPath));
    if (_isCurrentPrincipal && (path->length() < 2 || wellKnown))
        findPrincipalURLForCurrentUserWithContext(nullptr);
    else
        requestProperties();
}

namespace {

// The paths where the current user's principal is looked for, in order. A server URL at the
// well-known CalDAV path is asked first, as it stands.
std::vector<Ref<NSString>> principalSearchPaths(NSString* user, bool wellKnown) {
    // For the user "ann" this gives "/principals/users/ann", "/principals/" and "/", with the
    // well-known path in front when the flag is set. principalURLDone finds its place in the
    // search by comparing paths, so the list has to come out the same each time it is built.
    std::vector<Ref<NSString>> paths;
    if (wellKnown)
        paths.push_back(wellKnownPath);
    // Encoded, so that a name cannot change which path is asked.
    paths.push_back(NSString::stringWithFormat(
        NS("/principals/users/%@"),
        NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(user, false, false, false)));
    paths.push_back(NS("/principals/"));
    paths.push_back(NS("/"));
    return paths;
}

}  // namespace

// Asks only the first path; principalURLDone moves on to the others when the server refuses one.
void JKWDavPrincipal::findPrincipalURLForCurrentUserWithContext(NSObject* context) {
    NSString* path = _principalURL->path() ? _principalURL->path() : NS("");
    bool wellKnown = path->isEqualToString(wellKnownPath) || path->isEqualToString(withFinalSlash(wellKnownPath));
    findPrincipalAtPath(principalSearchPaths(user(), wellKnown).front(), context);
}

void JKWDavPrincipal::findPrincipalAtPath(NSString* path, NSObject* context) {
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("propfind"), JKWDavNamespace);
    body->pushElement(NS("prop"));
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("current-user-principal"), nullptr);
    body->popElement();
    // The search paths start with a slash, so they replace the path of the server URL and keep its
    // scheme, host and port.
    Ref<NSURL> url = NSURL_Resolving::URLWithString_relativeToURL(path, _account->server());
    queuePropfind(url, NS("0"), body, context, completion(&JKWDavPrincipal::principalURLDone));
}

// Either continues the search at the next path, ends login with an error, or stores the
// principal's URL and goes on to its properties.
void JKWDavPrincipal::principalURLDone(JKWDavRequest* request) {
    if (NSError* error = request->error()) {
        // Stays 0 when no response arrived, which keeps the loop below from running: a connection
        // that failed would fail for the other paths too.
        NSInteger status = request->response() ? request->response()->statusCode() : 0;
        NSString* failedPath = request->originalRequest()->URL()->path();
        NSString* serverPath = _account->server()->path() ? _account->server()->path() : NS("");
        bool wellKnown = serverPath->isEqualToString(wellKnownPath) ||
                         serverPath->isEqualToString(withFinalSlash(wellKnownPath));
        // The request that failed is the only record of how far the search has come, so the list
        // is built again and the path looked up in it.
        std::vector<Ref<NSString>> paths = principalSearchPaths(user(), wellKnown);
        // Only a 4xx status means that the principal may be elsewhere; a 500 is reported at once.
        // The bound leaves out the last path, which has no successor, so a 404 for "/" falls
        // through to the error report. For "ann", a 404 at "/principals/users/ann" leads to
        // "/principals/".
        for (size_t index = 0; status >= 400 && status <= 499 && index + 1 < paths.size(); ++index) {
            // The path of a URL is compared in decoded form, while the list holds the user name
            // encoded.
            Ref<NSString> decoded = NSString_TQURLEncoding::decodeURLString(paths[index]);
            if (failedPath && (failedPath->isEqualToString(decoded) ||
                               withFinalSlash(failedPath)->isEqualToString(withFinalSlash(decoded)))) {
                findPrincipalAtPath(paths[index + 1], request->context());
                return;
            }
        }
        reportError(error);
        return;
    }
    // No container is given, because the principal may lie on quite another path than the one
    // asked.
    Ref<NSArray> responses =
        JKWDavMultistatus::responsesFromData_baseURL_container(request->data(), request->originalRequest()->URL(),
                                                               nullptr);
    Ref<NSString> href;
    // Depth 0 asks about one resource, so the first response is the one that counts. A server that
    // answers without the property leaves the href null, which ends login below.
    if (responses->count())
        href = cast<JKWDavResponse>(responses->objectAtIndex(0))->textAtPath(NS("current-user-principal/href"));
    Ref<NSURL> url = href ? NSURL_Resolving::URLWithString_relativeToURL(href, _principalURL) : nullptr;
    if (!url) {
        failLogin(JKWDavErrorMissingReply, NS("unknown CalDav error"), false);
        return;
    }
    // Has to be set before requestProperties, which sends its request to this URL; relative hrefs
    // in the answer are resolved against it as well.
    _principalURL = url;
    requestProperties();
}

// Asks for everything that readProperties knows how to take; a property added in one place needs
// its counterpart in the other.
void JKWDavPrincipal::requestProperties() {
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("propfind"), JKWDavNamespace);
    body->pushElement(NS("prop"));
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("displayname"), JKWDavNamespace);
    // These three belong to CalDAV and carry its namespace, while their neighbours are plain
    // WebDAV properties.
    for (NSString* name : {NS("calendar-user-address-set"), NS("calendar-home-set"), NS("schedule-outbox-URL")})
        JKWDavMultistatus::appendEmptyElement_namespace(body, name, JKWCalDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("group-membership"), JKWDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("principal-collection-set"), JKWDavNamespace);
    body->popElement();
    queuePropfind(_principalURL, NS("0"), body, nullptr, completion(&JKWDavPrincipal::propertiesDone));
}

// Copies what it recognises into the object and passes over the rest. A property missing from the
// reply leaves its field as it was.
void JKWDavPrincipal::readProperties(TQXMLElement* prop) {
    for (NSUInteger index = 0; index < prop->childrenCount(); ++index) {
        auto* element = cast<TQXMLElement>(prop->childAtIndex(index));
        if (!element)
            continue;
        NSString* name = element->name();
        if (name->isEqualToString(NS("displayname"))) {
            _displayName = JKWDavTrimmedText(element);
        } else if (name->isEqualToString(NS("calendar-user-address-set"))) {
            Ref<NSURL> firstMail;
            bool sawURN = false;
            for (const Ref<NSString>& href : hrefsOf(element)) {
                // A URN is preferred as originator whatever the order of the hrefs: with a mailto,
                // a URN and another mailto, the URN is used and both mailto addresses are still
                // collected. With several URNs the last one stays.
                if (href->hasPrefix(NS("urn:"))) {
                    _originator = NSURL::URLWithString(href);
                    sawURN = true;
                } else if (href->hasPrefix(NS("mailto:"))) {
                    _emailAddresses->addObject(href);
                    if (!firstMail)
                        firstMail = NSURL::URLWithString(href);
                }
            }
            // Without a URN the first mailto address stands in as originator.
            if (!sawURN && firstMail)
                _originator = firstMail;
        } else if (name->isEqualToString(NS("calendar-home-set"))) {
            std::vector<Ref<NSString>> hrefs = hrefsOf(element);
            // An empty href would resolve to the principal itself, so it is left out, and
            // propertiesDone then finds no calendar home. The final slash lets a new calendar
            // "work" under "/calendars/ann" become "/calendars/ann/work/" and not
            // "/calendars/work/".
            if (!hrefs.empty() && hrefs.front()->length())
                _calendarHomeURL = NSURL_Resolving::URLWithString_relativeToURL(withFinalSlash(hrefs.front()),
                                                                                _principalURL);
        } else if (name->isEqualToString(NS("schedule-outbox-URL"))) {
            std::vector<Ref<NSString>> hrefs = hrefsOf(element);
            // Accepts the URL either in an href child or as the element's own text.
            Ref<NSString> text = hrefs.empty() ? JKWDavTrimmedText(element) : hrefs.front();
            if (text && text->length())
                _outboxURL = NSURL_Resolving::URLWithString_relativeToURL(withFinalSlash(text), _principalURL);
        } else if (name->isEqualToString(NS("group-membership"))) {
            // Starts afresh, so the list reflects the latest reply only.
            _readWriteProxies = NSMutableArray::array();
            for (const Ref<NSString>& href : hrefsOf(element)) {
                if (!href->hasSuffix(proxyWriteSuffix))
                    continue;
                // Cutting the suffix off the group leaves the principal who granted the access:
                // "/principals/users/bob/calendar-proxy-write/" has 43 characters, the suffix 22,
                // and the first 21 are "/principals/users/bob".
                Ref<NSString> principal = href->substringToIndex(href->length() - proxyWriteSuffix->length());
                if (Ref<NSURL> url = NSURL_Resolving::URLWithString_relativeToURL(principal, _principalURL))
                    _readWriteProxies->addObject(url);
            }
        } else if (name->isEqualToString(NS("principal-collection-set"))) {
            // One collection is kept; with several hrefs it is the last that resolves.
            for (const Ref<NSString>& href : hrefsOf(element)) {
                if (Ref<NSURL> url = NSURL_Resolving::URLWithString_relativeToURL(href, _principalURL))
                    _principalCollectionURL = url;
            }
        }
    }
}

void JKWDavPrincipal::propertiesDone(JKWDavRequest* request) {
    if (request->error()) {
        reportError(request->error());
        return;
    }
    Ref<NSArray> responses =
        JKWDavMultistatus::responsesFromData_baseURL_container(request->data(), _principalURL, nullptr);
    // Every response is read into the same fields, so a later one overrides an earlier one where
    // both carry a property.
    for (NSUInteger index = 0; index < responses->count(); ++index)
        readProperties(cast<JKWDavResponse>(responses->objectAtIndex(index))->prop());
    // Scheduling is optional for a server: without an outbox only free-busy requests fail.
    if (!_calendarHomeURL) {
        failLogin(JKWDavErrorNoCalendarHome, NS("Not able to determine outbox or calendar home from server"), true);
        return;
    }
    // Logged but not fatal; requestFreebusyForPrincipalURN_fromDate_toDate_context tests for the
    // outbox again before each request.
    if (!_outboxURL)
        NSLog(NS("CalDAV server names no scheduling outbox for %@"), user());
    listCalendars();
}

// Wraps a failure found here, not in the transport, in an error of the connection's domain. With
// remember the error also stays readable as principalLookupFailure; without it only the delegate
// hears of it.
void JKWDavPrincipal::failLogin(NSInteger code, NSString* description, bool remember) {
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(
        JKWDavConnectionErrorDomain, code, NSDictionary::dictionaryWithPairs({{NSLocalizedDescriptionKey, description}}));
    if (remember) {
        // The two notices must enclose the assignment, so that observers can read the old value
        // before it and the new one after it.
        willChangeValueForKey(NS("principalLookupFailure"));
        _principalLookupFailure = error;
        didChangeValueForKey(NS("principalLookupFailure"));
    }
    reportError(error);
}

void JKWDavPrincipal::listCalendars() {
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("propfind"), JKWDavNamespace);
    body->pushElement(NS("prop"));
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("resourcetype"), JKWDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("displayname"), JKWDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("calendar-description"), JKWCalDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("supported-calendar-component-set"), JKWCalDavNamespace);
    body->popElement();
    // Depth 1 is needed because the calendars are the children of the home; depth 0 would describe
    // the home alone.
    queuePropfind(_calendarHomeURL, NS("1"), body, nullptr, completion(&JKWDavPrincipal::calendarsDone));
}

// The one place here that assigns the calendar list, so each change reaches the observers of
// "calendars". The argument is copied, and the caller may go on changing its own array.
void JKWDavPrincipal::replaceCalendars(NSArray* calendars) {
    willChangeValueForKey(NS("calendars"));
    _calendars = NSMutableArray::arrayWithArray(calendars);
    didChangeValueForKey(NS("calendars"));
}

// The last step of login. The delegate hears of success even when no calendar was found, since an
// empty home is not an error.
void JKWDavPrincipal::calendarsDone(JKWDavRequest* request) {
    if (request->error()) {
        reportError(request->error());
        return;
    }
    auto found = NSMutableArray::array();
    // The home serves as base and as container: hrefs are resolved against it, and responses that
    // lead outside it are dropped, so no connection is made to a collection elsewhere.
    Ref<NSArray> responses = JKWDavMultistatus::responsesFromData_baseURL_container(request->data(), _calendarHomeURL,
                                                                                    _calendarHomeURL);
    for (NSUInteger index = 0; index < responses->count(); ++index) {
        auto* response = cast<JKWDavResponse>(responses->objectAtIndex(index));
        Ref<NSString> name = response->textAtPath(NS("displayname"));
        // A depth 1 reply describes the home itself too, along with any other collections in it;
        // the test for "calendar" under resourcetype drops those. A calendar without a display
        // name is dropped as well, as calendars are looked up by name.
        if (!response->succeeded() || !name || !name->length() ||
            !response->prop()->firstChildAtPath(NS("resourcetype/calendar")))
            continue;
        // The component set may be null when the server does not report it; the connection then
        // takes both events and to-dos.
        found->addObject(JKWDavConnection::initWithCalendarName_description_URL_forPrincipal_supportedComponents(
            name, response->textAtPath(NS("calendar-description")), response->URL(), this,
            cast<TQXMLElement>(response->prop()->firstChildNamed(NS("supported-calendar-component-set")))));
    }
    // Comes before the report, so that a delegate told of success already finds the new calendars.
    replaceCalendars(found);
    reportError(nullptr);
}

// The first match wins when names repeat, and null means there is none. The pointer is borrowed
// from the list, so a caller that needs the calendar beyond the next replaceCalendars should hold
// a reference.
JKWDavConnection* JKWDavPrincipal::calendarNamed(NSString* name) const {
    for (NSUInteger index = 0; index < _calendars->count(); ++index) {
        auto* calendar = cast<JKWDavConnection>(_calendars->objectAtIndex(index));
        if (calendar->name() && calendar->name()->isEqualToString(name))
            return calendar;
    }
    return nullptr;
}

JKWDavConnection* JKWDavPrincipal::caseInsensitiveCalendarNamed(NSString* name) const {
    for (NSUInteger index = 0; index < _calendars->count(); ++index) {
        auto* calendar = cast<JKWDavConnection>(_calendars->objectAtIndex(index));
        if (calendar->name() && name && calendar->name()->caseInsensitiveCompare(name) == NSOrderedSame)
            return calendar;
    }
    return nullptr;
}

// The new principal shares this one's delegate but is not logged in yet. When the info's URL has a
// path of its own, login() goes straight to the properties without a search.
Ref<JKWDavPrincipal> JKWDavPrincipal::principalFromInfo(JKWPrincipalInfo* info) {
    Ref<JKWDavPrincipal> principal =
        initWithDelegate_username_andPassword_forServer_isCurrent(_delegate, user(), password(), info->principalURL(),
                                                                  true);
    // The credentials stay with the server they were given for.
    principal->_account = _account;
    return principal;
}

// Makes a random UUID of version 4 in its usual text form, which gives each free-busy request a
// UID of its own.
Ref<NSString> JKWDavPrincipal::_randomUID() {
    std::random_device source;
    uint8_t bytes[16];
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(source());
    // These two lines set the version and variant bits and leave the rest random: a byte 6 of 0xAB
    // becomes 0x4B, and a byte 8 of 0xFF becomes 0xBF.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int index = 0; index < 16; ++index) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36
        // characters in all.
        if (index == 4 || index == 6 || index == 8 || index == 10)
            text += '-';
        // The high half of the byte comes first, so 0x4B is written "4B".
        text += digits[bytes[index] >> 4];
        text += digits[bytes[index] & 15];
    }
    return NSString::stringWithUTF8String(text);
}

// Posts a free-busy query to the user's own scheduling outbox, from where the server asks on
// behalf of the recipient. The periods arrive later through freebusyDone.
void JKWDavPrincipal::requestFreebusyForPrincipalURN_fromDate_toDate_context(NSString* recipient, NSDate* from,
                                                                            NSDate* to, NSObject* context) {
    // Needs a login that found an outbox. The failure is not remembered, because the login itself
    // may have been fine.
    if (!_outboxURL) {
        failLogin(JKWDavErrorNoCalendarHome, NS("Not able to determine outbox or calendar home from server"), false);
        return;
    }
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL(_outboxURL);
    request->setHTTPMethod(NS("POST"));
    request->setValue_forHTTPHeaderField(NS("text/calendar"), NS("Content-Type"));
    request->setValue_forHTTPHeaderField(NS("text/xml"), NS("Accept"));
    request->setValue_forHTTPHeaderField(NS("gzip"), NS("Accept-Encoding"));
    // Originator and Recipient repeat the ORGANIZER and ATTENDEE of the body, so each pair must
    // keep the same value.
    request->setValue_forHTTPHeaderField(originator(), NS("Originator"));
    request->setValue_forHTTPHeaderField(recipient, NS("Recipient"));
    // The arguments fill the placeholders by position: time stamp, organizer, start, end, UID and
    // attendee. A line moved in the text needs its argument moved too.
    Ref<NSString> body = NSString::stringWithFormat(
        NS("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//The Tarvel Group//JKWDavConnection//EN\nMETHOD:REQUEST\n"
           "BEGIN:VFREEBUSY\nDTSTAMP:%@\nORGANIZER:%@\nDTSTART:%@\nDTEND:%@\nUID:%@\nATTENDEE:%@\n"
           "END:VFREEBUSY\nEND:VCALENDAR\n"),
        JKWCalObject::datetimeAsZuluString(NSDate::date()), originator(), JKWCalObject::datetimeAsZuluString(from),
        JKWCalObject::datetimeAsZuluString(to), _randomUID(), recipient);
    // The length passed on is that of the UTF-8 bytes, which can exceed the number of characters.
    std::string bytes = body->UTF8String();
    request->setHTTPBody(NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size())));
    _createConnectionWithRequest_context_completionSelector_internal(request, context,
                                                                     completion(&JKWDavPrincipal::freebusyDone), true);
}

void JKWDavPrincipal::freebusyDone(JKWDavRequest* request) {
    // An error that came with a response is not final here, since the body may hold a
    // request-status that says more. Only a request without any response is reported as it stands.
    if (request->error() && !request->response()) {
        reportError(request->error());
        return;
    }
    // The reply explains itself whatever its status.
    Ref<TQXMLDocument> document = JKWDavMultistatus::documentFromData(request->data());
    TQXMLElement* root = document ? document->rootElement() : nullptr;
    // Takes the first response with calendar data, which fits a query that names a single
    // recipient.
    auto* data = root ? cast<TQXMLElement>(root->firstChildAtPath(NS("response/calendar-data"))) : nullptr;
    if (!data) {
        // The server's own status text becomes the error's description where there is one; the
        // general text is for a reply that is not XML or has no such element.
        Ref<NSString> status = root ? JKWDavTrimmedText(root->firstChildAtPath(NS("response/request-status"))) : nullptr;
        failLogin(JKWDavErrorMissingReply, status ? status.get() : NS("unknown CalDav error"), false);
        return;
    }
    std::string text = TQXMLCharacterDataOfElement(data)->UTF8String();
    Ref<NSArray> periods =
        JKWFreeBusy::freeBusyInfoFromICSData(NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size())));
    if (_delegate)
        _delegate->calDavPrincipal_didReceiveFreebusy_withContext(this, periods, request->context());
}

// Answers through the same delegate call in two ways: at once for one of the user's own addresses,
// otherwise after a search on the server.
void JKWDavPrincipal::reportPrincipalInfoForUserAddress_context(NSString* address, NSObject* context) {
    // The stored addresses are whole "mailto:" hrefs and the comparison is exact, so an address
    // without that prefix goes to the server. On a match the delegate is called before this method
    // returns.
    if (address && _emailAddresses->containsObject(address)) {
        auto info = make<JKWPrincipalInfo>();
        info->setName(_displayName);
        info->setEmail(address);
        info->setUrn(originator());
        info->setPrincipalURL(_principalURL);
        if (_delegate)
            _delegate->calDavPrincipal_foundPrincipalInfo_withContext(this, NSArray::arrayWithObject(info), context);
        return;
    }
    // principalSearchDone checks the server's finds against this address.
    _desiredUserAddress = address;
    // The body has two parts: property-search says which property must match and the text it must
    // match, and the second prop lists what to return for each principal found. Each popElement
    // closes one level, so their order decides where the next element lands.
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("principal-property-search"), JKWDavNamespace);
    body->pushElement(NS("property-search"));
    body->pushElement(NS("prop"));
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("calendar-user-address-set"), JKWCalDavNamespace);
    body->popElement();
    body->appendElement_containingString(NS("match"), address);
    body->popElement();
    body->pushElement(NS("prop"));
    // With a null namespace these elements inherit "DAV:" from the root; only the CalDAV property
    // has to name its own.
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("displayname"), nullptr);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("calendar-user-address-set"), JKWCalDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("principal-URL"), nullptr);
    body->popElement();
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL(_principalCollectionURL);
    request->setHTTPMethod(NS("REPORT"));
    request->setValue_forHTTPHeaderField(JKWDavXMLContentType, NS("Content-Type"));
    request->setValue_forHTTPHeaderField(NS("text/xml"), NS("Accept"));
    request->setHTTPBody(JKWDavMultistatus::dataOfBody(body));
    _createConnectionWithRequest_context_completionSelector_internal(
        request, context, completion(&JKWDavPrincipal::principalSearchDone), true);
}

void JKWDavPrincipal::principalSearchDone(JKWDavRequest* request) {
    if (request->error()) {
        reportError(request->error());
        return;
    }
    // An empty array still goes to the delegate, as the answer that nobody was found.
    auto found = NSMutableArray::array();
    Ref<NSArray> responses =
        JKWDavMultistatus::responsesFromData_baseURL_container(request->data(), _principalURL, nullptr);
    for (NSUInteger index = 0; index < responses->count(); ++index) {
        auto* response = cast<JKWDavResponse>(responses->objectAtIndex(index));
        if (!response->succeeded())
            continue;
        auto info = make<JKWPrincipalInfo>();
        info->setPrincipalURL(response->URL());
        info->setName(response->textAtPath(NS("displayname")));
        // Without a desired address every successful response is accepted. With one, a response
        // has to prove itself through at least one of its addresses.
        bool matches = !_desiredUserAddress;
        for (const Ref<NSString>& href :
             hrefsOf(cast<TQXMLElement>(response->prop()->firstChildNamed(NS("calendar-user-address-set"))))) {
            // An href of another kind, such as a path, is skipped by the continue and so takes no
            // part in the matching either. Of several mailto addresses the info keeps the last,
            // though each of them can produce the match.
            if (href->hasPrefix(NS("mailto:")))
                info->setEmail(href);
            else if (href->hasPrefix(NS("urn:")))
                info->setUrn(href);
            else
                continue;
            // The text may stand anywhere in the href, so an address given without "mailto:" still
            // matches.
            if (_desiredUserAddress && href->rangeOfString(_desiredUserAddress).location != NSNotFound)
                matches = true;
        }
        if (matches)
            found->addObject(info);
    }
    if (_delegate)
        _delegate->calDavPrincipal_foundPrincipalInfo_withContext(this, found, request->context());
}

// Returns the connection before the server has answered. It joins the calendars only when
// calendarCreated sees the request succeed; on failure the delegate gets the error and the list
// stays as it was.
Ref<JKWDavConnection> JKWDavPrincipal::createCalendarAtPath_withName_andDescription(NSString* path, NSString* name,
                                                                                   NSString* description) {
    Ref<NSString> folder = withFinalSlash(path ? path : NS(""));
    // A relative path lands under the calendar home: "work" becomes "work/" and then
    // "/calendars/ann/work/" for a home of "/calendars/ann/". The home must be known, so login
    // comes first.
    Ref<NSURL> url = NSURL_Resolving::URLWithString_relativeToURL(folder, _calendarHomeURL);
    Ref<JKWDavConnection> connection =
        JKWDavConnection::initWithCalendarName_description_URL_forPrincipal(name, description, url, this);
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("mkcalendar"), JKWCalDavNamespace);
    JKWDavMultistatus::pushElement_namespace(body, NS("set"), JKWDavNamespace);
    JKWDavMultistatus::pushElement_namespace(body, NS("prop"), JKWDavNamespace);
    // The name and description go inside set and prop. Both name their namespaces because the
    // root's default is CalDAV's, while displayname belongs to WebDAV.
    body->appendElement_containingString(NS("displayname"), name)->setAttribute_string(NS("xmlns"), JKWDavNamespace);
    body->appendElement_containingString(NS("calendar-description"), description)
        ->setAttribute_string(NS("xmlns"), JKWCalDavNamespace);
    body->popElement();
    body->popElement();
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL(url);
    request->setHTTPMethod(NS("MKCALENDAR"));
    request->setValue_forHTTPHeaderField(JKWDavXMLContentType, NS("Content-Type"));
    request->setHTTPBody(JKWDavMultistatus::dataOfBody(body));
    // The connection travels as the request's context, which is how calendarCreated gets hold of
    // the object that was returned to the caller.
    _createConnectionWithRequest_context_completionSelector_internal(
        request, connection, completion(&JKWDavPrincipal::calendarCreated), true);
    return connection;
}

void JKWDavPrincipal::calendarCreated(JKWDavRequest* request) {
    if (request->error()) {
        reportError(request->error());
        return;
    }
    auto* connection = cast<JKWDavConnection>(request->context());
    // Works on a copy, so that the current list stays unchanged until replaceCalendars has
    // announced the change to its observers.
    Ref<NSMutableArray> calendars = NSMutableArray::arrayWithArray(_calendars);
    calendars->addObject(connection);
    replaceCalendars(calendars);
    // Comes after the list was replaced, so the delegate can already find the new calendar by
    // name.
    if (_delegate)
        _delegate->calDavPrincipal_createdCalendar(this, connection);
}
