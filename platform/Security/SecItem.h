#pragma once
// The keychain: generic-password items, each a set of attributes with a secret value, kept by
// the desktop's Secret Service when one answers on the session bus (its default collection), and
// otherwise in a file only the user may read (KeychainFile.h). Queries and attribute sets are
// dictionaries under the keys below; the calls answer a status (SecBase.h) and are safe on any
// thread.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"
#include "platform/Security/SecBase.h"

inline constexpr NSString* kSecClass = NS("class");
inline constexpr NSString* kSecClassGenericPassword = NS("genp");

// Attributes. Generic and account are data, port a number, the others strings.
inline constexpr NSString* kSecAttrGeneric = NS("generic");
inline constexpr NSString* kSecAttrService = NS("service");
inline constexpr NSString* kSecAttrAccount = NS("account");
inline constexpr NSString* kSecAttrProtocol = NS("protocol");
inline constexpr NSString* kSecAttrPort = NS("port");
inline constexpr NSString* kSecAttrAccessible = NS("accessible");
inline constexpr NSString* kSecAttrAccessibleAfterFirstUnlock = NS("afterFirstUnlock");
inline constexpr NSString* kSecAttrAccessibleWhenUnlocked = NS("whenUnlocked");

// The secret, as data.
inline constexpr NSString* kSecValueData = NS("secret");

// Search and result keys.
inline constexpr NSString* kSecMatchLimit = NS("matchLimit");
inline constexpr NSString* kSecMatchLimitOne = NS("one");
inline constexpr NSString* kSecMatchLimitAll = NS("all");
inline constexpr NSString* kSecReturnAttributes = NS("returnAttributes");
inline constexpr NSString* kSecReturnData = NS("returnData");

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
