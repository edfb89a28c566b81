// The keychain on a real Secret Service: what we store the desktop's own tool reads back, no
// file is written, and a locked collection answers errSecInteractionNotAllowed.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Security/KeychainFile.h"
#include "platform/Security/SecItem.h"
#include "platform/Security/TestSupport/PrivateSecretService.h"

namespace {

// The length comes from strlen, so the closing zero is not part of the data.
Ref<NSData> bytes(const char* text) { return NSData::dataWithBytes_length(text, NSUIntegerFromSize(strlen(text))); }

Ref<NSDictionary> item(const char* service, const char* account, const char* secret) {
    return NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword},
                                              {kSecAttrGeneric, bytes("com.tarvelworks.Vornix.Sync")},
                                              {kSecAttrService, NSString::stringWithUTF8String(service)},
                                              {kSecAttrAccount, bytes(account)},
                                              {kSecAttrProtocol, NS("https")},
                                              {kSecAttrPort, NSNumber::numberWithInt(443)},
                                              {kSecValueData, bytes(secret)}});
}

// Carries search and return keys, so it suits SecItemCopyMatching but SecItemDelete refuses it.
Ref<NSDictionary> query(const char* service) {
    return NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword},
                                              {kSecAttrService, NSString::stringWithUTF8String(service)},
                                              {kSecMatchLimit, kSecMatchLimitAll},
                                              {kSecReturnAttributes, NSNumber::numberWithBool(true)},
                                              {kSecReturnData, NSNumber::numberWithBool(true)}});
}

class SecretService_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so without a working service
        // the test fails here with the reason.
        ASSERT_TRUE(vorn_test::PrivateSecretService::shared().ready())
            << vorn_test::PrivateSecretService::shared().failure();
    }
};

}  // namespace

TEST_F(SecretService_Integration, StoresItemsTheDesktopToolReadsAndDeletesThem) {
    ASSERT_EQ(SecItemAdd(item("dav.example.org/Team", "anna", "s3cret"), nullptr), errSecSuccess);
    // Just the secret differs, and that is not part of the primary key, so the item counts as a
    // duplicate.
    EXPECT_EQ(SecItemAdd(item("dav.example.org/Team", "anna", "other"), nullptr), errSecDuplicateItem);
    // Looks the item up by the plain "service" attribute, which checks the stored name and value
    // from outside this code. The first secret also shows that the refused add replaced nothing.
    EXPECT_EQ(vorn_test::commandOutput("secret-tool lookup service dav.example.org/Team"), "s3cret");
    EXPECT_FALSE(std::filesystem::exists(KeychainFile::path()));

    Ref<NSObject> result;
    ASSERT_EQ(SecItemCopyMatching(query("dav.example.org/Team"), &result), errSecSuccess);
    NSArray* found = cast<NSArray>(result);
    // One match still comes as an array, since the query asks for all.
    ASSERT_TRUE(found && found->count() == 1);
    NSDictionary* attributes = cast<NSDictionary>(found->objectAtIndex(0));
    // The account travels as hex text and the port as decimal text; both must come back in their
    // own classes.
    EXPECT_TRUE(cast<NSData>(attributes->objectForKey(kSecAttrAccount))->isEqualToData(bytes("anna")));
    EXPECT_TRUE(cast<NSData>(attributes->objectForKey(kSecValueData))->isEqualToData(bytes("s3cret")));
    EXPECT_TRUE(cast<NSString>(attributes->objectForKey(kSecAttrProtocol))->isEqualToString(NS("https")));
    EXPECT_EQ(cast<NSNumber>(attributes->objectForKey(kSecAttrPort))->intValue(), 443);

    // Holds just the class and service, as a deletion accepts no search keys.
    Ref<NSDictionary> deletion = NSDictionary::dictionaryWithPairs(
        {{kSecClass, kSecClassGenericPassword}, {kSecAttrService, NS("dav.example.org/Team")}});
    ASSERT_EQ(SecItemDelete(deletion), errSecSuccess);
    // The same deletion again finds nothing, which is reported rather than taken as success.
    EXPECT_EQ(SecItemDelete(deletion), errSecItemNotFound);
    EXPECT_EQ(SecItemCopyMatching(query("dav.example.org/Team"), &result), errSecItemNotFound);
}

TEST_F(SecretService_Integration, ALockedCollectionIsReportedAndNotBypassed) {
    // Stored before the lock is taken, so that the search below has a locked item to run into.
    ASSERT_EQ(SecItemAdd(item("locked.example.org/Team", "anna", "pw"), nullptr), errSecSuccess);
    vorn_test::ScopedCollectionLock lock;
    ASSERT_TRUE(lock.locked());
    Ref<NSObject> result;
    // The search finds the item by its attributes even while locked, and its locked state decides
    // the status.
    EXPECT_EQ(SecItemCopyMatching(query("locked.example.org/Team"), &result), errSecInteractionNotAllowed);
    // This service has no item, so the refusal comes from the check on the collection itself, made
    // before the search for duplicates.
    EXPECT_EQ(SecItemAdd(item("new.example.org/Team", "anna", "pw"), nullptr), errSecInteractionNotAllowed);
    // The search keys are refused before a store is opened, so the lock plays no part in this
    // status.
    EXPECT_EQ(SecItemDelete(query("locked.example.org/Team")), errSecParam);
    EXPECT_EQ(SecItemDelete(NSDictionary::dictionaryWithPairs(
                  {{kSecClass, kSecClassGenericPassword}, {kSecAttrService, NS("locked.example.org/Team")}})),
              errSecInteractionNotAllowed);
    // Had a locked collection led on to the file store, the add above would have created this
    // file.
    EXPECT_FALSE(std::filesystem::exists(KeychainFile::path()));
}
