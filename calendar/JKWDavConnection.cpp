/*
 * Speaks CalDAV for one collection: it builds the requests, hands them over to be sent and turns
 * the answers into delegate calls. A request travels with a context and one of the Done methods.
 * When it finishes, that method usually lets reportedFailure deal with an error first, then reads
 * the answer and passes the context back, by which the delegate tells its requests apart. The XML
 * queries share queueXMLRequest and the PUTs share writeResource. Removing the calendar stands
 * apart, with no context and a callback of its own.
 */
#include "calendar/JKWDavConnection.h"

#include "calendar/JKWCalObject.h"
#include "calendar/JKWDavMultistatus.h"
#include "calendar/JKWDavPrincipal.h"
#include "calendar/JKWFreeBusy.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/Foundation/NSLog.h"
#include "platform/URLLoading/NSURL+Resolving.h"

VORN_DEFINE_CLASS(JKWDavConnection, JKWDavRequestor)

namespace {

// Where calendar servers define the collection's change tag.
NSString* const cTagNamespace = NS("http://calendarserver.org/ns/");

void appendTimeRange(TQXMLDocument* body, NSDate* from, NSDate* to) {
    // The range becomes a child of whichever element is open in the body, so callers place it by
    // the moment of the call. CalDAV wants both ends in UTC.
    TQXMLElement* range = body->pushElement(NS("time-range"));
    range->setAttribute_string(NS("start"), JKWCalObject::datetimeAsZuluString(from));
    range->setAttribute_string(NS("end"), JKWCalObject::datetimeAsZuluString(to));
    body->popElement();
}

}  // namespace

Ref<JKWDavConnection> JKWDavConnection::initWithCalendarName_description_URL_forPrincipal_supportedComponents(
    NSString* name, NSString* description, NSURL* url, JKWDavPrincipal* principal, TQXMLElement* components) {
    auto connection = make<JKWDavConnection>();
    connection->_name = name;
    connection->_description = description;
    connection->_calendarURL = url;
    connection->_account = principal ? principal->account() : nullptr;
    if (components) {
        // A given list replaces the defaults: both kinds start as not allowed and only a comp
        // element turns one on. A list naming just VEVENT leaves to-dos off, and an empty list
        // leaves both off. Without a list the defaults stay.
        connection->_canContainEvents = connection->_canContainTodos = false;
        for (NSUInteger index = 0; index < components->childrenCount(); ++index) {
            // Children may also be text, such as the white space between elements; the cast gives
            // null for those and the loop passes over them.
            auto* component = cast<TQXMLElement>(components->childAtIndex(index));
            if (!component || !component->name()->isEqualToString(NS("comp")))
                continue;
            NSString* type = component->attributeNamed(NS("name"));
            if (type && type->isEqualToString(NS("VEVENT")))
                connection->_canContainEvents = true;
            else if (type && type->isEqualToString(NS("VTODO")))
                connection->_canContainTodos = true;
        }
    }
    return connection;
}

Ref<JKWDavConnection> JKWDavConnection::initWithCalendarName_description_URL_forPrincipal(NSString* name,
                                                                                         NSString* description,
                                                                                         NSURL* url,
                                                                                         JKWDavPrincipal* principal) {
    return initWithCalendarName_description_URL_forPrincipal_supportedComponents(name, description, url, principal,
                                                                                 nullptr);
}

Ref<NSString> JKWDavConnection::description() { return _description ? _description : _name; }

Ref<NSURL> JKWDavConnection::URLForResourceNamed(NSString* name) const {
    // Slashes and colons are encoded as well, because the name has to stay a single path
    // component. A name a/b left as it is would point into a folder a, and a colon could be read
    // as the end of a URL scheme.
    Ref<NSString> file = NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(name, false, false,
                                                                                                 false);
    // Under the usual rules for relative URLs the collection's URL has to end in a slash:
    // /collection/ with the name kept gives /collection/kept.ics, while /collection would give
    // /kept.ics.
    return NSURL_Resolving::URLWithString_relativeToURL(file->stringByAppendingString(NS(".ics")), _calendarURL);
}

Ref<NSMutableURLRequest> JKWDavConnection::requestWithMethod(NSString* method, NSURL* url) {
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL(url);
    request->setHTTPMethod(method);
    return request;
}

void JKWDavConnection::queueXMLRequest(NSString* method, NSString* accept, NSString* depth, bool acceptsGzip,
                                       TQXMLDocument* body, NSObject* context, JKWDavCompletion completion) {
    // XML queries are addressed to the collection itself; single resources are named inside the
    // body, as the multiget does with its hrefs.
    Ref<NSMutableURLRequest> request = requestWithMethod(method, _calendarURL);
    request->setValue_forHTTPHeaderField(JKWDavXMLContentType, NS("Content-Type"));
    request->setValue_forHTTPHeaderField(accept, NS("Accept"));
    if (depth)
        request->setValue_forHTTPHeaderField(depth, NS("Depth"));
    if (acceptsGzip)
        request->setValue_forHTTPHeaderField(NS("gzip"), NS("Accept-Encoding"));
    request->setHTTPBody(JKWDavMultistatus::dataOfBody(body));
    _createConnectionWithRequest_context_completionSelector_internal(request, context, completion, false);
}

void JKWDavConnection::reportCTagWithContext(NSObject* context) {
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("propfind"), JKWDavNamespace);
    body->pushElement(NS("prop"));
    // getctag is no property of the DAV namespace that the elements around it use, so it has to
    // bring its own for the server to recognize it.
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("getctag"), cTagNamespace);
    body->popElement();
    // Depth 0 asks about the collection without its members, which is why ctagDone can take the
    // first response as the answer.
    queueXMLRequest(NS("PROPFIND"), NS("text/xml"), NS("0"), false, body, context,
                    completion(&JKWDavConnection::ctagDone));
}

void JKWDavConnection::reportEvents_includingContents_fromDate_toDate_context(bool events, bool includeContents,
                                                                              NSDate* from, NSDate* to,
                                                                              NSObject* context) {
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("calendar-query"), JKWCalDavNamespace);
    JKWDavMultistatus::pushElement_namespace(body, NS("prop"), JKWDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("getetag"), JKWDavNamespace);
    if (includeContents)
        JKWDavMultistatus::appendEmptyElement_namespace(body, NS("calendar-data"), JKWCalDavNamespace);
    body->popElement();
    JKWDavMultistatus::pushElement_namespace(body, NS("filter"), JKWCalDavNamespace);
    body->pushElement(NS("comp-filter"))->setAttribute_string(NS("name"), NS("VCALENDAR"));
    body->pushElement(NS("comp-filter"))->setAttribute_string(NS("name"), events ? NS("VEVENT") : NS("VTODO"));
    // The range has to be added while the inner comp-filter is open, where it limits the events or
    // to-dos instead of the calendar around them. If either date is missing no range is sent and
    // the query covers all times. The three pops after it close the component, VCALENDAR and the
    // filter.
    if (from && to)
        appendTimeRange(body, from, to);
    body->popElement();
    body->popElement();
    body->popElement();
    queueXMLRequest(NS("REPORT"), NS("text/calendar"), nullptr, true, body, context,
                    completion(&JKWDavConnection::eventsDone));
}

void JKWDavConnection::multigetEventsForAddresses_context(NSArray* hrefs, NSObject* context) {
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("calendar-multiget"), JKWCalDavNamespace);
    JKWDavMultistatus::pushElement_namespace(body, NS("prop"), JKWDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("getetag"), JKWDavNamespace);
    JKWDavMultistatus::appendEmptyElement_namespace(body, NS("calendar-data"), JKWCalDavNamespace);
    body->popElement();
    for (NSUInteger index = 0; hrefs && index < hrefs->count(); ++index) {
        JKWDavMultistatus::pushElement_namespace(body, NS("href"), JKWDavNamespace);
        // The hrefs go back as the caller received them from the server and are not rebuilt from
        // names, since a server may store an object under a path of its own choosing.
        body->appendString(hrefs->objectAtIndex(index));
        body->popElement();
    }
    // The same completion as for the listing, so tags and texts reach the delegate in one callback
    // and the context tells the two steps apart.
    queueXMLRequest(NS("REPORT"), NS("text/calendar"), nullptr, true, body, context,
                    completion(&JKWDavConnection::eventsDone));
}

void JKWDavConnection::reportFreebusyFromDate_toDate_context(NSDate* from, NSDate* to, NSObject* context) {
    Ref<TQXMLDocument> body = JKWDavMultistatus::bodyWithRoot_namespace(NS("free-busy-query"), JKWCalDavNamespace);
    // Both dates are required here: the range is written without a test, unlike in the events
    // query.
    appendTimeRange(body, from, to);
    // A free-busy report is answered with iCalendar text and not with a multistatus, so it needs a
    // completion that does not parse XML.
    queueXMLRequest(NS("REPORT"), NS("text/calendar"), nullptr, false, body, context,
                    completion(&JKWDavConnection::freebusyDone));
}

void JKWDavConnection::writeResource(NSData* data, NSURL* url, NSString* conditionField, NSString* condition,
                                     NSObject* context, JKWDavCompletion completion) {
    Ref<NSMutableURLRequest> request = requestWithMethod(NS("PUT"), url);
    request->setValue_forHTTPHeaderField(NS("text/calendar"), NS("Content-Type"));
    // The condition guards the write on the server: If-None-Match for a new resource, If-Match for
    // a known version. With a null condition the header is left out and the PUT is unconditional.
    if (condition)
        request->setValue_forHTTPHeaderField(condition, conditionField);
    request->setHTTPBody(data);
    _createConnectionWithRequest_context_completionSelector_internal(request, context, completion, false);
}

void JKWDavConnection::createResource_withName_context(NSData* data, NSString* name, NSObject* context) {
    // The asterisk stands for any existing version, so the server refuses the PUT if the name is
    // already taken and the resource there stays as it is.
    writeResource(data, URLForResourceNamed(name), NS("If-None-Match"), NS("*"), context,
                  completion(&JKWDavConnection::createDone));
}

void JKWDavConnection::updateResource_withName_andETag_context(NSData* data, NSString* name, NSString* eTag,
                                                               NSObject* context) {
    writeResource(data, URLForResourceNamed(name), NS("If-Match"), eTag, context,
                  completion(&JKWDavConnection::updateDone));
}

void JKWDavConnection::deleteResourceWithName_andETag_context(NSString* name, NSString* eTag, NSObject* context) {
    Ref<NSMutableURLRequest> request = requestWithMethod(NS("DELETE"), URLForResourceNamed(name));
    // With a tag the server deletes only that version and refuses if the resource has changed
    // since; with null it deletes whatever is there.
    if (eTag)
        request->setValue_forHTTPHeaderField(eTag, NS("If-Match"));
    _createConnectionWithRequest_context_completionSelector_internal(request, context,
                                                                     completion(&JKWDavConnection::deleteDone), false);
}

void JKWDavConnection::removeCalendar() {
    // Under WebDAV, deleting a collection deletes its members too, so one request removes the
    // calendar with all its objects.
    _createConnectionWithRequest_context_completionSelector_internal(
        requestWithMethod(NS("DELETE"), _calendarURL), nullptr, completion(&JKWDavConnection::removeDone), false);
}

// True tells the caller to stop, also when there is no delegate to hear of the error. Completions
// call it before they touch the data, which a failed request may not have.
bool JKWDavConnection::reportedFailure(JKWDavRequest* request) {
    if (!request->error())
        return false;
    if (_delegate)
        _delegate->calDavConnection_requestDidFail_context(this, request->error(), request->context());
    return true;
}

void JKWDavConnection::ctagDone(JKWDavRequest* request) {
    if (reportedFailure(request))
        return;
    Ref<NSArray> responses =
        JKWDavMultistatus::responsesFromData_baseURL_container(request->data(), _calendarURL, nullptr);
    Ref<NSString> cTag;
    // An answer without responses leaves the tag null. It is delivered all the same, as the
    // delegate is waiting for this context and decides itself what a missing tag means.
    if (responses->count())
        cTag = cast<JKWDavResponse>(responses->objectAtIndex(0))->textAtPath(NS("getctag"));
    if (_delegate)
        _delegate->calDavConnection_didReceiveCTag_context(this, cTag, request->context());
}

void JKWDavConnection::eventsDone(JKWDavRequest* request) {
    if (reportedFailure(request))
        return;
    auto eTags = NSMutableDictionary::dictionary();
    auto contents = NSMutableDictionary::dictionary();
    Ref<NSArray> responses =
        JKWDavMultistatus::responsesFromData_baseURL_container(request->data(), _calendarURL, _calendarURL);
    for (NSUInteger index = 0; index < responses->count(); ++index) {
        auto* response = cast<JKWDavResponse>(responses->objectAtIndex(index));
        // A multistatus can mix results. An object deleted between the listing and the multiget
        // comes back with a failed status of its own; it is skipped and the others still count.
        if (!response->succeeded())
            continue;
        if (Ref<NSString> eTag = response->textAtPath(NS("getetag")))
            eTags->setObject_forKey(eTag, response->href());
        // Texts are kept apart from the tags but under the same href. A query that asked only for
        // tags leaves this dictionary empty, and the delegate receives it that way.
        if (NSObject* data = response->prop()->firstChildNamed(NS("calendar-data")))
            contents->setObject_forKey(TQXMLCharacterDataOfElement(data), response->href());
    }
    if (_delegate)
        _delegate->calDavConnection_didReceiveEventsWithETags_andContents_context(this, eTags, contents,
                                                                                  request->context());
}

void JKWDavConnection::freebusyDone(JKWDavRequest* request) {
    if (reportedFailure(request))
        return;
    Ref<NSArray> periods = JKWFreeBusy::freeBusyInfoFromICSData(request->data());
    if (_delegate)
        _delegate->calDavConnection_didReceiveFreebusy_context(this, periods, request->context());
}

// Ends both kinds of PUT. The delegate needs the new entity tag to know the version it has just
// stored, but a server may leave it out of its answer, in which case this method runs a second
// time for a GET of the same resource.
void JKWDavConnection::reportWrite(JKWDavRequest* request, bool created) {
    if (reportedFailure(request))
        return;
    NSHTTPURLResponse* response = request->response();
    NSString* eTag = response ? response->valueForHTTPHeaderField(NS("Etag")) : nullptr;
    // The method of the original request marks the second round. Without this test a server that
    // never sends entity tags would be asked again and again; with it, the second round reports a
    // null tag.
    bool askedAlready = request->originalRequest()->HTTPMethod()->isEqualToString(NS("GET"));
    // Without an entity tag the resource itself is asked for it, once.
    if (!eTag && !askedAlready && response && response->URL()) {
        // Context and selector are those of the write, so the answer to the GET comes back to
        // createDone or updateDone. A PUT answered without a tag, followed by a GET answered with
        // "e1", reaches the delegate as one creation with the version "e1".
        _createConnectionWithRequest_context_completionSelector_internal(
            requestWithMethod(NS("GET"), response->URL()), request->context(), request->selector(), false);
        return;
    }
    if (!_delegate)
        return;
    if (created)
        _delegate->calDavConnection_didCreateResourceWithETag_context(this, eTag, request->context());
    else
        _delegate->calDavConnection_didUpdateResourceWithETag_context(this, eTag, request->context());
}

void JKWDavConnection::createDone(JKWDavRequest* request) { reportWrite(request, true); }

void JKWDavConnection::updateDone(JKWDavRequest* request) { reportWrite(request, false); }

void JKWDavConnection::deleteDone(JKWDavRequest* request) {
    // A deleted resource has no entity tag left to find out, so unlike the other writes this one
    // is reported without a further request.
    if (!reportedFailure(request) && _delegate)
        _delegate->calDavConnectionDidDeleteResource_context(this, request->context());
}

void JKWDavConnection::removeDone(JKWDavRequest* request) {
    if (request->error())
        NSLog(NS("Removing calendar %@ failed: %@"), _name, request->error()->localizedDescription());
    if (_delegate)
        _delegate->calDavConnectionDidRemoveCalendar(this);
}

// Gives one dictionary per successful response, in the order of the answer, with the found texts
// under their paths. The request's error is not looked at, so a caller has to rule it out first.
Ref<NSArray> JKWDavConnection::_arrayForReportResponse_withKeys(JKWDavRequest* request, NSArray* paths) {
    auto rows = NSMutableArray::array();
    Ref<NSArray> responses =
        JKWDavMultistatus::responsesFromData_baseURL_container(request->data(), _calendarURL, nullptr);
    for (NSUInteger index = 0; index < responses->count(); ++index) {
        auto* response = cast<JKWDavResponse>(responses->objectAtIndex(index));
        if (!response->succeeded())
            continue;
        auto row = NSMutableDictionary::dictionary();
        for (NSUInteger pathIndex = 0; paths && pathIndex < paths->count(); ++pathIndex) {
            auto* path = cast<NSString>(paths->objectAtIndex(pathIndex));
            auto* found = cast<TQXMLElement>(response->prop()->firstChildAtPath(path));
            // An element that is empty or ends in another element has no text to offer and its
            // path is left out of the row, so readers have to expect missing keys.
            if (found && cast<NSString>(found->lastChild()))
                row->setObject_forKey(JKWDavTrimmedText(found), path);
        }
        // Added even when no path was found, so the number of rows equals the number of successful
        // responses.
        rows->addObject(row);
    }
    return rows;
}
