#pragma once
// One step of an HTTP state machine: the request to send (method and path relative to the
// machine's root) and the blocks that choose the next state from the answer, by status.
#include <functional>
#include <map>

#include "platform/URLLoading/NSURLRequest.h"

class TQHTTPState;

using TQHTTPStateTransition = std::function<TQHTTPState*()>;
using TQHTTPStateSetupRequest = std::function<bool(NSMutableURLRequest*)>;

class TQHTTPState : public NSObject {
    VORN_DECLARE_CLASS(TQHTTPState)
public:
    static Ref<TQHTTPState> initWithName(NSString* name);

    NSString* name() const { return _name; }
    // Null: GET.
    NSString* httpMethod() const { return _httpMethod; }
    void setHttpMethod(NSString* method) { _httpMethod = method; }
    // Null: the root URL itself.
    NSString* relativePath() const { return _relativePath; }
    void setRelativePath(NSString* path) { _relativePath = path; }
    // Answers false to end the run as completed without sending.
    const TQHTTPStateSetupRequest& setupRequest() const { return _setupRequest; }
    void setSetupRequest(TQHTTPStateSetupRequest block) { _setupRequest = std::move(block); }
    const TQHTTPStateTransition& success() const { return _success; }
    void setSuccess(TQHTTPStateTransition block) { _success = std::move(block); }
    const TQHTTPStateTransition& redirect() const { return _redirect; }
    void setRedirect(TQHTTPStateTransition block) { _redirect = std::move(block); }
    const TQHTTPStateTransition& failure() const { return _failure; }
    void setFailure(TQHTTPStateTransition block) { _failure = std::move(block); }
    const std::map<NSInteger, TQHTTPStateTransition>& transitions() const { return _transitions; }

    // Replaces an earlier transition for the status.
    void onStatus_transition(NSInteger status, TQHTTPStateTransition block);
    // Drops every block, and with them what they refer to.
    void invalidate();
    Ref<NSString> description() override;

private:
    Ref<NSString> _name;
    Ref<NSString> _httpMethod;
    Ref<NSString> _relativePath;
    TQHTTPStateSetupRequest _setupRequest;
    TQHTTPStateTransition _success;
    TQHTTPStateTransition _redirect;
    TQHTTPStateTransition _failure;
    std::map<NSInteger, TQHTTPStateTransition> _transitions;
};

// The shared state "<paused>": a block that answers it stops the machine until start is called
// again.
TQHTTPState* TQHTTPStatePaused();
