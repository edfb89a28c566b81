#pragma once
// One HTTP request of the WebDAV file manager: it runs the request over a URL connection, follows
// redirects by the rule of its method, answers challenges (credentials from the manager's
// authentication delegate, untrusted certificates by the trusted hosts), and turns what comes
// back into data, progress reports, redirect records and HTTP errors. It reports to a target, or
// runs synchronously through run, which turns the calling thread's run loop until it is done.
#include "file-store/TQSAsynchronousOperation.h"
#include "file-store/TQSFileManagerAsynchronousOperationTarget.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/URLLoading/NSURLConnection.h"

class TQMultiValueDictionary;
class TQSDAVFileManager;

class TQSDAVOperation : public TQSAsynchronousOperation, public NSURLConnectionDelegate {
    VORN_DECLARE_CLASS(TQSDAVOperation)
public:
    // The manager is not held; the target (which may be null) is.
    static Ref<TQSDAVOperation> initWithFileManager_request_target(TQSDAVFileManager* fileManager,
                                                                   NSURLRequest* request,
                                                                   TQSFileManagerAsynchronousOperationTarget* target);
    ~TQSDAVOperation() override;

    // Starts the request on the current thread's run loop.
    void startOperation() override;
    // Cancels the request; the target hears nothing more.
    void stopOperation() override;
    // Starts the request and turns the run loop in the default mode, half a second at most at a
    // time, until it has finished: the body, or null with the error.
    Ref<NSData> run(Ref<NSError>* outError);

    NSURL* url() const override { return _request->URL(); }
    NSArray* redirects() const { return _redirections; }
    int64_t processedLength() const override;
    int64_t expectedLength() const override;
    bool finished() const { return _finished; }
    NSHTTPURLResponse* response() const { return _response; }
    NSURLRequest* request() const { return _request; }

    // The friendly form of a DAVHTTP error of status 401, 402 or 409; any other error as it is.
    Ref<NSError> prettyErrorForDAVError(NSError* error);
    // The media type of a "Content-Type" value, lower-cased, with its parameters added to the
    // dictionary (names lower-cased); null for an empty value.
    static Ref<NSString> _parseContentTypeHeaderValue_intoDictionary(NSString* value,
                                                                     TQMultiValueDictionary* parameters);
    Ref<NSString> shortDescription() override;

    Ref<NSURLRequest> connection_willSendRequest_redirectResponse(NSURLConnection* connection, NSURLRequest* request,
                                                                 NSURLResponse* redirectResponse) override;
    void connection_willSendRequestForAuthenticationChallenge(NSURLConnection* connection,
                                                              NSURLAuthenticationChallenge* challenge) override;
    void connection_didReceiveResponse(NSURLConnection* connection, NSURLResponse* response) override;
    void connection_didReceiveData(NSURLConnection* connection, NSData* data) override;
    void connection_didSendBodyData_totalBytesWritten_totalBytesExpectedToWrite(NSURLConnection* connection,
                                                                                int64_t bytesWritten, int64_t total,
                                                                                int64_t expected) override;
    void connectionDidFinishLoading(NSURLConnection* connection) override;
    void connection_didFailWithError(NSURLConnection* connection, NSError* error) override;

private:
    bool isReadingMethod() const;
    void appendRedirectRecord(NSString* type, NSURL* from, NSURL* to, NSHTTPURLResponse* response);
    void answerServerTrust(NSURLAuthenticationChallenge* challenge);
    Ref<NSError> _generateErrorForResponse();
    void finish();

    TQSDAVFileManager* _fileManager = nullptr;
    Ref<NSObject> _targetObject;
    TQSFileManagerAsynchronousOperationTarget* _target = nullptr;
    Ref<NSURLRequest> _request;
    Ref<NSURLConnection> _connection;
    int64_t _bodyBytesSent = 0;
    int64_t _expectedBytesToWrite = 0;
    Ref<NSHTTPURLResponse> _response;
    Ref<NSMutableData> _resultData;
    bool _targetWantsData = false;
    int64_t _bytesReceived = 0;
    bool _finished = false;
    bool _shouldCollectDetailsForError = false;
    Ref<NSMutableData> _errorData;
    Ref<NSError> _finalError;
    Ref<NSMutableArray> _redirections;
};
