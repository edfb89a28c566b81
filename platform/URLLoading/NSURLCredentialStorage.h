#pragma once
// The credentials this process keeps for the protection spaces it has met, so that a connection
// sends a known credential with its first request to a server instead of being refused first:
// a credential that a server accepted is kept for its space (unless it was meant for no time at
// all), a caller may set one it knows, and one the server refused is forgotten. Nothing is
// written anywhere; the process forgets everything when it ends. Any thread.
#include <mutex>
#include <vector>

#include "platform/Foundation/NSURL.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

class NSURLCredentialStorage {
public:
    static NSURLCredentialStorage& sharedCredentialStorage();

    Ref<NSURLCredential> defaultCredentialForProtectionSpace(NSURLProtectionSpace* space);
    // Replaces the space's credential; a credential for no time at all is not kept.
    void setDefaultCredential_forProtectionSpace(NSURLCredential* credential, NSURLProtectionSpace* space);
    void removeCredentialsForProtectionSpace(NSURLProtectionSpace* space);
    // Forgets the space's credential when it is this one (the same user and password).
    void removeCredential_forProtectionSpace(NSURLCredential* credential, NSURLProtectionSpace* space);
    void removeAllCredentials();

    // The space last given a credential on the URL's server (its scheme, host and port), with
    // that credential; false when none is known.
    bool credentialForServerOfURL(NSURL* url, Ref<NSURLCredential>* credential, Ref<NSURLProtectionSpace>* space);

private:
    NSURLCredentialStorage() = default;

    struct Entry {
        Ref<NSURLProtectionSpace> space;
        Ref<NSURLCredential> credential;
    };
    std::mutex _lock;
    // Oldest first.
    std::vector<Entry> _entries;
};
