/*
 * Carries the data of an authentication question between a connection and its delegate: the space
 * that asks, the credential that answers, and the challenge that joins them to the failures so
 * far. The connection compares spaces with isEqual to tell a refused credential from a new
 * question. A credential is filled by one of two factories, with a user and password or with a
 * server trust, and that decides which kind of challenge it can answer.
 */
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSURLProtectionSpace, NSObject)
VORN_DEFINE_CLASS(NSURLCredential, NSObject)
VORN_DEFINE_CLASS(NSURLAuthenticationChallenge, NSObject)

NSURLProtectionSpace::NSURLProtectionSpace(NSString* host, NSInteger port, NSString* protocol, NSString* realm,
                                           NSString* authenticationMethod, SecTrust* serverTrust)
    : _host(host),
      _port(port),
      _protocol(protocol),
      _realm(realm),
      _authenticationMethod(authenticationMethod),
      _serverTrust(serverTrust) {}

// A null field fails its own test, so Basic over http gives false, while Digest gives true under
// either scheme.
bool NSURLProtectionSpace::receivesCredentialSecurely() const {
    return (_protocol && _protocol->isEqualToString(NSURLProtectionSpaceHTTPS)) ||
           (_authenticationMethod && _authenticationMethod->isEqualToString(NSURLAuthenticationMethodHTTPDigest));
}

namespace {

bool sameString(NSString* a, NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

}  // namespace

// The server trust takes no part, so two spaces that differ only in their certificate are equal.
// Null fields match each other, as with the realm of a server-trust space.
bool NSURLProtectionSpace::isEqual(NSObject* other) {
    auto* space = cast<NSURLProtectionSpace>(other);
    return space && space->_port == _port && sameString(space->_host, _host) && sameString(space->_protocol, _protocol) &&
           sameString(space->_realm, _realm) && sameString(space->_authenticationMethod, _authenticationMethod);
}

// Built only from fields that isEqual also compares, so equal spaces share a hash; spaces that
// differ in realm alone collide and are told apart by isEqual.
NSUInteger NSURLProtectionSpace::hash() { return (_host ? _host->hash() : 0) ^ static_cast<NSUInteger>(_port); }

Ref<NSString> NSURLProtectionSpace::description() {
    return NSString::stringWithFormat(NS("<NSURLProtectionSpace %@://%@:%d realm=%@ method=%@>"), _protocol, _host,
                                      _port, _realm, _authenticationMethod);
}

Ref<NSURLCredential> NSURLCredential::credentialWithUser_password_persistence(NSString* user, NSString* password,
                                                                              NSURLCredentialPersistence persistence) {
    auto credential = make<NSURLCredential>();
    credential->_user = user;
    credential->_password = password;
    credential->_persistence = persistence;
    return credential;
}

// Leaves the user null, so the connection treats this credential as no answer to a password
// challenge.
Ref<NSURLCredential> NSURLCredential::credentialForTrust(SecTrust* trust) {
    auto credential = make<NSURLCredential>();
    credential->_trust = trust;
    return credential;
}

Ref<NSString> NSURLCredential::description() {
    if (_trust)
        return NSString::stringWithFormat(NS("<NSURLCredential trust for %@>"), _trust->host());
    return NSString::stringWithFormat(NS("<NSURLCredential user=%@ %s>"), _user,
                                      _password ? "with password" : "without password");
}

// The connection passes itself as both sender and owner, so the two hold each other while the
// challenge is pending. Answering it or ending the load breaks that cycle.
NSURLAuthenticationChallenge::NSURLAuthenticationChallenge(NSURLProtectionSpace* protectionSpace,
                                                           NSURLCredential* proposedCredential,
                                                           NSInteger previousFailureCount,
                                                           NSURLResponse* failureResponse, NSError* error,
                                                           NSURLAuthenticationChallengeSender* sender,
                                                           NSObject* senderOwner)
    : _protectionSpace(protectionSpace),
      _proposedCredential(proposedCredential),
      _previousFailureCount(previousFailureCount),
      _failureResponse(failureResponse),
      _error(error),
      _sender(sender),
      _senderOwner(senderOwner) {}
