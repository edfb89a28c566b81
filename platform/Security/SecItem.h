#pragma once
// The keychain: generic-password items, each a set of attributes with a secret value, kept by
// the desktop's Secret Service when one answers on the session bus (its default collection), and
// otherwise in a file only the user may read (KeychainFile.h). Queries and attribute sets are
// dictionaries under the keys below; the calls answer a status (SecBase.h) and are safe on any
// thread.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"
#include "platform/Security/SecBase.h"

inline NSString* const kSecClass = NS("class");
inline NSString* const kSecClassGenericPassword = NS("genp");

// Attributes. Generic and account are data, port a number, the others strings.
inline NSString* const kSecAttrGeneric = NS("generic");
inline NSString* const kSecAttrService = NS("service");
inline NSString* const kSecAttrAccount = NS("account");
inline NSString* const kSecAttrProtocol = NS("protocol");
inline NSString* const kSecAttrPort = NS("port");
inline NSString* const kSecAttrAccessible = NS("accessible");
inline NSString* const kSecAttrAccessibleAfterFirstUnlock = NS("afterFirstUnlock");
inline NSString* const kSecAttrAccessibleWhenUnlocked = NS("whenUnlocked");

// The secret, as data.
inline NSString* const kSecValueData = NS("secret");

// Search and result keys.
inline NSString* const kSecMatchLimit = NS("matchLimit");
inline NSString* const kSecMatchLimitOne = NS("one");
inline NSString* const kSecMatchLimitAll = NS("all");
inline NSString* const kSecReturnAttributes = NS("returnAttributes");
inline NSString* const kSecReturnData = NS("returnData");

// Finds the items whose attributes equal those of the query. The result is, for one match (the
// default limit), the attribute dictionary (with the secret under kSecValueData when data is
// asked too) or the secret alone; for all matches an array of such values. errSecItemNotFound
// when nothing matches; errSecInteractionNotAllowed when the keychain is locked.
OSStatus SecItemCopyMatching(NSDictionary* query, Ref<NSObject>* result);
// Adds an item of the class with its attributes and kSecValueData. errSecDuplicateItem when an
// item of the same service and account exists.
OSStatus SecItemAdd(NSDictionary* attributes, Ref<NSObject>* result);
// Deletes every item that matches; errSecItemNotFound when none does.
OSStatus SecItemDelete(NSDictionary* query);
