/*
 * Turns each calendar operation into an HTTP request tracked by a step. A public call picks the
 * step and send() starts the connection; the response callback then takes the status and entity
 * tag, the data callback gathers a fetched body, and the finish or failure callback makes the
 * report. _step tells these callbacks which operation they serve, so it is set before the
 * connection is created and cleared before a report goes out. A fetch that brought text is handed
 * on to the base class, while a save may need a second request to learn the new tag.
 */
#include "calendar/JKWURLCalendar.h"

#include "platform/Foundation/NSLog.h"

VORN_DEFINE_CLASS(JKWURLCalendar, JKWDataCalendar)

namespace {

// An entity tag without its weakness mark, or null.
Ref<NSString> strongETag(NSHTTPURLResponse* response) {
    // Weak and strong forms of a tag become the same string: W/"v1" and "v1" both give "v1",
    // quotes included. A null response, as a failed cast produces, gives null.
    NSString* tag = response ? response->valueForHTTPHeaderField(NS("Etag")) : nullptr;
    if (tag && tag->hasPrefix(NS("W/")))
        return tag->substringFromIndex(2);
    return tag;
}

}  // namespace

Ref<JKWURLCalendar> JKWURLCalendar::initWithURL(NSURL* url) {
    auto calendar = make<JKWURLCalendar>();
    calendar->_url = url;
    return calendar;
}

JKWURLCalendar::~JKWURLCalendar() {
    // The connection calls back into this object, so it must not outlive it.
    if (_connection)
        _connection->cancel();
}

bool JKWURLCalendar::isEqualToCalendar(JKWSynchingCalendar* other) {
    auto* calendar = cast<JKWURLCalendar>(other);
    // A calendar without a URL equals no other, not even another one without a URL.
    return calendar && _url && _url->isEqual(calendar->_url);
}

// Starts the request for a step and replaces whatever request was running; the replaced one makes
// no report from here. A null conditionField or body leaves that part out.
void JKWURLCalendar::send(NSString* method, NSData* body, NSString* conditionField, Step step) {
    if (_connection)
        _connection->cancel();
    // Bypassing the local cache makes the status and tag come from the server, which the
    // comparison with the stored tag depends on.
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL_cachePolicy_timeoutInterval(
        _url, NSURLRequestReloadIgnoringLocalCacheData, 60);
    request->setHTTPMethod(method);
    request->setValue_forHTTPHeaderField(NS("text/xml"), NS("Content-Type"));
    // Without a stored tag the request goes out unconditionally, so a first fetch brings the whole
    // file.
    if (conditionField && _eTag)
        request->setValue_forHTTPHeaderField(_eTag, conditionField);
    if (body)
        request->setHTTPBody(body);
    // The step and the cleared status must be in place before the connection exists, since its
    // callbacks read both. A status left from the previous request could otherwise be taken for
    // this one's.
    _step = step;
    _statusCode = 0;
    _connection = NSURLConnection::connectionWithRequest_delegate(request, this);
}

void JKWURLCalendar::checkForExternalChanges() {
    _justChecking = true;
    _isChecking = true;
    send(NS("HEAD"), nullptr, nullptr, Step::Check);
}

void JKWURLCalendar::fetchExternalChanges() {
    _justChecking = false;
    _isChecking = true;
    // If the stored tag still matches, the server answers 304 without a body and the objects
    // already read stay as they are.
    send(NS("GET"), nullptr, NS("If-None-Match"), Step::Fetch);
}

void JKWURLCalendar::_writeCalendarData(NSData* data) {
    _justChecking = false;
    send(NS("PUT"), data, NS("If-Match"), Step::Put);
}

void JKWURLCalendar::cancel() {
    // Moving the connection out first leaves the member null while cancel() runs.
    if (Ref<NSURLConnection> connection = std::move(_connection))
        connection->cancel();
    _downloadData = nullptr;
    _step = Step::None;
    _isChecking = false;
    endSaveQuietly();
}

Ref<JKWCalObject> JKWURLCalendar::_getCalendarData() {
    // Hands the downloaded text over and leaves the member empty, so one download is read once.
    Ref<NSData> text = std::move(_downloadData);
    return make<JKWCalObject>(text);
}

void JKWURLCalendar::rememberETagOf(NSHTTPURLResponse* response) { _eTag = strongETag(response); }

Ref<NSError> JKWURLCalendar::errorForStatus() const {
    return NSError::errorWithDomain_code_userInfo(
        JKWURLCalendarErrorDomain, _statusCode,
        NSDictionary::dictionaryWithPairs(
            {{NSLocalizedDescriptionKey, NSHTTPURLResponse::localizedStringForStatusCode(_statusCode)}}));
}

void JKWURLCalendar::connection_didReceiveAuthenticationChallenge(NSURLConnection*,
                                                                  NSURLAuthenticationChallenge* challenge) {
    JKWSynchingCalendarDelegate* owner = delegate();
    bool trust = challenge->protectionSpace()->authenticationMethod()->isEqualToString(
        NSURLAuthenticationMethodServerTrust);
    // Server trust goes to the system's default handling and is not put to the delegate. Other
    // challenges go to a delegate that says it answers them; with no such delegate the request
    // continues without a credential, and the server's refusal then arrives as an ordinary status.
    if (!trust && owner && owner->answersAuthenticationChallenges())
        owner->synchingCalendar_requiresAuthentication(this, challenge);
    else if (trust)
        challenge->sender()->performDefaultHandlingForAuthenticationChallenge(challenge);
    else
        challenge->sender()->continueWithoutCredentialForAuthenticationChallenge(challenge);
}

void JKWURLCalendar::connection_didReceiveResponse(NSURLConnection*, NSURLResponse* response) {
    auto* http = cast<NSHTTPURLResponse>(response);
    _statusCode = http ? http->statusCode() : 0;
    switch (_step) {
    case Step::Check: {
        Ref<NSString> tag = strongETag(http);
        // With "v1" stored, a reply tagged W/"v1" means no change and "v2" means a change. A reply
        // without a tag counts as a change just when a tag is stored.
        _checkFoundChanges = tag ? !tag->isEqual(_eTag) : _eTag != nullptr;
        break;
    }
    case Step::Fetch:
        // Taken once the text it tags has arrived whole, or the server said it has not changed.
        _fetchedETag = strongETag(http);
        // Each response begins with an empty buffer, so no bytes of an earlier one precede its
        // text.
        _downloadData = NSMutableData::data();
        break;
    case Step::Put:
    case Step::HeadAfterPut:
        // A refused write leaves the tag of the text last read, so that the next fetch brings what
        // changed meanwhile and the next write is refused again until it has.
        if (_statusCode < 400)
            rememberETagOf(http);
        break;
    case Step::None:
        break;
    }
}

void JKWURLCalendar::connection_didReceiveData(NSURLConnection*, NSData* data) {
    // The body of an error reply is gathered here too; the finish callback drops it once it has
    // looked at the status.
    if (_step == Step::Fetch && _downloadData)
        _downloadData->appendData(data);
}

void JKWURLCalendar::connectionDidFinishLoading(NSURLConnection*) {
    // The reports below call out to code that may release the calendar; this reference keeps it
    // alive until the method returns.
    Ref<JKWURLCalendar> keep(this);
    // Step and connection are cleared before the report because the receiver may start another
    // request, whose state a later reset would wipe out.
    Step step = std::exchange(_step, Step::None);
    _connection = nullptr;
    switch (step) {
    case Step::Check:
        reportCheckCompleted(_checkFoundChanges);
        break;
    case Step::Fetch: {
        bool read = _statusCode >= 200 && _statusCode <= 299;
        // The tag is stored only with the text it describes: 200 and 304 keep it, while a 503
        // drops it even if the reply carried one.
        if (Ref<NSString> tag = std::move(_fetchedETag); tag && (read || _statusCode == 304))
            _eTag = tag;
        if (read) {
            // The base class goes on from here with the text now held in _downloadData.
            JKWDataCalendar::fetchExternalChanges();
        } else {
            _downloadData = nullptr;
            // 304 is a fetch that succeeded with nothing new, so it reports no error.
            reportFetchCompleted(_statusCode == 304 ? nullptr : errorForStatus().get());
        }
        break;
    }
    case Step::Put:
        if (_statusCode >= 400) {
            // A refused save makes two reports, the failure and then the completion, so a caller
            // waiting for the end of the save is released either way. The null object stands for
            // the calendar as a whole, since the file is written in one piece.
            reportSaveFailed(nullptr, errorForStatus());
            reportSaveCompleted();
        } else if (_eTag) {
            reportSaveCompleted();
        } else {
            // The write's reply replaced the stored tag with null, so a HEAD asks for the new one.
            // The save is reported complete only after that answer.
            send(NS("HEAD"), nullptr, nullptr, Step::HeadAfterPut);
        }
        break;
    case Step::HeadAfterPut:
        if (_statusCode >= 400)
            reportSaveFailed(nullptr, errorForStatus());
        reportSaveCompleted();
        break;
    case Step::None:
        break;
    }
}

void JKWURLCalendar::connection_didFailWithError(NSURLConnection*, NSError* error) {
    Ref<JKWURLCalendar> keep(this);
    // Holds the error on its own account, since letting go of the connection below could release
    // it.
    Ref<NSError> failure(error);
    Step step = std::exchange(_step, Step::None);
    _connection = nullptr;
    NSLog(NS("URL calendar request to %@ failed: %@"), _url->host(), failure->localizedDescription());
    switch (step) {
    case Step::Check:
        // A check that could not be made reports no changes; this report has no place for an
        // error.
        reportCheckCompleted(false);
        break;
    case Step::Fetch:
        _downloadData = nullptr;
        _fetchedETag = nullptr;
        reportFetchCompleted(failure);
        break;
    case Step::Put:
    case Step::HeadAfterPut:
        // Losing the HEAD that follows a write is reported as a failed save too, although the
        // write itself had been answered.
        reportSaveFailed(nullptr, failure);
        reportSaveCompleted();
        break;
    case Step::None:
        break;
    }
}
