#pragma once
// One thread's transfers on libcurl's multi interface, driven by that thread's run loop: each
// socket curl watches is a descriptor source of the loop and curl's time-out is a timer on it,
// both in the default mode. After curl has worked, each connection with news is told, outside any
// call into curl.
#include <curl/curl.h>

#include <map>
#include <memory>
#include <string>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "platform/URLLoading/NSURLRequest.h"

class NSRunLoop;
class NSRunLoopDescriptorSource;
class NSTimer;
class NSURLConnection;
class URLTransferEngine;

// One HTTP exchange as curl runs it, and what it gathered for its connection.
struct URLTransfer {
    // Null when curl refuses the request's settings. The credential is sent only for its
    // method; a certificate with the accepted fingerprint passes verification.
    static std::unique_ptr<URLTransfer> transferForRequest(NSURLRequest* request, NSURLCredential* credential,
                                                           NSString* authenticationMethod,
                                                           NSString* acceptedFingerprint);
    ~URLTransfer();

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* resolveList = nullptr;
    Ref<NSURLRequest> request;
    Ref<NSData> body;
    size_t bodyOffset = 0;
    std::string host;
    std::string acceptedFingerprint;
    // The host was reached at recorded addresses (URLHostAddresses.h): only the accepted
    // certificate passes.
    bool acceptedCertificateOnly = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    URLTransferEngine* engine = nullptr;

    // The status and fields of the latest response; an interim one (100 Continue, a challenge curl
    // answers itself) is replaced by the next.
    long statusCode = 0;
    Ref<NSMutableDictionary> headerFields;
    bool headersComplete = false;
    // The response is final: its body began or the exchange ended.
    bool responseReady = false;
    Ref<NSMutableData> pendingData;
    int64_t bodyBytesSent = 0;
    int64_t bodyBytesReported = 0;
    Ref<SecTrust> failedTrust;
    bool done = false;
    CURLcode result = CURLE_OK;
};

class URLTransferEngine {
public:
    // The current thread's engine, made on first use.
    static URLTransferEngine* currentEngine();
    ~URLTransferEngine();

    // Runs the transfer for the connection, which the engine holds until the transfer is removed.
    void addTransfer(URLTransfer* transfer, NSURLConnection* connection);
    void removeTransfer(URLTransfer* transfer);

private:
    URLTransferEngine();
    static int socketChanged(CURL* easy, curl_socket_t socket, int what, void* engine, void* socketData);
    static int timerChanged(CURLM* multi, long milliseconds, void* engine);
    void act(curl_socket_t socket, int events);
    void deliver();

    CURLM* _multi;
    Ref<NSRunLoop> _runLoop;
    std::map<curl_socket_t, Ref<NSRunLoopDescriptorSource>> _sources;
    Ref<NSTimer> _timer;
    std::map<URLTransfer*, Ref<NSURLConnection>> _transfers;
};
