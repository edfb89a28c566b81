#pragma once
// What a server proved of itself over TLS: the host asked for, the certificates it presented
// (DER, the server's own first) and what verification against the system's trusted authorities
// and the host name found. Made by the connection when verification fails.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"
#include "platform/Security/SecBase.h"

enum SecTrustResultType : uint32_t {
    kSecTrustResultInvalid = 0,
    kSecTrustResultProceed = 1,
    kSecTrustResultDeny = 3,
    kSecTrustResultUnspecified = 4,
    // Not trusted, but a person may decide to trust it: self-signed, from an unknown authority,
    // for another name, or out of its dates.
    kSecTrustResultRecoverableTrustFailure = 5,
    kSecTrustResultFatalTrustFailure = 6,
    kSecTrustResultOtherError = 7,
};

class SecTrust : public NSObject {
    VORN_DECLARE_CLASS(SecTrust)
public:
    // verificationError: OpenSSL's X509_V_ERR_* code (0: verified).
    SecTrust(NSString* host, NSArray* certificates, long verificationError);

    NSString* host() const { return _host; }
    NSArray* certificates() const { return _certificates; }
    long verificationError() const { return _verificationError; }
    // OpenSSL's text for the verification error.
    Ref<NSString> verificationErrorString() const;
    // The SHA-256 digest of the server's own certificate in lower-case hex, or null without one.
    Ref<NSString> certificateFingerprint() const;
    Ref<NSString> description() override;

private:
    Ref<NSString> _host;
    Ref<NSArray> _certificates;
    long _verificationError;
};

using SecTrustRef = SecTrust*;

// The outcome of the verification made when the trust was made; errSecParam without a trust.
OSStatus SecTrustEvaluate(SecTrust* trust, SecTrustResultType* result);
