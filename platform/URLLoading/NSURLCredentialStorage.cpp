/*
 * Keeps pairs of protection space and credential in one in-memory list shared by the whole
 * process. The methods lock the same mutex themselves, so none may be called with it held. Setting
 * a credential drops the space's old entry and appends the new one, which keeps the list ordered
 * by the time of setting. A lookup by space compares whole spaces, while a lookup by URL has only
 * scheme, host and port to go on.
 */
#include "platform/URLLoading/NSURLCredentialStorage.h"

#include <algorithm>

#include "platform/Foundation/NSNumber.h"

namespace {

// Two nulls count as equal through the pointer comparison; a null never equals a string.
bool sameStoredText(NSString* a, NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

bool sameCredential(NSURLCredential* a, NSURLCredential* b) {
    return a && b && sameStoredText(a->user(), b->user()) && sameStoredText(a->password(), b->password());
}

NSInteger storedServerPort(NSURL* url) {
    if (url->port())
        return url->port()->intValue();
    return sameStoredText(url->scheme(), NS("https")) ? 443 : 80;
}

}  // namespace

NSURLCredentialStorage& NSURLCredentialStorage::sharedCredentialStorage() {
    // Never destroyed: connections on other threads may still ask while the process ends.
    static NSURLCredentialStorage* const storage = new NSURLCredentialStorage;
    return *storage;
}

Ref<NSURLCredential> NSURLCredentialStorage::defaultCredentialForProtectionSpace(NSURLProtectionSpace* space) {
    std::lock_guard guard(_lock);
    for (const Entry& entry : _entries)
        if (entry.space->isEqual(space))
            return entry.credential;
    return nullptr;
}

void NSURLCredentialStorage::setDefaultCredential_forProtectionSpace(NSURLCredential* credential,
                                                                     NSURLProtectionSpace* space) {
    if (!space)
        return;
    // Runs before the checks below, so a null credential or one with no persistence still clears
    // the space. It must also precede the lock, because it takes the same non-recursive mutex.
    removeCredentialsForProtectionSpace(space);
    if (!credential || !credential->user() || credential->persistence() == NSURLCredentialPersistenceNone)
        return;
    std::lock_guard guard(_lock);
    _entries.push_back({space, credential});
}

void NSURLCredentialStorage::removeCredentialsForProtectionSpace(NSURLProtectionSpace* space) {
    std::lock_guard guard(_lock);
    std::erase_if(_entries, [space](const Entry& entry) { return entry.space->isEqual(space); });
}

void NSURLCredentialStorage::removeCredential_forProtectionSpace(NSURLCredential* credential,
                                                                 NSURLProtectionSpace* space) {
    std::lock_guard guard(_lock);
    std::erase_if(_entries, [credential, space](const Entry& entry) {
        // An entry whose user or password differs stays, so refusing an old credential does not
        // lose a newer one.
        return entry.space->isEqual(space) && sameCredential(entry.credential, credential);
    });
}

void NSURLCredentialStorage::removeAllCredentials() {
    std::lock_guard guard(_lock);
    _entries.clear();
}

bool NSURLCredentialStorage::credentialForServerOfURL(NSURL* url, Ref<NSURLCredential>* credential,
                                                      Ref<NSURLProtectionSpace>* space) {
    if (!url || !url->host())
        return false;
    std::lock_guard guard(_lock);
    // Searches from the back: if two spaces on one server have credentials, the one set last wins.
    auto found = std::find_if(_entries.rbegin(), _entries.rend(), [url](const Entry& entry) {
        return sameStoredText(entry.space->host(), url->host()) && sameStoredText(entry.space->protocol(), url->scheme()) &&
               entry.space->port() == storedServerPort(url);
    });
    // The output arguments stay untouched when nothing matches.
    if (found == _entries.rend())
        return false;
    *credential = found->credential;
    *space = found->space;
    return true;
}
