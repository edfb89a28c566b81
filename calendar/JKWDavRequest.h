#pragma once
// One queued CalDAV request with its collected reply: the request as first built, the
// requestor's completion operation, the caller's context, and the response, body and error.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"
#include "platform/URLLoading/NSURLRequest.h"
#include "platform/URLLoading/NSURLResponse.h"

class JKWDavRequest;
class JKWDavRequestor;

// A completion operation of a requestor or of one of its subclasses.
using JKWDavCompletion = void (JKWDavRequestor::*)(JKWDavRequest*);

class JKWDavRequest : public NSObject {
    VORN_DECLARE_CLASS(JKWDavRequest)
public:
    // The context is held until the request is done, so that it comes back whatever the caller
    // did with its own reference meanwhile.
    [[nodiscard]] static Ref<JKWDavRequest> initWithRequest_withCompletionSelector_context_internal(
        NSURLRequest* request, JKWDavCompletion selector, NSObject* context, bool internal);

    NSURLRequest* originalRequest() const { return _request; }
    JKWDavCompletion selector() const { return _selector; }
    NSObject* context() const { return _context; }
    bool internal() const { return _internal; }
    NSMutableData* data() const { return _data; }
    NSHTTPURLResponse* response() const { return _response; }
    // A new response starts an empty body.
    void setResponse(NSHTTPURLResponse* response);
    NSError* error() const { return _error; }
    void setError(NSError* error) { _error = error; }

private:
    Ref<NSURLRequest> _request;
    JKWDavCompletion _selector = nullptr;
    Ref<NSObject> _context;
    Ref<NSMutableData> _data = NSMutableData::data();
    Ref<NSHTTPURLResponse> _response;
    bool _internal = false;
    Ref<NSError> _error;
};
