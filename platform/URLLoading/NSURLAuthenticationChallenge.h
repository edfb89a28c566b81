#pragma once
// Authentication during a URL load: the protection space that asks (a server's realm under a
// scheme, or its TLS trust), the credential that answers it, and the challenge a connection hands
// its delegate, which answers through the challenge's sender, at once or later.
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"
#include "platform/URLLoading/NSURLResponse.h"
#include "platform/URLLoading/SecTrust.h"

inline constexpr NSString* NSURLAuthenticationMethodDefault = NS("NSURLAuthenticationMethodDefault");
inline constexpr NSString* NSURLAuthenticationMethodHTTPBasic = NS("NSURLAuthenticationMethodHTTPBasic");
inline constexpr NSString* NSURLAuthenticationMethodHTTPDigest = NS("NSURLAuthenticationMethodHTTPDigest");
inline constexpr NSString* NSURLAuthenticationMethodServerTrust = NS("NSURLAuthenticationMethodServerTrust");

inline constexpr NSString* NSURLProtectionSpaceHTTP = NS("http");
inline constexpr NSString* NSURLProtectionSpaceHTTPS = NS("https");

class NSURLProtectionSpace : public NSObject {
    VORN_DECLARE_CLASS(NSURLProtectionSpace)
public:
    // protocol: the URL scheme; realm: null for server trust.
    NSURLProtectionSpace(NSString* host, NSInteger port, NSString* protocol, NSString* realm,
                         NSString* authenticationMethod, SecTrust* serverTrust = nullptr);

    NSString* host() const { return _host; }
    NSInteger port() const { return _port; }
    NSString* protocol() const { return _protocol; }
    NSString* realm() const { return _realm; }
    NSString* authenticationMethod() const { return _authenticationMethod; }
    bool receivesCredentialSecurely() const;
    bool isProxy() const { return false; }
    SecTrust* serverTrust() const { return _serverTrust; }
    // Same host, port, protocol, realm and method.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    Ref<NSString> description() override;

private:
    Ref<NSString> _host;
    NSInteger _port;
    Ref<NSString> _protocol;
    Ref<NSString> _realm;
    Ref<NSString> _authenticationMethod;
    Ref<SecTrust> _serverTrust;
};

enum NSURLCredentialPersistence : NSUInteger {
    NSURLCredentialPersistenceNone = 0,
    NSURLCredentialPersistenceForSession = 1,
    NSURLCredentialPersistencePermanent = 2,
};

class NSURLCredential : public NSObject {
    VORN_DECLARE_CLASS(NSURLCredential)
public:
    [[nodiscard]] static Ref<NSURLCredential> credentialWithUser_password_persistence(
        NSString* user, NSString* password, NSURLCredentialPersistence persistence);
    // Accepts the server whose trust it is.
    [[nodiscard]] static Ref<NSURLCredential> credentialForTrust(SecTrust* trust);

    NSString* user() const { return _user; }
    NSString* password() const { return _password; }
    bool hasPassword() const { return _password != nullptr; }
    NSURLCredentialPersistence persistence() const { return _persistence; }
    SecTrust* trust() const { return _trust; }
    // Names the user, never the password.
    Ref<NSString> description() override;

private:
    Ref<NSString> _user;
    Ref<NSString> _password;
    NSURLCredentialPersistence _persistence = NSURLCredentialPersistenceNone;
    Ref<SecTrust> _trust;
};

class NSURLAuthenticationChallenge;

// How a delegate answers a challenge; each challenge takes one answer.
class NSURLAuthenticationChallengeSender {
public:
    virtual void useCredential_forAuthenticationChallenge(NSURLCredential* credential,
                                                          NSURLAuthenticationChallenge* challenge) = 0;
    // Goes on without answering: the server's refusal, or the failed trust, stands.
    virtual void continueWithoutCredentialForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) = 0;
    // Ends the load with a cancellation error.
    virtual void cancelAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) = 0;
    // What the connection does when nobody answers: the same as going on without a credential.
    virtual void performDefaultHandlingForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) = 0;

protected:
    ~NSURLAuthenticationChallengeSender() = default;
};

class NSURLAuthenticationChallenge : public NSObject {
    VORN_DECLARE_CLASS(NSURLAuthenticationChallenge)
public:
    // The sender is held through its owner while the challenge lives.
    NSURLAuthenticationChallenge(NSURLProtectionSpace* protectionSpace, NSURLCredential* proposedCredential,
                                 NSInteger previousFailureCount, NSURLResponse* failureResponse, NSError* error,
                                 NSURLAuthenticationChallengeSender* sender, NSObject* senderOwner);

    NSURLProtectionSpace* protectionSpace() const { return _protectionSpace; }
    NSURLCredential* proposedCredential() const { return _proposedCredential; }
    // How many answers to this protection space the same load has already seen refused.
    NSInteger previousFailureCount() const { return _previousFailureCount; }
    NSURLResponse* failureResponse() const { return _failureResponse; }
    NSError* error() const { return _error; }
    NSURLAuthenticationChallengeSender* sender() const { return _sender; }

private:
    Ref<NSURLProtectionSpace> _protectionSpace;
    Ref<NSURLCredential> _proposedCredential;
    NSInteger _previousFailureCount;
    Ref<NSURLResponse> _failureResponse;
    Ref<NSError> _error;
    NSURLAuthenticationChallengeSender* _sender;
    Ref<NSObject> _senderOwner;
};
