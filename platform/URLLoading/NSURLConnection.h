#pragma once
// Loads one URL request over HTTP or HTTPS and reports to its delegate on the run loop of the
// thread that started it, in the default mode. Redirects and authentication challenges go to the
// delegate, which decides: a redirect is followed with the request the delegate answers (the
// proposed one unless it says otherwise) and a challenge is answered through its sender. A
// redirect from https to http is never followed: the redirect response ends the load. Server
// certificates are always verified; one that fails verification reaches the delegate as a
// server-trust challenge, and only a credential for that trust lets the load go on.
//
// The connection holds its delegate until it finishes, fails or is cancelled. Transfers run on
// the thread's transfer engine (URLTransferEngine.h), which waits on its sockets through the
// run loop; no delegate call is made from inside the engine, so a delegate may cancel, start
// other loads or run the loop again.
#include <memory>

#include "platform/Foundation/NSError.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "platform/URLLoading/NSURLRequest.h"
#include "platform/URLLoading/NSURLResponse.h"

class NSRunLoop;
class NSURLConnection;
struct URLTransfer;

// Every operation is optional; the defaults do what a delegate that does not answer would.
class NSURLConnectionDelegate {
public:
    // The request to send in place of the proposed one, or null to refuse the redirect, in which
    // case the redirect response is the load's answer. Also called, without a redirect response,
    // before the first request.
    virtual Ref<NSURLRequest> connection_willSendRequest_redirectResponse(NSURLConnection*, NSURLRequest* request,
                                                                         NSURLResponse*) {
        return request;
    }
    // By default handed to connection_didReceiveAuthenticationChallenge.
    virtual void connection_willSendRequestForAuthenticationChallenge(NSURLConnection* connection,
                                                                      NSURLAuthenticationChallenge* challenge);
    // By default handled as the connection would without a delegate.
    virtual void connection_didReceiveAuthenticationChallenge(NSURLConnection*,
                                                              NSURLAuthenticationChallenge* challenge);
    virtual void connection_didCancelAuthenticationChallenge(NSURLConnection*, NSURLAuthenticationChallenge*) {}
    virtual void connection_didReceiveResponse(NSURLConnection*, NSURLResponse*) {}
    virtual void connection_didReceiveData(NSURLConnection*, NSData*) {}
    // bytesWritten since the last report; expected is -1 when unknown.
    virtual void connection_didSendBodyData_totalBytesWritten_totalBytesExpectedToWrite(NSURLConnection*,
                                                                                        int64_t /*bytesWritten*/,
                                                                                        int64_t /*total*/,
                                                                                        int64_t /*expected*/) {}
    virtual void connectionDidFinishLoading(NSURLConnection*) {}
    virtual void connection_didFailWithError(NSURLConnection*, NSError*) {}

protected:
    ~NSURLConnectionDelegate() = default;
};

class NSURLConnection : public NSObject, public NSURLAuthenticationChallengeSender {
    VORN_DECLARE_CLASS(NSURLConnection)
public:
    // Starts at once.
    [[nodiscard]] static Ref<NSURLConnection> connectionWithRequest_delegate(NSURLRequest* request,
                                                                            NSURLConnectionDelegate* delegate);
    [[nodiscard]] static Ref<NSURLConnection> initWithRequest_delegate_startImmediately(
        NSURLRequest* request, NSURLConnectionDelegate* delegate, bool startImmediately);
    ~NSURLConnection() override;

    // Schedules the load on the current thread's run loop; once only.
    void start();
    // Stops the load; the delegate hears nothing more.
    void cancel();

    NSURLRequest* originalRequest() const { return _originalRequest; }
    NSURLRequest* currentRequest() const { return _currentRequest; }

    void useCredential_forAuthenticationChallenge(NSURLCredential* credential,
                                                  NSURLAuthenticationChallenge* challenge) override;
    void continueWithoutCredentialForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) override;
    void cancelAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) override;
    void performDefaultHandlingForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) override;

    // For the transfer engine: delivers what the transfer gathered since the last call.
    void deliverTransferProgress();

private:
    enum class State { Created, Loading, Challenged, Done };

    NSURLConnection(NSURLRequest* request, NSURLConnectionDelegate* delegate);

    void sendRequest(NSURLRequest* request);
    void stopTransfer();
    void finishHeldResponse();
    void deliverHeldResponseAsFinal();
    bool stillLoading(URLTransfer* transfer) const;
    bool followRedirect(NSHTTPURLResponse* response);
    bool challengeForCredentials(NSHTTPURLResponse* response);
    void challengeServerTrust();
    void answerChallenge(NSURLAuthenticationChallenge* challenge, NSURLCredential* credential, bool cancel);
    void deliverResponse(NSHTTPURLResponse* response);
    void deliverData(NSData* data);
    void finishLoading();
    void failWithError(NSError* error);
    void endLoad();
    Ref<NSError> errorWithCode(NSInteger code, NSString* description);

    Ref<NSURLRequest> _originalRequest;
    Ref<NSURLRequest> _currentRequest;
    NSURLConnectionDelegate* _delegate;
    Ref<NSObject> _delegateOwner;
    Ref<NSRunLoop> _runLoop;
    std::unique_ptr<URLTransfer> _transfer;
    State _state = State::Created;
    bool _responseDelivered = false;
    bool _delivering = false;
    // A redirect or a challenge whose body waits until the delegate has decided.
    Ref<NSHTTPURLResponse> _heldResponse;
    // The transfer that last carried a credential, so that a refusal counts as a failure.
    bool _sentCredential = false;
    int _redirectCount = 0;
    Ref<NSURLAuthenticationChallenge> _pendingChallenge;
    // The credential answered for the protection space that asked, used again only on requests
    // to that same server.
    Ref<NSURLCredential> _credential;
    Ref<NSURLProtectionSpace> _credentialSpace;
    NSInteger _failureCount = 0;
    // The server certificate the delegate accepted, by fingerprint.
    Ref<NSString> _acceptedFingerprint;
};
