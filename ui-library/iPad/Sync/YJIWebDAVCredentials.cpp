/*
 * Keeps WebDAV credentials as generic password items in the keychain, tied to a protection space
 * by its host and realm. A common identifier marks the items, so that reading and clearing stay
 * within the library's own. Answering a challenge reads the matching item, and deletes it once the
 * server has refused it repeatedly. Keychain errors are logged and not passed to the caller.
 */
#include "ui-library/iPad/Sync/YJIWebDAVCredentials.h"

#include <cstring>

#include "file-store/TQSDAVFileManager.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Security/SecItem.h"

namespace {

// A null string becomes empty data, so the item's dictionary still gets an object for the key.
Ref<NSData> utf8Data(NSString* text) {
    std::string bytes = text ? text->UTF8String() : std::string();
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

Ref<NSString> utf8String(NSData* data) {
    if (!data)
        return nullptr;
    // The length is passed along because the bytes of an NSData do not end in a null character.
    return NSString::stringWithUTF8String(
        std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()));
}

Ref<NSData> libraryIdentifier() {
    return NSData::dataWithBytes_length(YJIWebDAVCredentialsIdentifier,
                                        NSUIntegerFromSize(std::strlen(YJIWebDAVCredentialsIdentifier)));
}

// "host/realm", as the item's service.
Ref<NSString> serviceOf(NSURLProtectionSpace* space) {
    return NSString::stringWithFormat(NS("%@/%@"), space->host(), space->realm());
}

// Two nulls count as equal, while a null and a string do not.
bool equalStrings(NSString* a, NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

void deleteItemsOfSpace(NSURLProtectionSpace* space, const char* function) {
    OSStatus status = SecItemDelete(NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword},
                                                                      {kSecAttrGeneric, libraryIdentifier()},
                                                                      {kSecAttrService, serviceOf(space)}}));
    // Finding nothing is normal here, for instance before the first password of a space is
    // written, so it is not logged.
    if (status != errSecSuccess && status != errSecItemNotFound)
        NSLog(NS("%s: SecItemDelete -> %ld"), function, static_cast<NSInteger>(status));
}

}  // namespace

Ref<NSURLCredential> YJIReadCredentialsForProtectionSpace(NSURLProtectionSpace* space) {
    if (!space)
        return nullptr;
    Ref<NSObject> result;
    // The query does not name the service, so it returns the items of every space, and the loop
    // below picks out the one that fits.
    OSStatus status = SecItemCopyMatching(NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword},
                                                                             {kSecAttrGeneric, libraryIdentifier()},
                                                                             {kSecMatchLimit, kSecMatchLimitAll},
                                                                             {kSecReturnAttributes, NSNumber::numberWithBool(true)},
                                                                             {kSecReturnData, NSNumber::numberWithBool(true)}}),
                                          &result);
    if (status != errSecSuccess) {
        if (status != errSecItemNotFound)
            NSLog(NS("%s: SecItemCopyMatching -> %ld"), __func__, static_cast<NSInteger>(status));
        return nullptr;
    }
    Ref<NSString> service = serviceOf(space);
    NSArray* items = cast<NSArray>(result);
    for (NSUInteger index = 0; items && index < items->count(); ++index) {
        auto* item = cast<NSDictionary>(items->objectAtIndex(index));
        if (!item || !equalStrings(cast<NSString>(item->objectForKey(kSecAttrService)), service))
            continue;
        NSObject* account = item->objectForKey(kSecAttrAccount);
        // Items written here hold the account as data, but one that holds it as a string is read
        // as well.
        Ref<NSString> user = cast<NSData>(account) ? utf8String(cast<NSData>(account)) : Ref<NSString>(cast<NSString>(account));
        Ref<NSString> password = utf8String(cast<NSData>(item->objectForKey(kSecValueData)));
        // An item with an empty user name or password is passed over, and the search goes on.
        if (user && user->length() && password && password->length())
            return NSURLCredential::credentialWithUser_password_persistence(user, password,
                                                                            NSURLCredentialPersistenceForSession);
    }
    return nullptr;
}

Ref<NSURLCredential> YJICredentialsForAuthenticationChallenge(NSURLAuthenticationChallenge* challenge) {
    if (!challenge)
        return nullptr;
    NSURLProtectionSpace* space = challenge->protectionSpace();
    // The stored credential is offered at failure counts 0, 1 and 2, three tries in all. At count
    // 3 it is no longer read but deleted.
    if (challenge->previousFailureCount() <= 2) {
        if (Ref<NSURLCredential> credential = YJIReadCredentialsForProtectionSpace(space))
            return credential;
    }
    // Also reached at a lower count when nothing usable is stored. The null result leaves the
    // challenge without a credential.
    YJIDeleteCredentialsForProtectionSpace(space);
    return nullptr;
}

void YJIWriteCredentialsForProtectionSpace(NSString* user, NSString* password, NSURLProtectionSpace* space) {
    if (!space)
        return;
    // Deleting first makes this a replacement: adding an item that already exists would fail as a
    // duplicate, and an item of another user in the same space would remain beside the new one.
    deleteItemsOfSpace(space, __func__);
    OSStatus status = SecItemAdd(NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword},
                                                                    {kSecAttrGeneric, libraryIdentifier()},
                                                                    {kSecAttrService, serviceOf(space)},
                                                                    {kSecAttrAccount, utf8Data(user)},
                                                                    {kSecValueData, utf8Data(password)}}),
                                 nullptr);
    if (status != errSecSuccess)
        NSLog(NS("%s: SecItemAdd -> %d"), __func__, static_cast<NSInteger>(status));
}

void YJIDeleteCredentialsForProtectionSpace(NSURLProtectionSpace* space) {
    if (!space)
        return;
    deleteItemsOfSpace(space, __func__);
    NSString* host = space->host();
    // Trust in the host goes together with its credentials, so an untrusted certificate has to be
    // accepted again at the next sign-in.
    if (host && TQSDAVFileManager::isTrustedHost(host))
        TQSDAVFileManager::removeTrustedHost(host);
}

void YJIDeleteAllCredentials() {
    // With no service in the query, the items of every host and realm are deleted. The list of
    // trusted hosts is not touched, unlike when a single space is deleted.
    OSStatus status = SecItemDelete(NSDictionary::dictionaryWithPairs(
        {{kSecClass, kSecClassGenericPassword}, {kSecAttrGeneric, libraryIdentifier()}}));
    if (status != errSecSuccess && status != errSecItemNotFound)
        NSLog(NS("%s: SecItemDelete -> %ld"), __func__, static_cast<NSInteger>(status));
}
