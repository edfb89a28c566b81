/*
 * Runs one load as a small state machine. The request goes out through a transfer on the thread's
 * engine, whose progress comes back in deliverTransferProgress and is passed on as response,
 * upload progress, data and ending, in that order. A followed redirect or an accepted challenge
 * drops the current transfer and sends again, so one load may use several transfers in turn.
 * Answers to a challenge may come inside the delegate call or later, and all meet in
 * answerChallenge. Because a delegate may cancel from within a call, the state is checked again
 * before the transfer is used further.
 */
#include "platform/URLLoading/NSURLConnection.h"

#include <cerrno>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/URLLoading/NSURL+Resolving.h"
#include "platform/URLLoading/NSURLCredentialStorage.h"
#include "platform/URLLoading/NSURLError.h"
#include "platform/URLLoading/URLTransferEngine.h"
#include "platform/URLLoading/WWWAuthenticateHeader.h"

VORN_DEFINE_CLASS(NSURLConnection, NSObject)

void NSURLConnectionDelegate::connection_willSendRequestForAuthenticationChallenge(
    NSURLConnection* connection, NSURLAuthenticationChallenge* challenge) {
    // A delegate may override either challenge method; one that overrides neither ends in the
    // default handling below.
    connection_didReceiveAuthenticationChallenge(connection, challenge);
}

void NSURLConnectionDelegate::connection_didReceiveAuthenticationChallenge(NSURLConnection*,
                                                                           NSURLAuthenticationChallenge* challenge) {
    challenge->sender()->performDefaultHandlingForAuthenticationChallenge(challenge);
}

namespace {

// Counted over the whole load and raised before the comparison: the sixteenth redirect is still
// followed, the seventeenth fails the load.
constexpr int maximumRedirects = 16;

// Other 3xx statuses, such as 304, are delivered as ordinary responses.
bool isRedirectStatus(NSInteger status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

NSInteger defaultPort(NSString* scheme) { return scheme && scheme->isEqualToString(NS("https")) ? 443 : 80; }

// Filling in the default port lets an https URL without a port and one that spells out 443 count
// as the same server.
NSInteger portOf(NSURL* url) { return url->port() ? url->port()->intValue() : defaultPort(url->scheme()); }

bool equalStrings(NSString* a, NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

NSInteger errorCodeForResult(CURLcode result) {
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return NSURLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return NSURLErrorBadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
        return NSURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return NSURLErrorCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return NSURLErrorTimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return NSURLErrorNetworkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
        return NSURLErrorBadServerResponse;
    // A certificate that failed verification gets here only when the transfer recorded no failed
    // trust; otherwise deliverTransferProgress has already turned it into a challenge.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return NSURLErrorSecureConnectionFailed;
    default:
        return NSURLErrorUnknown;
    }
}

// A connection refused because the machine has no route at all (no network, or no interface up)
// is told apart from a server that refused it.
NSInteger errorCodeForTransfer(URLTransfer* transfer) {
    long osErrno = 0;
    if (transfer->result == CURLE_COULDNT_CONNECT && transfer->easy &&
        curl_easy_getinfo(transfer->easy, CURLINFO_OS_ERRNO, &osErrno) == CURLE_OK &&
        (osErrno == ENETUNREACH || osErrno == ENETDOWN))
        return NSURLErrorNotConnectedToInternet;
    return errorCodeForResult(transfer->result);
}

// What a person is told of a failed transfer; curl's own words, which name its internals, go to
// the log only.
NSString* plainDescriptionOfCode(NSInteger code) {
    switch (code) {
    case NSURLErrorUnsupportedURL:
        return NS("The address is not one that can be opened.");
    case NSURLErrorBadURL:
        return NS("The address is not valid.");
    case NSURLErrorCannotFindHost:
        return NS("A server with the specified name could not be found.");
    case NSURLErrorCannotConnectToHost:
        return NS("Could not connect to the server.");
    case NSURLErrorNotConnectedToInternet:
        return NS("The Internet connection appears to be offline.");
    case NSURLErrorTimedOut:
        return NS("The server did not answer in time.");
    case NSURLErrorNetworkConnectionLost:
        return NS("The connection to the server was lost.");
    case NSURLErrorBadServerResponse:
        return NS("The server sent an answer that could not be understood.");
    case NSURLErrorSecureConnectionFailed:
        return NS("A secure connection to the server could not be made.");
    default:
        return NS("The server could not be reached.");
    }
}

}  // namespace

// The request is copied, so a caller that later changes a mutable one does not alter the load. A
// delegate that is not an NSObject leaves _delegateOwner null: nothing here keeps it alive, and it
// must outlive the load by other means.
NSURLConnection::NSURLConnection(NSURLRequest* request, NSURLConnectionDelegate* delegate)
    : _originalRequest(cast<NSURLRequest>(request->copy())),
      _currentRequest(_originalRequest),
      _delegate(delegate),
      _delegateOwner(dynamic_cast<NSObject*>(delegate)) {}

NSURLConnection::~NSURLConnection() = default;

Ref<NSURLConnection> NSURLConnection::connectionWithRequest_delegate(NSURLRequest* request,
                                                                    NSURLConnectionDelegate* delegate) {
    return initWithRequest_delegate_startImmediately(request, delegate, true);
}

Ref<NSURLConnection> NSURLConnection::initWithRequest_delegate_startImmediately(NSURLRequest* request,
                                                                               NSURLConnectionDelegate* delegate,
                                                                               bool startImmediately) {
    if (!request)
        return nullptr;
    Ref<NSURLConnection> connection = Ref<NSURLConnection>::adopt(new NSURLConnection(request, delegate));
    // start consults the delegate before it returns, so the delegate may hear of the connection
    // before the caller has received it.
    if (startImmediately)
        connection->start();
    return connection;
}

void NSURLConnection::start() {
    // A second start does nothing, and neither does a start after cancel, which leaves the state
    // at Done.
    if (_state != State::Created)
        return;
    // The delegate may let go of the last outside reference during a call; this one keeps the
    // object alive until the method returns.
    Ref<NSURLConnection> keep(this);
    _state = State::Loading;
    _runLoop = NSRunLoop::currentRunLoop();
    Ref<NSURLRequest> request = _currentRequest;
    if (_delegate) {
        request = _delegate->connection_willSendRequest_redirectResponse(this, _currentRequest, nullptr);
        // The delegate cancelled during the call, and endLoad has already cleaned up.
        if (_state != State::Loading)
            return;
    }
    // Refusing the first request ends the load silently: there is no response to deliver, and the
    // delegate hears neither a finish nor a failure.
    if (!request) {
        endLoad();
        return;
    }
    // A server whose protection space this process knows gets its credential at once, instead of
    // refusing a first request without one (and an upload's body with it).
    NSURLCredentialStorage::sharedCredentialStorage().credentialForServerOfURL(request->URL(), &_credential,
                                                                               &_credentialSpace);
    sendRequest(request);
}

void NSURLConnection::cancel() {
    Ref<NSURLConnection> keep(this);
    if (_state == State::Done)
        return;
    endLoad();
}

// Common path for the first request, a redirect and the repeat after a challenge. What belongs to
// one transfer is reset here, while the redirect count, the credential and the accepted
// fingerprint last for the whole load.
void NSURLConnection::sendRequest(NSURLRequest* request) {
    _currentRequest = request;
    _responseDelivered = false;
    _heldResponse = nullptr;
    NSURL* url = request->URL();
    // Host, scheme and port must all match before the credential goes along. After a redirect from
    // port 443 to port 8443 on the same host, the request is sent without it.
    bool sameServer = _credentialSpace && url && equalStrings(url->host(), _credentialSpace->host()) &&
                      equalStrings(url->scheme(), _credentialSpace->protocol()) &&
                      portOf(url) == _credentialSpace->port();
    // Remembered so that a later 401 can be counted as a refusal of this credential, and another
    // status taken as its acceptance.
    _sentCredential = sameServer && _credential;
    _transfer = URLTransfer::transferForRequest(request, _sentCredential ? _credential.get() : nullptr,
                                                _credentialSpace ? _credentialSpace->authenticationMethod() : nullptr,
                                                _acceptedFingerprint);
    if (!_transfer) {
        failWithError(errorWithCode(NSURLErrorBadURL, NS("bad URL")));
        return;
    }
    URLTransferEngine::currentEngine()->addTransfer(_transfer.get(), this);
}

void NSURLConnection::stopTransfer() {
    // Moved out first, so that _transfer is already null while the transfer is being destroyed.
    std::unique_ptr<URLTransfer> transfer = std::move(_transfer);
    transfer.reset();
}

// Tells whether the load still runs on the transfer the caller began with. The pointer is only
// compared, never followed, so it may be one that a delegate call has caused to be destroyed.
bool NSURLConnection::stillLoading(URLTransfer* transfer) const {
    return _state == State::Loading && _transfer.get() == transfer;
}

void NSURLConnection::deliverTransferProgress() {
    Ref<NSURLConnection> keep(this);
    // A delegate that runs the run loop can bring the engine back here in the middle of a
    // delivery. The nested call leaves at once, before the guard below exists, so it does not
    // clear the outer call's flag.
    if (_delivering)
        return;
    _delivering = true;
    // Clears the flag on each return path. It is declared after keep and therefore destroyed
    // before it, so the connection still exists when the flag is written.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_delivering};

    URLTransfer* transfer = _transfer.get();
    // While a challenge waits for its answer the state is not Loading, so nothing is delivered and
    // the transfer keeps what it has gathered.
    if (!stillLoading(transfer))
        return;
    // The test for a held response stops the same headers from being examined again on each call
    // while the body comes in.
    if (transfer->responseReady && !_responseDelivered && !_heldResponse) {
        auto response = make<NSHTTPURLResponse>(_currentRequest->URL(), static_cast<NSInteger>(transfer->statusCode),
                                                transfer->headerFields);
        Ref<NSString> method;
        Ref<NSString> realm;
        // A redirect status without a Location header, or a 401 whose header cannot be parsed, is
        // delivered like any other response.
        bool redirect = isRedirectStatus(response->statusCode()) && response->valueForHTTPHeaderField(NS("Location"));
        bool challenge = response->statusCode() == 401 &&
                         parseWWWAuthenticateHeader(response->valueForHTTPHeaderField(NS("WWW-Authenticate")), &method, &realm);
        if (redirect || challenge) {
            // With _responseDelivered still false, the body stays in pendingData. If a 302 brings
            // 200 bytes, they are dropped when the redirect is followed and delivered when it is
            // refused.
            _heldResponse = response;
        } else {
            // Any status but 401 shows that the server took the credential, even a 404, so it is
            // stored for later loads.
            if (_sentCredential && response->statusCode() != 401)
                NSURLCredentialStorage::sharedCredentialStorage().setDefaultCredential_forProtectionSpace(
                    _credential, _credentialSpace);
            _responseDelivered = true;
            deliverResponse(response);
            if (!stillLoading(transfer))
                return;
        }
    }
    if (transfer->bodyBytesSent > transfer->bodyBytesReported) {
        // With 5000 bytes sent and 3000 already reported, the delegate hears of 2000 written and
        // 5000 in total.
        int64_t step = transfer->bodyBytesSent - transfer->bodyBytesReported;
        transfer->bodyBytesReported = transfer->bodyBytesSent;
        if (_delegate) {
            int64_t expected = transfer->body ? static_cast<int64_t>(transfer->body->length()) : -1;
            _delegate->connection_didSendBodyData_totalBytesWritten_totalBytesExpectedToWrite(
                this, step, transfer->bodyBytesSent, expected);
        }
        if (!stillLoading(transfer))
            return;
    }
    if (_responseDelivered && transfer->pendingData && transfer->pendingData->length()) {
        // Taken out of the transfer before the delegate is called, so the same bytes are not
        // delivered twice.
        Ref<NSData> data = std::move(transfer->pendingData);
        deliverData(data);
        if (!stillLoading(transfer))
            return;
    }
    if (!transfer->done)
        return;
    // Tested ahead of the result, so that a certificate that failed verification becomes a
    // question to the delegate and not a plain error.
    if (transfer->failedTrust) {
        challengeServerTrust();
    } else if (transfer->result != CURLE_OK) {
        const NSInteger code = errorCodeForTransfer(transfer);
        // curl may leave its error buffer empty; the general text for the result code is logged
        // then.
        NSLog(NS("Loading from %@ failed (%ld): %s"), _currentRequest->URL()->host(), long(code),
              transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(transfer->result));
        failWithError(errorWithCode(code, plainDescriptionOfCode(code)));
    } else if (_heldResponse) {
        finishHeldResponse();
    } else {
        finishLoading();
    }
}

// Both helpers return true when they have dealt with the load, be it by a new request, a failure,
// a cancellation or a challenge, and false when the held response itself is to be the answer.
void NSURLConnection::finishHeldResponse() {
    // This reference keeps the response alive although the calls below may clear _heldResponse.
    Ref<NSHTTPURLResponse> response = _heldResponse;
    if (isRedirectStatus(response->statusCode())) {
        if (!followRedirect(response))
            deliverHeldResponseAsFinal();
        return;
    }
    if (!challengeForCredentials(response))
        deliverHeldResponseAsFinal();
}

// Response, body and finish go out in one pass, because a response is acted on only after its
// transfer has completed.
void NSURLConnection::deliverHeldResponseAsFinal() {
    URLTransfer* transfer = _transfer.get();
    Ref<NSHTTPURLResponse> response = std::move(_heldResponse);
    _state = State::Loading;
    _responseDelivered = true;
    deliverResponse(response);
    if (!stillLoading(transfer))
        return;
    if (transfer && transfer->pendingData && transfer->pendingData->length()) {
        Ref<NSData> data = std::move(transfer->pendingData);
        deliverData(data);
        if (!stillLoading(transfer))
            return;
    }
    finishLoading();
}

bool NSURLConnection::followRedirect(NSHTTPURLResponse* response) {
    NSURL* from = _currentRequest->URL();
    Ref<NSURL> to = NSURL_Resolving::URLWithString_relativeToURL(response->valueForHTTPHeaderField(NS("Location")), from);
    // A Location that does not resolve to a URL with a scheme makes the redirect response the
    // answer.
    if (!to || !to->scheme())
        return false;
    // Every scheme other than https counts as leaving, not http alone.
    if (equalStrings(from->scheme(), NS("https")) && !equalStrings(to->scheme(), NS("https"))) {
        NSLog(NS("Refusing the redirect of %@ to %@: it would leave a secure connection."), from, to);
        return false;
    }
    if (++_redirectCount > maximumRedirects) {
        failWithError(errorWithCode(NSURLErrorHTTPTooManyRedirects, NS("too many HTTP redirects")));
        // The failure has already ended the load; returning false would have the held response
        // delivered as well.
        return true;
    }
    Ref<NSMutableURLRequest> proposed = _currentRequest->mutableRequest();
    proposed->setURL(to);
    NSInteger status = response->statusCode();
    bool post = equalStrings(_currentRequest->HTTPMethod(), NS("POST"));
    // A 303 turns any method into GET, a 301 or 302 only POST, and 307 and 308 change nothing. A
    // POST answered by 302 becomes a GET without a body, while a PUT stays a PUT.
    if (status == 303 || ((status == 301 || status == 302) && post)) {
        proposed->setHTTPMethod(NS("GET"));
        proposed->setHTTPBody(nullptr);
    }
    Ref<NSURLRequest> request = cast<NSURLRequest>(proposed->copy());
    if (_delegate) {
        request = _delegate->connection_willSendRequest_redirectResponse(this, request, response);
        if (_state != State::Loading)
            return true;
    }
    if (!request)
        return false;
    // Stopped only after the delegate has agreed, since a refusal still needs the body this
    // transfer holds.
    stopTransfer();
    sendRequest(request);
    return true;
}

bool NSURLConnection::challengeForCredentials(NSHTTPURLResponse* response) {
    Ref<NSString> method;
    Ref<NSString> realm;
    if (!parseWWWAuthenticateHeader(response->valueForHTTPHeaderField(NS("WWW-Authenticate")), &method, &realm))
        return false;
    NSURL* url = _currentRequest->URL();
    auto space = make<NSURLProtectionSpace>(url->host(), portOf(url), url->scheme(), realm, method);
    Ref<NSURLCredential> proposed;
    // The credential just sent was refused by the very space it was meant for. It leaves the
    // storage so that other loads do not repeat it, and is proposed again with a higher count: two
    // wrong answers in a row give challenges with counts 0, 1 and 2. A different realm or method
    // starts again at 0.
    if (_sentCredential && _credentialSpace && _credentialSpace->isEqual(space)) {
        ++_failureCount;
        proposed = _credential;
        NSURLCredentialStorage::sharedCredentialStorage().removeCredential_forProtectionSpace(_credential, space);
    } else {
        _failureCount = 0;
        // A user named in the URL is only proposed. The delegate has to answer with it, as default
        // handling sends no credential.
        if (url->user())
            proposed = NSURLCredential::credentialWithUser_password_persistence(url->user(), url->password(),
                                                                              NSURLCredentialPersistenceNone);
    }
    // State and pending challenge are set before the delegate is called, because it may answer
    // inside the call and answerChallenge accepts nothing otherwise.
    _state = State::Challenged;
    _pendingChallenge =
        make<NSURLAuthenticationChallenge>(space, proposed, _failureCount, response, nullptr, this, this);
    // An immediate answer clears _pendingChallenge, so a local reference holds the challenge while
    // the delegate is still using it.
    Ref<NSURLAuthenticationChallenge> challenge = _pendingChallenge;
    if (_delegate)
        _delegate->connection_willSendRequestForAuthenticationChallenge(this, challenge);
    else
        performDefaultHandlingForAuthenticationChallenge(challenge);
    return true;
}

void NSURLConnection::challengeServerTrust() {
    NSURL* url = _currentRequest->URL();
    SecTrust* trust = _transfer->failedTrust;
    auto space = make<NSURLProtectionSpace>(url->host(), portOf(url), url->scheme(), nullptr,
                                            NSURLAuthenticationMethodServerTrust, trust);
    // Carried by the challenge and reported as the load's failure if the trust is not accepted.
    Ref<NSError> error = errorWithCode(NSURLErrorServerCertificateUntrusted, trust->verificationErrorString());
    _state = State::Challenged;
    _pendingChallenge = make<NSURLAuthenticationChallenge>(space, nullptr, 0, nullptr, error, this, this);
    Ref<NSURLAuthenticationChallenge> challenge = _pendingChallenge;
    if (_delegate)
        _delegate->connection_willSendRequestForAuthenticationChallenge(this, challenge);
    else
        performDefaultHandlingForAuthenticationChallenge(challenge);
}

void NSURLConnection::answerChallenge(NSURLAuthenticationChallenge* challenge, NSURLCredential* credential,
                                      bool cancelled) {
    Ref<NSURLConnection> keep(this);
    // Drops a second answer, one that comes after the load has ended, and one for a challenge that
    // is no longer the pending one.
    if (_state != State::Challenged || challenge != _pendingChallenge)
        return;
    Ref<NSURLAuthenticationChallenge> answered = std::move(_pendingChallenge);
    NSURLProtectionSpace* space = answered->protectionSpace();
    bool serverTrust = space->authenticationMethod()->isEqualToString(NSURLAuthenticationMethodServerTrust);
    // Set back before anything is delivered, since stillLoading holds only in this state.
    _state = State::Loading;
    if (cancelled) {
        failWithError(errorWithCode(serverTrust ? NSURLErrorCancelled : NSURLErrorUserCancelledAuthentication,
                                    NS("cancelled")));
        return;
    }
    if (serverTrust) {
        SecTrust* trust = credential ? credential->trust() : nullptr;
        Ref<NSString> fingerprint = trust ? trust->certificateFingerprint() : nullptr;
        Ref<NSString> presented = space->serverTrust()->certificateFingerprint();
        // The credential must carry a trust with the same fingerprint as the certificate
        // presented. A missing fingerprint on either side, or a user and password credential,
        // fails with the verification error.
        if (!fingerprint || !presented || !fingerprint->isEqualToString(presented)) {
            failWithError(answered->error());
            return;
        }
        // Has to be stored before the request is repeated, because sendRequest hands it to the new
        // transfer.
        _acceptedFingerprint = fingerprint;
        stopTransfer();
        sendRequest(_currentRequest);
        return;
    }
    // Without a user there is nothing to send, so the 401 and its body become the answer. A user
    // without a password is still tried.
    if (!credential || !credential->user()) {
        deliverHeldResponseAsFinal();
        return;
    }
    // Both are set before sending: sendRequest attaches the credential only if the URL matches
    // this space, which was built from the same request.
    _credential = credential;
    _credentialSpace = space;
    stopTransfer();
    sendRequest(_currentRequest);
}

void NSURLConnection::useCredential_forAuthenticationChallenge(NSURLCredential* credential,
                                                               NSURLAuthenticationChallenge* challenge) {
    answerChallenge(challenge, credential, false);
}

void NSURLConnection::continueWithoutCredentialForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) {
    answerChallenge(challenge, nullptr, false);
}

void NSURLConnection::cancelAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) {
    answerChallenge(challenge, nullptr, true);
}

// Also reached from the connection itself when it has no delegate, and from a delegate that
// overrides neither challenge method.
void NSURLConnection::performDefaultHandlingForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) {
    answerChallenge(challenge, nullptr, false);
}

void NSURLConnection::deliverResponse(NSHTTPURLResponse* response) {
    if (_delegate)
        _delegate->connection_didReceiveResponse(this, response);
}

void NSURLConnection::deliverData(NSData* data) {
    if (_delegate)
        _delegate->connection_didReceiveData(this, data);
}

void NSURLConnection::finishLoading() {
    Ref<NSURLConnection> keep(this);
    // endLoad clears the delegate and its owner, so both are copied first to make the last call
    // possible. Ending before telling means that a cancel from inside that call finds the load
    // Done and does nothing.
    Ref<NSObject> owner = _delegateOwner;
    NSURLConnectionDelegate* delegate = _delegate;
    endLoad();
    if (delegate)
        delegate->connectionDidFinishLoading(this);
}

void NSURLConnection::failWithError(NSError* error) {
    Ref<NSURLConnection> keep(this);
    // The error is held too, so that it outlives whatever endLoad releases.
    Ref<NSError> kept(error);
    Ref<NSObject> owner = _delegateOwner;
    NSURLConnectionDelegate* delegate = _delegate;
    endLoad();
    if (delegate)
        delegate->connection_didFailWithError(this, kept);
}

void NSURLConnection::endLoad() {
    _state = State::Done;
    // The challenge holds this connection as its sender's owner; dropping it here breaks the cycle
    // when no answer ever came.
    _pendingChallenge = nullptr;
    stopTransfer();
    _delegate = nullptr;
    _delegateOwner = nullptr;
}

Ref<NSError> NSURLConnection::errorWithCode(NSInteger code, NSString* description) {
    // This is the request last sent, so after a redirect the error names the new address and not
    // the original one.
    NSURL* url = _currentRequest->URL();
    return NSError::errorWithDomain_code_userInfo(
        NSURLErrorDomain, code,
        NSDictionary::dictionaryWithPairs({{NSLocalizedDescriptionKey, description},
                                           {NSURLErrorFailingURLErrorKey, url},
                                           {NSURLErrorFailingURLStringErrorKey, url->absoluteString()}}));
}
