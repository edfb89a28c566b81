#pragma once
// The import and export credentials in the keychain: one generic-password item per protection
// space (service "host/realm", account the user name), marked with the library's identifier in
// the generic attribute so that they stay apart from the application's own sync credentials.
// Keychain failures are logged and otherwise ignored.
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

inline constexpr const char* YJIWebDAVCredentialsIdentifier = "com.tarvelworks.frameworks.TarvelUI";

// The first stored item of the space with a non-empty user name and password, as a credential
// for the running process; null when there is none.
Ref<NSURLCredential> YJIReadCredentialsForProtectionSpace(NSURLProtectionSpace* space);
// The stored credential while the challenge has been refused at most twice; after the third
// refusal, or with nothing stored, the item is deleted and the answer is null.
Ref<NSURLCredential> YJICredentialsForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge);
// Replaces the space's item.
void YJIWriteCredentialsForProtectionSpace(NSString* user, NSString* password, NSURLProtectionSpace* space);
// Deletes the space's item and forgets any trust given to its host for this process.
void YJIDeleteCredentialsForProtectionSpace(NSURLProtectionSpace* space);
void YJIDeleteAllCredentials();
