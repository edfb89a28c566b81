/*
 * Keeps one user name and password per protection space in the keychain and answers authentication
 * challenges from there. Queries grow from a common base: applicationItems marks what belongs to
 * the application, and itemsOfSpace narrows that to one space. Writing and deleting also update
 * the shared NSURLCredentialStorage, which the URL loading code consults, so the two stores must
 * be changed together. Reading may write as well, when an item has a different accessibility
 * setting. Keychain failures come back as NSOSStatusErrorDomain errors, which
 * IsKeychainLockedError relies on.
 */
#include "sync/Credentials/SyncCredentials.h"

#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "foundation/OpenStepExtensions/NSString+TQConversion.h"
#include "platform/Foundation/NSStringEncoding.h"
#include "platform/Security/SecItem.h"
#include "platform/URLLoading/NSURLCredentialStorage.h"

namespace {

// These signatures serve only as prefixes for log messages.
const char* const readSignature =
    "NSURLCredential *ReadCredentialsForProtectionSpace(NSURLProtectionSpace *, NSError **)";
const char* const writeSignature =
    "BOOL WriteCredentialsForProtectionSpace(NSString *, NSString *, NSURLProtectionSpace *, NSError **)";
const char* const deleteSignature = "BOOL DeleteCredentialsForProtectionSpace(NSURLProtectionSpace *, NSError **)";
const char* const deleteAllSignature = "BOOL DeleteCredentials(NSError **)";

// Null text gives empty data, not null, so the result can be put into a query dictionary.
Ref<NSData> utf8Data(NSString* text) {
    std::string bytes = text ? text->UTF8String() : std::string();
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

// The text of UTF-8 bytes, or null when they are missing, empty or not UTF-8.
Ref<NSString> nonEmptyText(NSData* data) {
    if (!data || data->length() == 0)
        return nullptr;
    Ref<NSString> text = NSString_TQConversion::stringWithData_encoding(data, NSUTF8StringEncoding);
    return text && text->length() ? text : nullptr;
}

Ref<NSMutableDictionary> applicationItems() {
    Ref<NSMutableDictionary> query = NSMutableDictionary::dictionary();
    query->setObject_forKey(kSecClassGenericPassword, kSecClass);
    // This marker limits reads and deletions to the application's own items; a query built without
    // it could match other generic passwords.
    query->setObject_forKey(utf8Data(NS("com.tarvelworks.Vornix.Sync")), kSecAttrGeneric);
    return query;
}

// The application's item of the space: its host and realm, scheme and port.
Ref<NSMutableDictionary> itemsOfSpace(NSURLProtectionSpace* space) {
    Ref<NSMutableDictionary> query = applicationItems();
    // Host and realm share the service attribute, so host "example.com" with realm "sync" is
    // stored as "example.com/sync". Changing this format would leave existing items unfound.
    query->setObject_forKey(NSString::stringWithFormat(NS("%@/%@"), space->host(), space->realm()), kSecAttrService);
    query->setObject_forKey(space->protocol() ? space->protocol() : NS(""), kSecAttrProtocol);
    query->setObject_forKey(NSNumber::numberWithInteger(space->port()), kSecAttrPort);
    return query;
}

void fillStatusError(Ref<NSError>* outError, OSStatus status) {
    KZFillError(outError, NSOSStatusErrorDomain, status, {});
}

}  // namespace

// Returns the first item that has both a user and a password. Null can come with or without an
// error: a keychain status is passed on in outError, but items that match without being usable
// give null alone.
Ref<NSURLCredential> ReadCredentialsForProtectionSpace(NSURLProtectionSpace* protectionSpace, Ref<NSError>* outError) {
    if (!protectionSpace) {
        fillStatusError(outError, errSecParam);
        return nullptr;
    }
    Ref<NSMutableDictionary> query = itemsOfSpace(protectionSpace);
    // All matches are requested because the first one may lack a readable user or password.
    // Attributes and data are both needed, for the account and the password.
    query->setObject_forKey(kSecMatchLimitAll, kSecMatchLimit);
    query->setObject_forKey(NSNumber::numberWithBool(true), kSecReturnAttributes);
    query->setObject_forKey(NSNumber::numberWithBool(true), kSecReturnData);
    Ref<NSObject> result;
    OSStatus status = SecItemCopyMatching(query, &result);
    if (status != errSecSuccess) {
        // A locked keychain gets its own log text, and a missing item is not logged because it is
        // the normal state before the first write. Both still reach the caller as errors.
        if (status == errSecInteractionNotAllowed)
            NSLog(NS("%s: SecItemCopyMatching (Keychain Locked) -> %ld"), readSignature, status);
        else if (status != errSecItemNotFound)
            NSLog(NS("%s: SecItemCopyMatching -> %ld"), readSignature, status);
        fillStatusError(outError, status);
        return nullptr;
    }
    NSArray* items = cast<NSArray>(result);
    if (!items)
        return nullptr;
    for (NSObject* itemObject : *items) {
        NSDictionary* item = cast<NSDictionary>(itemObject);
        if (!item)
            continue;
        Ref<NSString> user = nonEmptyText(cast<NSData>(item->objectForKey(kSecAttrAccount)));
        Ref<NSString> password = nonEmptyText(cast<NSData>(item->objectForKey(kSecValueData)));
        if (!user || !password)
            continue;
        NSString* accessible = cast<NSString>(item->objectForKey(kSecAttrAccessible));
        // An item with another accessibility setting is stored again, since
        // WriteCredentialsForProtectionSpace always sets the expected one. If that fails, the
        // password just read is still good, so the failure is logged and the credential returned.
        if (!accessible || !accessible->isEqualToString(kSecAttrAccessibleAfterFirstUnlock)) {
            Ref<NSError> rewriteError;
            if (!WriteCredentialsForProtectionSpace(user, password, protectionSpace, &rewriteError))
                NSLog(NS("%s: SecItemUpdate (for kSecAttrAccessible) -> %@"), readSignature, rewriteError);
        }
        // Session persistence keeps the URL loading system from storing a permanent copy of its
        // own; the keychain holds the lasting one.
        return NSURLCredential::credentialWithUser_password_persistence(user, password,
                                                                       NSURLCredentialPersistenceForSession);
    }
    return nullptr;
}

bool WriteCredentialsForProtectionSpace(NSString* user, NSString* password, NSURLProtectionSpace* protectionSpace,
                                        Ref<NSError>* outError) {
    if (!user || !user->length() || !password || !password->length() || !protectionSpace) {
        // Missing input is reported as a cancelled operation in the Cocoa domain, not as a
        // keychain status.
        KZFillError(outError, NSCocoaErrorDomain, NSUserCancelledError, {});
        return false;
    }
    Ref<NSMutableDictionary> item = itemsOfSpace(protectionSpace);
    // The delete runs before the account is added to the query, so it covers the space's item
    // whoever the user is. A failure does not stop the write: on a first write there is nothing to
    // delete.
    if (OSStatus status = SecItemDelete(item); status != errSecSuccess)
        NSLog(NS("%s: SecItemDelete -> %d"), writeSignature, status);
    // The keychain tells items apart by service and account alone: the same user's item for this
    // host and realm under another scheme or port would refuse the new one, so it gives way.
    Ref<NSMutableDictionary> sameKey = applicationItems();
    sameKey->setObject_forKey(item->objectForKey(kSecAttrService), kSecAttrService);
    sameKey->setObject_forKey(utf8Data(user), kSecAttrAccount);
    (void)SecItemDelete(sameKey);
    item->setObject_forKey(utf8Data(user), kSecAttrAccount);
    item->setObject_forKey(utf8Data(password), kSecValueData);
    // This is the value ReadCredentialsForProtectionSpace compares with, so a freshly written item
    // is not written again on each read.
    item->setObject_forKey(kSecAttrAccessibleAfterFirstUnlock, kSecAttrAccessible);
    if (OSStatus status = SecItemAdd(item, nullptr); status != errSecSuccess) {
        NSLog(NS("%s: SecItemAdd -> %d"), writeSignature, status);
        // Returning here leaves the shared credential storage alone, so it is given only passwords
        // that the keychain accepted.
        fillStatusError(outError, status);
        return false;
    }
    // The next request to the space carries it at once.
    NSURLCredentialStorage::sharedCredentialStorage().setDefaultCredential_forProtectionSpace(
        NSURLCredential::credentialWithUser_password_persistence(user, password, NSURLCredentialPersistenceForSession)
            .get(),
        protectionSpace);
    return true;
}

namespace {

// Any status but success counts as failure, including errSecItemNotFound, so deleting where
// nothing is stored returns false.
bool deleteItems(NSDictionary* query, const char* signature, Ref<NSError>* outError) {
    if (OSStatus status = SecItemDelete(query); status != errSecSuccess) {
        NSLog(NS("%s: SecItemDelete -> %ld"), signature, status);
        fillStatusError(outError, status);
        return false;
    }
    return true;
}

}  // namespace

bool DeleteCredentialsForProtectionSpace(NSURLProtectionSpace* protectionSpace, Ref<NSError>* outError) {
    if (!protectionSpace) {
        fillStatusError(outError, errSecParam);
        return false;
    }
    // The shared storage is emptied first, so the credential stops being offered from there even
    // if the keychain deletion then fails.
    NSURLCredentialStorage::sharedCredentialStorage().removeCredentialsForProtectionSpace(protectionSpace);
    return deleteItems(itemsOfSpace(protectionSpace), deleteSignature, outError);
}

bool DeleteCredentials(Ref<NSError>* outError) {
    NSURLCredentialStorage::sharedCredentialStorage().removeAllCredentials();
    // Without a host, scheme or port the query covers the application's items for all spaces.
    return deleteItems(applicationItems(), deleteAllSignature, outError);
}

// Null means there is nothing to send, and outError then holds the reading error if there was one.
// After a previous failure the keychain is not read at all, so outError stays as it was.
Ref<NSURLCredential> CredentialForChallenge(NSURLAuthenticationChallenge* challenge, bool deleteCredentials,
                                            Ref<NSError>* outError) {
    if (!challenge)
        return nullptr;
    NSURLProtectionSpace* space = challenge->protectionSpace();
    // One try for each password: a challenge after a failure follows the stored credential's
    // refusal, and sending it again would only count against the account.
    if (challenge->previousFailureCount() == 0)
        if (Ref<NSURLCredential> credential = ReadCredentialsForProtectionSpace(space, outError))
            return credential;
    if (deleteCredentials) {
        // The deletion gets its own error object so that it cannot replace the reading error
        // already in outError; a caller can still pass that one to IsKeychainLockedError.
        Ref<NSError> ignored;
        (void)DeleteCredentialsForProtectionSpace(space, &ignored);
    }
    return nullptr;
}

bool IsKeychainLockedError(NSError* error) {
    // The domain is checked along with the code because the same number may mean something else in
    // another domain.
    return error && error->domain()->isEqualToString(NSOSStatusErrorDomain) &&
           error->code() == errSecInteractionNotAllowed;
}
