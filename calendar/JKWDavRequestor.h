#pragma once
// The HTTP engine under the CalDAV client. It runs the requests of one calendar connection or one
// principal strictly one after another on the run loop of the thread that queued them, answers
// the server's challenges with the owner's credentials (only for the server they belong to),
// repeats method, body and DAV headers across redirects, turns any status outside 200 to 299 into
// an error, and hands each finished request to a completion operation of its subclass.
#include <unordered_map>

#include "calendar/JKWDavAccount.h"
#include "calendar/JKWDavRequest.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/URLLoading/NSURLConnection.h"

inline constexpr NSString* JKWDavConnectionErrorDomain = NS("JKWDavConnection");
// The reply body of a request that failed with an HTTP status.
inline constexpr NSString* JKWDavResponseDataErrorKey = NS("ResponseData");

enum : NSInteger {
    JKWDavErrorNoCalendarHome = 1,
    JKWDavErrorMissingReply = 3,
};

class JKWDavRequestor : public NSObject, public NSURLConnectionDelegate {
    VORN_DECLARE_CLASS(JKWDavRequestor)
public:
    JKWDavRequestor() = default;
    ~JKWDavRequestor() override;

    // Queues the request (no local caching, 60 seconds time-out); it starts at once when nothing
    // else of this requestor runs.
    void _createConnectionWithRequest_context_completionSelector_internal(NSMutableURLRequest* request,
                                                                         NSObject* context,
                                                                         JKWDavCompletion selector, bool internal);
    // The credentials; this class has none.
    virtual NSString* _getUsername();
    virtual NSString* _getPassword();
    // Cancels every queued connection; none of this requestor starts afterwards.
    virtual void cancel();
    // The account whose credentials this requestor answers with.
    virtual JKWDavAccount* account() const { return nullptr; }

    Ref<NSURLRequest> connection_willSendRequest_redirectResponse(NSURLConnection* connection, NSURLRequest* request,
                                                                 NSURLResponse* redirectResponse) override;
    void connection_didReceiveAuthenticationChallenge(NSURLConnection* connection,
                                                      NSURLAuthenticationChallenge* challenge) override;
    void connection_didReceiveResponse(NSURLConnection* connection, NSURLResponse* response) override;
    void connection_didReceiveData(NSURLConnection* connection, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection* connection) override;
    void connection_didFailWithError(NSURLConnection* connection, NSError* error) override;

    void _doneWithRequest_forConnection(JKWDavRequest* request, NSURLConnection* connection);

protected:
    // A completion operation of a subclass, in the form a request keeps.
    template <class Subclass>
    static JKWDavCompletion completion(void (Subclass::*operation)(JKWDavRequest*)) {
        return static_cast<JKWDavCompletion>(operation);
    }

private:
    JKWDavRequest* requestFor(NSURLConnection* connection) const;

    // Connections by identity to their requests; the connections themselves are held by the queue.
    std::unordered_map<NSURLConnection*, Ref<JKWDavRequest>> _connectionMap;
    Ref<NSMutableArray> _requestQueue = NSMutableArray::array();
    bool _cancelled = false;
};
