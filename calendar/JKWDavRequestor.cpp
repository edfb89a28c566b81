/*
 * Queues connections and starts them singly: the one at index 0 runs, the others wait. Delegate
 * calls look up the request record by connection, fill in response and body, and end in
 * _doneWithRequest_forConnection, either directly or through the failure path. That method calls
 * the completion operation, drops the entry from map and queue, and starts the next connection.
 * Map and queue must change together, since the map holds only raw connection pointers while the
 * queue owns the connections.
 */
#include "calendar/JKWDavRequestor.h"

#include "foundation/OpenStepExtensions/NSData+TQCompression.h"
#include "platform/Foundation/NSLog.h"

VORN_DEFINE_CLASS(JKWDavRequestor, NSObject)

namespace {

// A compressed reply may not unpack to more than this.
constexpr NSUInteger kMaximumReplyLength = 256u << 20;

}  // namespace

// The queued connections were created with this object as their delegate, so they are cancelled
// before it goes away.
JKWDavRequestor::~JKWDavRequestor() {
    for (NSUInteger index = 0; index < _requestQueue->count(); ++index)
        cast<NSURLConnection>(_requestQueue->objectAtIndex(index))->cancel();
}

// Null without an account, in which case the challenge handler goes on without a credential.
NSString* JKWDavRequestor::_getUsername() {
    JKWDavAccount* owner = account();
    return owner ? owner->user() : nullptr;
}

NSString* JKWDavRequestor::_getPassword() {
    JKWDavAccount* owner = account();
    return owner ? owner->password() : nullptr;
}

void JKWDavRequestor::_createConnectionWithRequest_context_completionSelector_internal(NSMutableURLRequest* request,
                                                                                      NSObject* context,
                                                                                      JKWDavCompletion selector,
                                                                                      bool internal) {
    // Both settings are made on the caller's own request before the connection and the record take
    // it, so both see them.
    request->setCachePolicy(NSURLRequestReloadIgnoringLocalCacheData);
    request->setTimeoutInterval(60);
    Ref<NSURLConnection> connection = NSURLConnection::initWithRequest_delegate_startImmediately(request, this, false);
    // The record must be in the map before the connection starts, because the delegate methods
    // ignore a connection they cannot find there.
    _connectionMap[connection.get()] =
        JKWDavRequest::initWithRequest_withCompletionSelector_context_internal(request, selector, context, internal);
    _requestQueue->addObject(connection);
    // A count of 1 after adding means the queue was empty. If A is running and B is added, the
    // count is 2 and B waits until A has been removed.
    if (_requestQueue->count() == 1 && !_cancelled)
        connection->start();
}

void JKWDavRequestor::cancel() {
    // Both places that start a connection test this flag. The queue and map entries stay as they
    // are.
    _cancelled = true;
    for (NSUInteger index = 0; index < _requestQueue->count(); ++index)
        cast<NSURLConnection>(_requestQueue->objectAtIndex(index))->cancel();
}

// Returns a borrowed pointer, null for an unknown connection. Callers that go on to finish the
// request take a Ref first, because finishing erases the map entry that holds it.
JKWDavRequest* JKWDavRequestor::requestFor(NSURLConnection* connection) const {
    auto found = _connectionMap.find(connection);
    return found == _connectionMap.end() ? nullptr : found->second.get();
}

Ref<NSURLRequest> JKWDavRequestor::connection_willSendRequest_redirectResponse(NSURLConnection* connection,
                                                                              NSURLRequest* request,
                                                                              NSURLResponse* redirectResponse) {
    JKWDavRequest* davRequest = requestFor(connection);
    // The URL loading also asks here without a redirect response, when it merely normalises a
    // request; that one passes unchanged.
    if (!redirectResponse || !davRequest)
        return request;
    // Only the URL is taken from the proposed request. URL loading may turn a redirected request
    // into a GET without a body, which would break a PROPFIND or PUT, so method and body come from
    // the first request. Header fields outside the list below are not carried over.
    NSURLRequest* original = davRequest->originalRequest();
    Ref<NSMutableURLRequest> redirected = NSMutableURLRequest::requestWithURL_cachePolicy_timeoutInterval(
        request->URL(), NSURLRequestReloadIgnoringLocalCacheData, 60);
    redirected->setHTTPMethod(original->HTTPMethod());
    redirected->setHTTPBody(original->HTTPBody());
    // The conditions go along too: a create must not replace what the new place already holds.
    for (NSString* field : {NS("Content-Type"), NS("Accept"), NS("Depth"), NS("If-Match"), NS("If-None-Match")}) {
        if (NSString* value = original->valueForHTTPHeaderField(field))
            redirected->setValue_forHTTPHeaderField(value, field);
    }
    return redirected;
}

void JKWDavRequestor::connection_didReceiveAuthenticationChallenge(NSURLConnection*,
                                                                   NSURLAuthenticationChallenge* challenge) {
    NSURLProtectionSpace* space = challenge->protectionSpace();
    // Server trust challenges concern the certificate, not the user, so the platform's default
    // handling decides them before the credentials are looked at.
    if (space->authenticationMethod()->isEqualToString(NSURLAuthenticationMethodServerTrust)) {
        challenge->sender()->performDefaultHandlingForAuthenticationChallenge(challenge);
        return;
    }
    NSString* user = _getUsername();
    NSString* password = _getPassword();
    JKWDavAccount* owner = account();
    // A failure count above 0 means the credentials were already refused, so they are not sent
    // again. Going on without a credential lets the server's 401 arrive as an ordinary reply,
    // which connectionDidFinishLoading turns into an error with code 401.
    if (challenge->previousFailureCount() > 0 || !user || !password || !owner ||
        !owner->answersProtectionSpace(space)) {
        if (challenge->previousFailureCount() == 0 && user)
            NSLog(NS("CalDAV: not sending the credentials of %@ to %@"), owner, space);
        challenge->sender()->continueWithoutCredentialForAuthenticationChallenge(challenge);
        return;
    }
    // With no persistence the credential is not stored by the system, so a later challenge comes
    // back here and is checked against its own protection space.
    challenge->sender()->useCredential_forAuthenticationChallenge(
        NSURLCredential::credentialWithUser_password_persistence(user, password, NSURLCredentialPersistenceNone),
        challenge);
}

void JKWDavRequestor::connection_didReceiveResponse(NSURLConnection* connection, NSURLResponse* response) {
    if (JKWDavRequest* request = requestFor(connection))
        request->setResponse(cast<NSHTTPURLResponse>(response));
}

void JKWDavRequestor::connection_didReceiveData(NSURLConnection* connection, NSData* data) {
    if (JKWDavRequest* request = requestFor(connection))
        request->data()->appendData(data);
}

void JKWDavRequestor::connectionDidFinishLoading(NSURLConnection* connection) {
    // This Ref keeps the request alive after its map entry is erased. A null request means the
    // connection is already done or unknown.
    Ref<JKWDavRequest> request(requestFor(connection));
    if (!request)
        return;
    // Without a response the status is 0, which lies outside 200 to 299 and so ends as an error.
    NSInteger status = request->response() ? request->response()->statusCode() : 0;
    NSString* encoding = request->response() ? request->response()->valueForHTTPHeaderField(NS("Content-Encoding")) : nullptr;
    // The URL loading hands over the bytes as sent; a reply compressed on request is unpacked here.
    if (encoding && encoding->caseInsensitiveCompare(NS("gzip")) == NSOrderedSame && request->data()->length()) {
        Ref<NSError> error;
        // Unpacking comes before the status check, so the body put into an HTTP error is readable
        // too. A null result, whatever the status, fails the request.
        Ref<NSData> unpacked = decompressedGzipData_maximumLength_error(request->data(), kMaximumReplyLength, &error);
        if (!unpacked) {
            connection_didFailWithError(connection, error);
            return;
        }
        request->data()->setLength(0);
        request->data()->appendData(unpacked);
    }
    // For example 207, the usual PROPFIND answer, succeeds, while 304 and 401 become errors whose
    // code is the status.
    if (status >= 200 && status <= 299) {
        _doneWithRequest_forConnection(request, connection);
        return;
    }
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(
        JKWDavConnectionErrorDomain, status,
        NSDictionary::dictionaryWithPairs(
            {{NSLocalizedDescriptionKey, NSHTTPURLResponse::localizedStringForStatusCode(status)},
             {JKWDavResponseDataErrorKey, NSData::dataWithData(request->data())}}));
    connection_didFailWithError(connection, error);
}

void JKWDavRequestor::connection_didFailWithError(NSURLConnection* connection, NSError* error) {
    Ref<JKWDavRequest> request(requestFor(connection));
    if (!request)
        return;
    request->setError(error);
    _doneWithRequest_forConnection(request, connection);
}

void JKWDavRequestor::_doneWithRequest_forConnection(JKWDavRequest* request, NSURLConnection* connection) {
    // The completion operation may release the last outside reference to this object, and removal
    // from the queue may release the connection; these two references keep both valid to the end.
    Ref<JKWDavRequestor> keep(this);
    Ref<NSURLConnection> finished(connection);
    // The completion runs while its connection is still queued. A request it queues therefore sees
    // a count of at least 2 and does not start itself; the last lines here start the head of the
    // queue after removal. Removing first would let the new request start inside the completion
    // and then be started again below.
    if (JKWDavCompletion selector = request->selector())
        (this->*selector)(request);
    _connectionMap.erase(finished.get());
    _requestQueue->removeObjectIdenticalTo(finished);
    if (_requestQueue->count() && !_cancelled)
        cast<NSURLConnection>(_requestQueue->objectAtIndex(0))->start();
}
