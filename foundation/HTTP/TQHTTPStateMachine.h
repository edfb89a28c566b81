#pragma once
// Runs a sequence of HTTP requests against one server as a table of states: each state's request
// is sent, its answer (status, body, entity tag) collected, and the block chosen by the status
// names the next state, until a block answers none (completed), no block fits a failing status
// or the connection fails (failed), or a block answers TQHTTPStatePaused(). Everything happens on
// the thread that calls start, through its run loop.
#include "foundation/HTTP/TQHTTPState.h"
#include "platform/Foundation/NSSet.h"
#include "platform/URLLoading/NSURLConnection.h"

class TQHTTPStateMachine;

inline constexpr NSString* TQHTTPStateMachineErrorDomain = NS("com.tarvelworks.framework.TarvelFoundation.HTTPStatus");

class TQHTTPStateMachineDelegate {
public:
    virtual void httpStateMachineCompleted(TQHTTPStateMachine* machine) = 0;
    virtual void httpStateMachine_failedWithError(TQHTTPStateMachine* machine, NSError* error) = 0;
    // The request to send for a redirect, or null not to follow it.
    virtual Ref<NSURLRequest> httpStateMachine_shouldSendRequest_forRedirect(TQHTTPStateMachine* machine,
                                                                            NSURLRequest* request,
                                                                            NSURLResponse* redirectResponse) = 0;

protected:
    ~TQHTTPStateMachineDelegate() = default;
};

class TQHTTPStateMachine : public NSObject, public NSURLConnectionDelegate {
    VORN_DECLARE_CLASS(TQHTTPStateMachine)
public:
    // The delegate is not held.
    static Ref<TQHTTPStateMachine> initWithRootURL_delegate(NSURL* rootURL, TQHTTPStateMachineDelegate* delegate);
    ~TQHTTPStateMachine() override;

    // A new state kept by the machine for its life.
    TQHTTPState* addStateWithName(NSString* name);
    // Sends the current state's request.
    void start();
    // Drops the request in flight and tells the delegate the run completed.
    void cancel();
    // Invalidates every state, breaking the references their blocks hold.
    void invalidate();

    NSURL* rootURL() const { return _rootURL; }
    NSString* username() const { return _username; }
    void setUsername(NSString* username) { _username = username; }
    NSString* password() const { return _password; }
    void setPassword(NSString* password) { _password = password; }
    TQHTTPState* currentState() const { return _currentState; }
    void setCurrentState(TQHTTPState* state) { _currentState = state; }
    NSInteger statusCode() const { return _statusCode; }
    NSString* responseETag() const { return _responseETag; }
    NSData* responseData() const { return _responseData; }

    Ref<NSURLRequest> connection_willSendRequest_redirectResponse(NSURLConnection* connection, NSURLRequest* request,
                                                                 NSURLResponse* redirectResponse) override;
    void connection_didReceiveAuthenticationChallenge(NSURLConnection* connection,
                                                      NSURLAuthenticationChallenge* challenge) override;
    void connection_didReceiveResponse(NSURLConnection* connection, NSURLResponse* response) override;
    void connection_didReceiveData(NSURLConnection* connection, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection* connection) override;
    void connection_didFailWithError(NSURLConnection* connection, NSError* error) override;

private:
    Ref<NSURL> _rootURL;
    Ref<NSString> _username;
    Ref<NSString> _password;
    TQHTTPStateMachineDelegate* _delegate = nullptr;
    Ref<NSURLConnection> _activeConnection;
    Ref<TQHTTPState> _currentState;
    Ref<NSMutableSet> _states;
    NSInteger _statusCode = 0;
    Ref<NSString> _responseETag;
    Ref<NSMutableData> _responseData;
    bool _redirectHandling = false;
};
