#pragma once
// The passwords of sync and calendar accounts in the keychain: one generic-password item per
// protection space, found by the space's host and realm ("host/realm") together with its scheme
// and port, so that a password given to one server never answers another server's challenge,
// nor the same server's on another scheme or port. Passwords never reach logs or errors: the
// errors carry the keychain's status alone. Safe on any thread.
#include "platform/Foundation/NSError.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

inline constexpr NSString* NSOSStatusErrorDomain = NS("NSOSStatusErrorDomain");

// The stored credential for the space (kept for the running process only), or null: with an error
// of NSOSStatusErrorDomain when the keychain has no item (-25300), is locked (-25308) or fails;
// without one when the items found hold no usable user and password.
Ref<NSURLCredential> ReadCredentialsForProtectionSpace(NSURLProtectionSpace* protectionSpace, Ref<NSError>* outError);
// Replaces the space's item, and the credential this process sends the space at once
// (NSURLCredentialStorage.h). An empty user name or password writes nothing and fails with
// NSCocoaErrorDomain 3072.
[[nodiscard]] bool WriteCredentialsForProtectionSpace(NSString* user, NSString* password,
                                                      NSURLProtectionSpace* protectionSpace, Ref<NSError>* outError);
[[nodiscard]] bool DeleteCredentialsForProtectionSpace(NSURLProtectionSpace* protectionSpace, Ref<NSError>* outError);
// Deletes every item of this application.
[[nodiscard]] bool DeleteCredentials(Ref<NSError>* outError);
// The stored credential for a challenge that follows no failure; after a refusal (of that very
// credential: one try for each password), or when none is stored, null, after deleting the
// space's item when deleteCredentials is set.
Ref<NSURLCredential> CredentialForChallenge(NSURLAuthenticationChallenge* challenge, bool deleteCredentials,
                                            Ref<NSError>* outError);
// Whether the error says the keychain is locked (NSOSStatusErrorDomain -25308).
bool IsKeychainLockedError(NSError* error);
