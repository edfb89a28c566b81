#pragma once
// An item as the keychain stores keep it: attribute names with their values coded as text (data
// in lower-case hex, numbers in decimal), and the secret's bytes.
#include <map>
#include <string>
#include <vector>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Security/SecBase.h"

using KeychainAttributes = std::map<std::string, std::string>;

struct KeychainItem {
    KeychainAttributes attributes;
    std::string secret;

    // Every attribute of the conditions is present with the same value.
    bool matches(const KeychainAttributes& conditions) const;
};

// The attributes of a dictionary (kSecClass and the kSecAttr keys), coded; errSecParam for a key
// that is neither an attribute nor one of the allowed others, or a value of the wrong class.
OSStatus KeychainAttributesFromDictionary(NSDictionary* dictionary, const std::vector<NSString*>& allowedOthers,
                                          KeychainAttributes* attributes);
// The attributes decoded back into their classes.
Ref<NSMutableDictionary> KeychainDictionaryFromAttributes(const KeychainAttributes& attributes);

// The store that holds the items. Each call is one whole operation on it.
class KeychainStore {
public:
    virtual ~KeychainStore() = default;
    virtual OSStatus find(const KeychainAttributes& conditions, std::vector<KeychainItem>* found) = 0;
    // errSecDuplicateItem when an item has the same class, service and account.
    virtual OSStatus add(const KeychainItem& item) = 0;
    virtual OSStatus remove(const KeychainAttributes& conditions) = 0;
};

// The attributes that make an item unique.
KeychainAttributes KeychainPrimaryKey(const KeychainAttributes& attributes);
