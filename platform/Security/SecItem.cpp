/*
 * Answers the keychain calls by checking the dictionary, coding it into attributes and handing
 * these to a store. The class is checked first, then the keys and values, and a store is opened
 * after both pass, so a malformed request gives errSecParam whatever state the keychain is in.
 * Found items are turned back into dictionaries or bare data for the caller.
 */
#include "platform/Security/SecItem.h"

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Security/KeychainFile.h"
#include "platform/Security/SecretServiceKeychain.h"

namespace {

// The choice is made anew for each call. Once the Secret Service opens, its status is final: a
// locked collection does not lead on to the file.
std::unique_ptr<KeychainStore> openStore() {
    if (std::unique_ptr<KeychainStore> service = SecretServiceKeychain::open())
        return service;
    return std::make_unique<KeychainFile>();
}

bool isGenericPasswordClass(NSDictionary* dictionary) {
    NSString* itemClass = dictionary ? cast<NSString>(dictionary->objectForKey(kSecClass)) : nullptr;
    return itemClass && itemClass->isEqualToString(kSecClassGenericPassword);
}

// A missing key or a value that is not a number counts as false.
bool flag(NSDictionary* query, NSString* key) {
    NSNumber* value = cast<NSNumber>(query->objectForKey(key));
    return value && value->boolValue();
}

Ref<NSData> secretData(const KeychainItem& item) {
    return NSData::dataWithBytes_length(item.secret.data(), NSUIntegerFromSize(item.secret.size()));
}

// Expects at least one of the two flags to be set; without attributes the bare secret is returned.
id resultForItem(const KeychainItem& item, bool returnAttributes, bool returnData) {
    if (!returnAttributes)
        return secretData(item);
    Ref<NSMutableDictionary> attributes = KeychainDictionaryFromAttributes(item.attributes);
    if (returnData)
        attributes->setObject_forKey(secretData(item), kSecValueData);
    return attributes;
}

}  // namespace

OSStatus SecItemCopyMatching(NSDictionary* query, Ref<NSObject>* result) {
    if (result)
        *result = nullptr;
    if (!isGenericPasswordClass(query))
        return errSecParam;
    KeychainAttributes conditions;
    if (OSStatus status = KeychainAttributesFromDictionary(
            query, {kSecMatchLimit, kSecReturnAttributes, kSecReturnData}, &conditions);
        status != errSecSuccess)
        return status;
    // Any limit other than kSecMatchLimitAll, or none, gives the first match.
    NSString* limit = cast<NSString>(query->objectForKey(kSecMatchLimit));
    bool all = limit && limit->isEqualToString(kSecMatchLimitAll);
    bool returnAttributes = flag(query, kSecReturnAttributes);
    bool returnData = flag(query, kSecReturnData);

    std::vector<KeychainItem> found;
    if (OSStatus status = openStore()->find(conditions, &found); status != errSecSuccess)
        return status;
    if (found.empty())
        return errSecItemNotFound;
    // With nowhere to put a result, or nothing asked for, the call just tells whether a match
    // exists.
    if (!result || (!returnAttributes && !returnData))
        return errSecSuccess;
    if (!all) {
        *result = resultForItem(found.front(), returnAttributes, returnData);
        return errSecSuccess;
    }
    Ref<NSMutableArray> items = NSMutableArray::array();
    for (const KeychainItem& item : found)
        items->addObject(resultForItem(item, returnAttributes, returnData));
    *result = Ref<NSObject>(items.get());
    return errSecSuccess;
}

OSStatus SecItemAdd(NSDictionary* attributes, Ref<NSObject>* result) {
    if (result)
        *result = nullptr;
    if (!isGenericPasswordClass(attributes))
        return errSecParam;
    KeychainItem item;
    if (OSStatus status = KeychainAttributesFromDictionary(attributes, {kSecValueData}, &item.attributes);
        status != errSecSuccess)
        return status;
    NSData* secret = cast<NSData>(attributes->objectForKey(kSecValueData));
    // The coding step skips kSecValueData unchecked, so its absence or wrong class is caught here.
    if (!secret)
        return errSecParam;
    item.secret = std::string(secret->view());
    return openStore()->add(item);
}

OSStatus SecItemDelete(NSDictionary* query) {
    if (!isGenericPasswordClass(query))
        return errSecParam;
    KeychainAttributes conditions;
    // No other keys are allowed, so a query with a match limit or return flags is refused. The
    // class alone as condition matches all items of that class.
    if (OSStatus status = KeychainAttributesFromDictionary(query, {}, &conditions); status != errSecSuccess)
        return status;
    return openStore()->remove(conditions);
}
