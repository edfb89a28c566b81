#pragma once
// The file manager for "http" and "https" URLs: each operation is one WebDAV request (PROPFIND,
// GET, PUT, MKCOL, MOVE or DELETE) run through a TQSDAVOperation, synchronously on the calling
// thread's run loop for the plain operations and unstarted for the asynchronous ones.
//
// The class keeps what every request shares: the User-Agent, the delegates that supply
// credentials and per-request User-Agents, and the hosts whose certificate the user accepted
// although it is not trusted. A host is pinned to the certificate it was accepted with (by its
// SHA-256 fingerprint); another certificate from that host is reported again. These are changed
// on the main thread and read by the threads that sync, under one lock; the delegates are called
// with the lock held, so a delegate cleared on another thread is never called afterwards.
#include "file-store/TQSFileManager.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "platform/URLLoading/NSURLRequest.h"

class TQSDAVFileManager;
class TQSDAVOperation;

class TQSDAVFileManagerAuthenticationDelegate {
public:
    // A credential for the challenge, or null.
    virtual Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager* manager,
                                                                           NSURLAuthenticationChallenge* challenge) = 0;
    // A server presented a certificate that is not trusted, for a host that is not trusted; the
    // request fails. The delegate may ask the user and trust the host for the next attempt.
    virtual void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager* manager,
                                                                NSURLAuthenticationChallenge* challenge) = 0;

protected:
    ~TQSDAVFileManagerAuthenticationDelegate() = default;
};

class TQSDAVFileManagerUserAgentDelegate {
public:
    // The User-Agent of the request, or null for none.
    virtual Ref<NSString> DAVFileManager_userAgentForRequest(TQSDAVFileManager* manager, NSURLRequest* request) = 0;

protected:
    ~TQSDAVFileManagerUserAgentDelegate() = default;
};

inline constexpr NSString* TQSTrustedSyncHostPreference = NS("TQSTrustedSyncHostPreference");

class TQSDAVFileManager : public TQSFileManager {
    VORN_DECLARE_CLASS(TQSDAVFileManager)
public:
    // Neither delegate is held.
    static void setAuthenticationDelegate(TQSDAVFileManagerAuthenticationDelegate* delegate);
    static TQSDAVFileManagerAuthenticationDelegate* authenticationDelegate();
    static void setUserAgentDelegate(TQSDAVFileManagerUserAgentDelegate* delegate);
    static TQSDAVFileManagerUserAgentDelegate* userAgentDelegate();
    // "<bundle name>/<version> Darwin/<system version> (<hardware model>) (<device name>)".
    static NSString* standardUserAgentString();

    // Trusts the host with the certificate it last presented untrusted (or, when none was seen,
    // with the first it presents).
    static void setTrustedHost(NSString* host);
    // Trusts the host with the certificate of the SHA-256 fingerprint (lower-case hex) alone.
    static void setTrustedHost_fingerprint(NSString* host, NSString* fingerprint);
    // The fingerprint the host is trusted with; null when it is not trusted or has presented no
    // certificate since.
    static Ref<NSString> trustedFingerprintForHost(NSString* host);
    static void removeTrustedHost(NSString* host);
    static bool isTrustedHost(NSString* host);
    static bool shouldHaveHostInURL() { return true; }
    // No reachability test is made before a request.
    static bool _checkReachability() { return false; }

    // For operations: whether the certificate of the trust is accepted for its host, as a trusted
    // host or the preference's host; pins the certificate of a host trusted before one was seen.
    static bool acceptsUntrustedCertificate(SecTrust* trust);
    // For operations: tells the authentication delegate, under the lock.
    static Ref<NSURLCredential> findCredentialsForChallenge(TQSDAVFileManager* manager,
                                                           NSURLAuthenticationChallenge* challenge);
    static void validateCertificateForChallenge(TQSDAVFileManager* manager, NSURLAuthenticationChallenge* challenge);

    // Fails with file-store code 2 when the URL's path is not absolute.
    [[nodiscard]] bool initWithBaseURL_error(NSURL* baseURL, Ref<NSError>* outError) override;

    Ref<TQSFileInfo> fileInfoAtURL_error(NSURL* url, Ref<NSError>* outError) override;
    Ref<NSArray> directoryContentsAtURL_havingExtension_options_error(NSURL* url, NSString* extension,
                                                                     NSUInteger options, Ref<NSError>* outError) override;
    Ref<NSArray> directoryContentsAtURL_collectingRedirects_options_error(NSURL* url, NSMutableArray* redirects,
                                                                         NSUInteger options,
                                                                         Ref<NSError>* outError) override;
    Ref<NSData> dataWithContentsOfURL_error(NSURL* url, Ref<NSError>* outError) override;
    Ref<NSURL> writeData_toURL_atomically_error(NSData* data, NSURL* url, bool atomically,
                                                Ref<NSError>* outError) override;
    Ref<NSURL> createDirectoryAtURL_attributes_error(NSURL* url, NSDictionary* attributes,
                                                    Ref<NSError>* outError) override;
    [[nodiscard]] bool moveURL_toURL_error(NSURL* url, NSURL* destination, Ref<NSError>* outError) override;
    // A MOVE that, without overwrite, leaves an item at the destination alone (the server answers
    // 412) instead of replacing it.
    [[nodiscard]] bool moveURL_toURL_overwrite_error(NSURL* url, NSURL* destination, bool overwrite,
                                                     Ref<NSError>* outError);
    // A COPY of the item and everything inside it; without overwrite an item at the destination
    // is left alone and the copy fails.
    [[nodiscard]] bool copyURL_toURL_overwrite_error(NSURL* url, NSURL* destination, bool overwrite,
                                                     Ref<NSError>* outError);
    [[nodiscard]] bool deleteURL_error(NSURL* url, Ref<NSError>* outError) override;
    Ref<TQSAsynchronousOperation> asynchronousReadContentsOfURL_withTarget(
        NSURL* url, TQSFileManagerAsynchronousOperationTarget* target) override;
    // Always writes the URL directly, whatever the flag says.
    Ref<TQSAsynchronousOperation> asynchronousWriteData_toURL_atomically_withTarget(
        NSData* data, NSURL* url, bool atomically, TQSFileManagerAsynchronousOperationTarget* target) override;

    // A request with the manager's time-out, cache policy and User-Agent.
    Ref<NSMutableURLRequest> requestWithURL(NSURL* url, NSString* method);

private:
    Ref<NSData> _rawDataByRunningRequest(NSURLRequest* request, Ref<TQSDAVOperation>* operation,
                                         Ref<NSError>* outError);
    bool _sendURL_toURL_method_overwrite_error(NSURL* url, NSURL* destination, NSString* method, bool overwrite,
                                               Ref<NSError>* outError);
    Ref<NSURL> _runRequestExpectingEmptyResultData(NSURLRequest* request, Ref<NSError>* outError);
    Ref<class TQXMLDocument> _documentBySendingRequest(NSURLRequest* request, Ref<TQSDAVOperation>* operation,
                                                       Ref<NSError>* outError);
    Ref<NSArray> _propfind_depth_redirects(NSURL* url, NSString* depth, NSMutableArray* redirects,
                                           Ref<NSError>* outError);
    Ref<NSArray> _recursivelyCollectDirectoryContentsAtURL(NSURL* url, NSMutableArray* redirects, NSUInteger options,
                                                           Ref<NSError>* outError);
};
