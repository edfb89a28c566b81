/*
 * Builds the record of one request and empties its body buffer whenever a response arrives, so
 * data appended afterwards belongs to that response alone.
 */
#include "calendar/JKWDavRequest.h"

VORN_DEFINE_CLASS(JKWDavRequest, NSObject)

Ref<JKWDavRequest> JKWDavRequest::initWithRequest_withCompletionSelector_context_internal(NSURLRequest* request,
                                                                                         JKWDavCompletion selector,
                                                                                         NSObject* context,
                                                                                         bool internal) {
    auto davRequest = make<JKWDavRequest>();
    // The copy fixes URL, method, body and headers at queueing time; a redirect is later rebuilt
    // from it.
    davRequest->_request = cast<NSURLRequest>(request->copy());
    davRequest->_selector = selector;
    davRequest->_context = context;
    davRequest->_internal = internal;
    return davRequest;
}

void JKWDavRequest::setResponse(NSHTTPURLResponse* response) {
    _response = response;
    _data->setLength(0);
}
