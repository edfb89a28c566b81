/*
 * Presents the stored result of a TLS certificate verification as text, as a fingerprint or as a
 * trust result. Nothing is verified again here: SecTrustEvaluate only sorts the OpenSSL code given
 * to the constructor, so repeated calls agree.
 */
#include "platform/URLLoading/SecTrust.h"

#include <openssl/evp.h>
#include <openssl/x509_vfy.h>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(SecTrust, NSObject)

SecTrust::SecTrust(NSString* host, NSArray* certificates, long verificationError)
    : _host(host), _certificates(certificates ? Ref<NSArray>(certificates) : NSArray::array()), _verificationError(verificationError) {}

Ref<NSString> SecTrust::verificationErrorString() const {
    return NSString::stringWithUTF8String(X509_verify_cert_error_string(_verificationError));
}

Ref<NSString> SecTrust::certificateFingerprint() const {
    // The constructor turns a null certificate list into an empty one, so count() needs no null
    // check.
    auto* leaf = _certificates->count() ? cast<NSData>(_certificates->objectAtIndex(0)) : nullptr;
    if (!leaf)
        return nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(leaf->bytes(), leaf->length(), digest, &length, EVP_sha256(), nullptr))
        return nullptr;
    static const char hex[] = "0123456789abcdef";
    std::string text;
    // Each byte gives two digits, high half first: 0xa7 becomes "a7". A SHA-256 digest of 32 bytes
    // thus gives 64 characters.
    for (unsigned int index = 0; index < length; ++index) {
        text += hex[digest[index] >> 4];
        text += hex[digest[index] & 15];
    }
    return NSString::stringWithUTF8String(text);
}

Ref<NSString> SecTrust::description() {
    return NSString::stringWithFormat(NS("<SecTrust %@: %@>"), _host, verificationErrorString());
}

OSStatus SecTrustEvaluate(SecTrust* trust, SecTrustResultType* result) {
    if (!trust || !result)
        return errSecParam;
    // The return value only says that the arguments were usable; callers must read the result to
    // learn whether the server was trusted. A verified one is reported as
    // kSecTrustResultUnspecified, not kSecTrustResultProceed.
    switch (trust->verificationError()) {
    case X509_V_OK:
        *result = kSecTrustResultUnspecified;
        break;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        *result = kSecTrustResultRecoverableTrustFailure;
        break;
    // Codes not listed above, such as that of a revoked certificate, are fatal, so a new
    // recoverable case must be added explicitly.
    default:
        *result = kSecTrustResultFatalTrustFailure;
        break;
    }
    return errSecSuccess;
}
