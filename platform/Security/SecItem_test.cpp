// The keychain file used when no Secret Service answers: items round-trip, and a file or folder
// that others could read or change is refused.
#include "platform/Security/SecItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Security/KeychainFile.h"

namespace {

Ref<NSData> secretBytes(const char* text) { return NSData::dataWithBytes_length(text, NSUIntegerFromSize(strlen(text))); }

// Covers the three kinds of coding: strings, data for the account and a number for the port.
Ref<NSDictionary> itemAttributes(const char* service, const char* account, const char* secret) {
    return NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword},
                                              {kSecAttrService, NSString::stringWithUTF8String(service)},
                                              {kSecAttrAccount, secretBytes(account)},
                                              {kSecAttrPort, NSNumber::numberWithInt(8443)},
                                              {kSecAttrAccessible, kSecAttrAccessibleAfterFirstUnlock},
                                              {kSecValueData, secretBytes(secret)}});
}

// Asks for all matches with attributes and secret, so a result is an array of dictionaries.
Ref<NSDictionary> serviceQuery(const char* service) {
    return NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword},
                                              {kSecAttrService, NSString::stringWithUTF8String(service)},
                                              {kSecMatchLimit, kSecMatchLimitAll},
                                              {kSecReturnAttributes, NSNumber::numberWithBool(true)},
                                              {kSecReturnData, NSNumber::numberWithBool(true)}});
}

// The mask keeps the permission bits and drops the file type: 0100600 for a regular file becomes
// 0600.
mode_t modeOf(const std::string& path) {
    // Zeroed first, so a failed stat gives mode 0, which then also fails the comparison in the
    // caller.
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// GoogleTest builds a new fixture for each test, so each starts with a temporary folder of its
// own.
class KeychainFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a bus address SecretServiceKeychain::open() returns null, which makes
        // openStore() choose the file even on a desktop with a running service.
        _environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        _environment.set("VORNIX_HOME", _home.root().c_str());
    }

    // Declared before _environment and so destroyed after it, as a variable set there holds this
    // folder's path.
    vorn_test::TemporaryFolder _home{"vornix-keychain"};
    vorn_test::ScopedEnvironment _environment;
};

}  // namespace

TEST_F(KeychainFileTest, StoresFindsAndDeletesItemsInAPrivateFile) {
    ASSERT_EQ(SecItemAdd(itemAttributes("dav.example.org/Sync", "anna", "pw-1"), nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd(itemAttributes("other/Realm", "bert", "pw-2"), nullptr), errSecSuccess);
    // Same service and account with another secret: refused, and the check on "pw-1" below shows
    // the first secret was kept.
    EXPECT_EQ(SecItemAdd(itemAttributes("dav.example.org/Sync", "anna", "pw-3"), nullptr), errSecDuplicateItem);

    std::string path = KeychainFile::path();
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(std::filesystem::path(path).parent_path().string()), 0700u);

    Ref<NSObject> result;
    ASSERT_EQ(SecItemCopyMatching(serviceQuery("dav.example.org/Sync"), &result), errSecSuccess);
    // A plain pointer into what result holds, so it must not be used after the next call, which
    // resets result.
    NSArray* items = cast<NSArray>(result);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->count(), 1u);
    NSDictionary* item = cast<NSDictionary>(items->objectAtIndex(0));
    EXPECT_TRUE(cast<NSData>(item->objectForKey(kSecAttrAccount))->isEqualToData(secretBytes("anna")));
    EXPECT_TRUE(cast<NSData>(item->objectForKey(kSecValueData))->isEqualToData(secretBytes("pw-1")));
    EXPECT_EQ(cast<NSNumber>(item->objectForKey(kSecAttrPort))->intValue(), 8443);
    EXPECT_TRUE(cast<NSString>(item->objectForKey(kSecAttrAccessible))->isEqualToString(kSecAttrAccessibleAfterFirstUnlock));

    // A deletion refused for its keys must leave the item in place; the next deletion succeeds
    // because it is still there.
    ASSERT_EQ(SecItemDelete(serviceQuery("dav.example.org/Sync")), errSecParam) << "search keys are not attributes";
    Ref<NSDictionary> deletion = NSDictionary::dictionaryWithPairs(
        {{kSecClass, kSecClassGenericPassword}, {kSecAttrService, NS("dav.example.org/Sync")}});
    ASSERT_EQ(SecItemDelete(deletion), errSecSuccess);
    EXPECT_EQ(SecItemDelete(deletion), errSecItemNotFound);
    EXPECT_EQ(SecItemCopyMatching(serviceQuery("dav.example.org/Sync"), &result), errSecItemNotFound);
    // The earlier search had filled result, so this shows that a failed call clears it.
    EXPECT_FALSE(result);
    // The second item must survive the deletion of the first.
    EXPECT_EQ(SecItemCopyMatching(serviceQuery("other/Realm"), &result), errSecSuccess);
    // Checked again because a deletion replaces the file with a new one, which needs the same
    // mode.
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(KeychainFileTest, RefusesMalformedQueries) {
    struct Case {
        const char* name;
        Ref<NSDictionary> query;
    };
    // The first two cases fail the class check. The last two pass it and fail while the attributes
    // are coded: one for a name outside the table, one for text where data is required.
    Case cases[] = {
        {"no class", NSDictionary::dictionaryWithPairs({{kSecAttrService, NS("s")}})},
        {"another class", NSDictionary::dictionaryWithPairs({{kSecClass, NS("inet")}, {kSecAttrService, NS("s")}})},
        {"unknown attribute",
         NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword}, {NS("label"), NS("s")}})},
        {"account as text",
         NSDictionary::dictionaryWithPairs({{kSecClass, kSecClassGenericPassword}, {kSecAttrAccount, NS("anna")}})},
    };
    for (const Case& c : cases) {
        Ref<NSObject> result;
        EXPECT_EQ(SecItemCopyMatching(c.query, &result), errSecParam) << c.name;
        EXPECT_EQ(SecItemDelete(c.query), errSecParam) << c.name;
    }
    // Takes a valid item and removes the secret alone, so nothing else can cause the refusal.
    Ref<NSMutableDictionary> withoutSecret = NSMutableDictionary::dictionaryWithDictionary(itemAttributes("s", "a", "p"));
    withoutSecret->removeObjectForKey(kSecValueData);
    EXPECT_EQ(SecItemAdd(withoutSecret, nullptr), errSecParam);
}

TEST_F(KeychainFileTest, RefusesAFileOrFolderOthersCouldReadOrChange) {
    // Creates the folder and file with their proper modes, which the cases below then spoil one at
    // a time.
    ASSERT_EQ(SecItemAdd(itemAttributes("host/realm", "anna", "pw"), nullptr), errSecSuccess);
    std::string path = KeychainFile::path();
    std::string folder = std::filesystem::path(path).parent_path().string();
    // Lies in the same temporary folder tree, so rename can move the file there and back.
    std::string moved = _home.path("elsewhere.plist");
    Ref<NSObject> result;

    // The functions capture the local paths by reference, so they may run only while this test
    // body is active.
    struct Case {
        const char* name;
        std::function<void()> widen;
        std::function<void()> restore;
    };
    Case cases[] = {
        {"file readable by the group", [&] { chmod(path.c_str(), 0640); }, [&] { chmod(path.c_str(), 0600); }},
        {"file writable by others", [&] { chmod(path.c_str(), 0602); }, [&] { chmod(path.c_str(), 0600); }},
        {"folder open to others", [&] { chmod(folder.c_str(), 0755); }, [&] { chmod(folder.c_str(), 0700); }},
        {"file is a symbolic link",
         [&] {
             // The content and its mode stay as they were, so the link itself is the one reason
             // for a refusal.
             rename(path.c_str(), moved.c_str());
             symlink(moved.c_str(), path.c_str());
         },
         [&] {
             // Removes the link and not its target, so the moved file can return to its old place.
             unlink(path.c_str());
             rename(moved.c_str(), path.c_str());
         }},
    };
    for (const Case& c : cases) {
        c.widen();
        EXPECT_EQ(SecItemCopyMatching(serviceQuery("host/realm"), &result), errSecInvalidKeychain) << c.name;
        // Uses a service that is not stored, so errSecDuplicateItem cannot stand in for the
        // expected status.
        EXPECT_EQ(SecItemAdd(itemAttributes("new/realm", "bert", "pw"), nullptr), errSecInvalidKeychain) << c.name;
        c.restore();
        // Shows that the refusals left the file intact, and gives the next case a sound starting
        // point.
        EXPECT_EQ(SecItemCopyMatching(serviceQuery("host/realm"), &result), errSecSuccess) << c.name;
    }
}
