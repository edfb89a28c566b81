/*
 * Drives a chain of requests in which each answer picks the next one. start() sends the current
 * state's request, the connection's callbacks gather status, tag and body, and
 * connectionDidFinishLoading() picks a block, runs it and calls start() again for the state it
 * names. While _redirectHandling is set, response and data are dropped and the end of loading
 * belongs to the redirect block. Methods that can end a run hold a reference to the machine, as
 * the delegate may release it during the call.
 */
#include "foundation/HTTP/TQHTTPStateMachine.h"

#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"
#include "platform/URLLoading/NSURL+Resolving.h"

VORN_DEFINE_CLASS(TQHTTPStateMachine, NSObject)

namespace {

// The preference is read once, on first use, so a later change has no effect in a running process.
NSInteger logLevel() {
    static const NSInteger level = TQPreference::preferenceForKey(NS("TQHTTPStateMachineLogLevel"))->integerValue();
    return level;
}

}  // namespace

Ref<TQHTTPStateMachine> TQHTTPStateMachine::initWithRootURL_delegate(NSURL* rootURL,
                                                                     TQHTTPStateMachineDelegate* delegate) {
    auto machine = make<TQHTTPStateMachine>();
    machine->_rootURL = rootURL;
    machine->_delegate = delegate;
    machine->_states = NSMutableSet::set();
    machine->_responseData = NSMutableData::data();
    return machine;
}

// The connection reports to this object, so one still loading is cancelled before the machine goes
// away.
TQHTTPStateMachine::~TQHTTPStateMachine() {
    if (_activeConnection)
        _activeConnection->cancel();
}

TQHTTPState* TQHTTPStateMachine::addStateWithName(NSString* name) {
    Ref<TQHTTPState> state = TQHTTPState::initWithName(name);
    _states->addObject(state);
    // The set keeps the state alive for the machine's life.
    return cast<TQHTTPState>(_states->member(state));
}

void TQHTTPStateMachine::start() {
    Ref<TQHTTPStateMachine> keep(this);
    Ref<TQHTTPState> state = _currentState;
    if (!state)
        return;
    Ref<NSURL> url = state->relativePath()
                         ? NSURL_Resolving::URLWithString_relativeToURL(state->relativePath(), _rootURL)
                         : _rootURL;
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL(url);
    if (state->httpMethod())
        request->setHTTPMethod(state->httpMethod());
    // The block runs before the reset below, so it can still read the previous answer's body and
    // tag. If it answers false, that answer stays readable after the run has completed.
    if (state->setupRequest() && !state->setupRequest()(request)) {
        _delegate->httpStateMachineCompleted(this);
        return;
    }
    _responseData->setLength(0);
    _responseETag = nullptr;
    _redirectHandling = false;
    if (logLevel() > 0)
        NSLog(NS("HTTP: sending request for state=%@"), state->name());
    _activeConnection = NSURLConnection::connectionWithRequest_delegate(cast<NSURLRequest>(request->copy()), this);
}

void TQHTTPStateMachine::cancel() {
    Ref<TQHTTPStateMachine> keep(this);
    // Set before cancelling, so that a response or data still delivered is ignored; start() clears
    // it again. The delegate is told even when nothing was in flight.
    _redirectHandling = true;
    if (Ref<NSURLConnection> connection = std::move(_activeConnection))
        connection->cancel();
    _delegate->httpStateMachineCompleted(this);
}

void TQHTTPStateMachine::invalidate() {
    Ref<NSArray> states = _states->allObjects();
    for (NSUInteger index = 0; index < states->count(); ++index)
        cast<TQHTTPState>(states->objectAtIndex(index))->invalidate();
}

// Without a redirect response this is the ordinary first request, which passes unchanged. A state
// with its own redirect block refuses the redirect without asking the delegate; the null answer
// ends loading at the redirect itself, and connectionDidFinishLoading() then runs that block.
Ref<NSURLRequest> TQHTTPStateMachine::connection_willSendRequest_redirectResponse(NSURLConnection*,
                                                                                 NSURLRequest* request,
                                                                                 NSURLResponse* redirectResponse) {
    if (!redirectResponse)
        return request;
    Ref<NSURLRequest> answer;
    if (!_currentState->redirect())
        answer = _delegate->httpStateMachine_shouldSendRequest_forRedirect(this, request, redirectResponse);
    _redirectHandling = !answer;
    return answer;
}

void TQHTTPStateMachine::connection_didReceiveAuthenticationChallenge(NSURLConnection*,
                                                                      NSURLAuthenticationChallenge* challenge) {
    // A second challenge means the credential was refused. Going on without one lets the server's
    // 401 arrive as an ordinary answer, which the state's blocks can handle.
    if (challenge->previousFailureCount() > 0) {
        challenge->sender()->continueWithoutCredentialForAuthenticationChallenge(challenge);
        return;
    }
    challenge->sender()->useCredential_forAuthenticationChallenge(
        NSURLCredential::credentialWithUser_password_persistence(_username, _password, NSURLCredentialPersistenceNone),
        challenge);
}

void TQHTTPStateMachine::connection_didReceiveResponse(NSURLConnection*, NSURLResponse* response) {
    if (_redirectHandling)
        return;
    auto* http = cast<NSHTTPURLResponse>(response);
    // A response that is not HTTP counts as status 0, which is outside 200 to 299 and so ends as a
    // failure unless a block is set for 0.
    _statusCode = http ? http->statusCode() : 0;
    if (http && _statusCode >= 200 && _statusCode <= 299)
        _responseETag = http->valueForHTTPHeaderField(NS("Etag"));
    if (logLevel() > 0)
        NSLog(NS("HTTP: state=%@ response: %ld %@"), _currentState->name(), _statusCode,
              NSHTTPURLResponse::localizedStringForStatusCode(_statusCode));
}

void TQHTTPStateMachine::connection_didReceiveData(NSURLConnection*, NSData* data) {
    if (!_redirectHandling)
        _responseData->appendData(data);
}

void TQHTTPStateMachine::connectionDidFinishLoading(NSURLConnection*) {
    Ref<TQHTTPStateMachine> keep(this);
    // Cleared before any block or delegate call, since those may call start() and store a new
    // connection here.
    _activeConnection = nullptr;
    Ref<TQHTTPState> state = _currentState;
    // Only the lookup treats 409 as 404: a block set for 409 is not found, while statusCode() and
    // the error code below stay 409.
    NSInteger key = _statusCode == 409 ? 404 : _statusCode;
    bool success = _statusCode >= 200 && _statusCode <= 299;
    // A copy, so the running block survives if it invalidates its state or replaces its own
    // transition.
    TQHTTPStateTransition block;
    if (_redirectHandling) {
        block = state->redirect();
    } else if (auto found = state->transitions().find(key); found != state->transitions().end()) {
        block = found->second;
    } else {
        block = success ? state->success() : state->failure();
    }
    if (!block) {
        if (success || _redirectHandling)
            _delegate->httpStateMachineCompleted(this);
        else
            _delegate->httpStateMachine_failedWithError(
                this, NSError::errorWithDomain_code_userInfo(
                          TQHTTPStateMachineErrorDomain, _statusCode,
                          NSDictionary::dictionaryWithObject_forKey(
                              NSHTTPURLResponse::localizedStringForStatusCode(_statusCode), NSLocalizedDescriptionKey)));
        return;
    }
    TQHTTPState* next = block();
    if (!next) {
        _delegate->httpStateMachineCompleted(this);
        return;
    }
    // Pausing tells the delegate nothing and keeps the current state, so the next start() sends
    // the same request again unless another state is set first.
    if (next == TQHTTPStatePaused())
        return;
    _currentState = next;
    start();
}

void TQHTTPStateMachine::connection_didFailWithError(NSURLConnection*, NSError* error) {
    Ref<TQHTTPStateMachine> keep(this);
    _activeConnection = nullptr;
    _delegate->httpStateMachine_failedWithError(this, error);
}
