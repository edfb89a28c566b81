// Sync credentials in the keychain file: a credential answers only its own protection space, the
// failure count limits its use, and passwords never reach the log or the errors.
#include "sync/Credentials/SyncCredentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Security/KeychainFile.h"
#include "platform/Security/SecItem.h"

namespace {

// A null realm stays null instead of becoming an empty string, so a case can ask for a space that
// has no realm at all.
Ref<NSURLProtectionSpace> space(const char* host, NSInteger port, const char* scheme, const char* realm) {
    return make<NSURLProtectionSpace>(NSString::stringWithUTF8String(host), port, NSString::stringWithUTF8String(scheme),
                                      realm ? NSString::stringWithUTF8String(realm) : nullptr,
                                      NSURLAuthenticationMethodHTTPDigest);
}

// Everything but the space and the failure count is null, so CredentialForChallenge can decide by
// these two alone.
Ref<NSURLAuthenticationChallenge> challenge(NSURLProtectionSpace* protectionSpace, NSInteger failures) {
    return make<NSURLAuthenticationChallenge>(protectionSpace, nullptr, failures, nullptr, nullptr, nullptr, nullptr);
}

// Runs each test on a keychain file of its own: the session bus address is cleared and the home
// points to a temporary folder before the test's body starts, so the desktop's keyring is neither
// read nor changed.
class SyncCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        _environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        _environment.set("VORNIX_HOME", _home.root().c_str());
    }

    // Members are destroyed in reverse order, so _environment goes first and the folder that
    // VORNIX_HOME names outlasts it. Keep this order.
    vorn_test::TemporaryFolder _home{"vornix-credentials"};
    vorn_test::ScopedEnvironment _environment;
};

}  // namespace

TEST_F(SyncCredentialsTest, ACredentialAnswersOnlyItsOwnSchemeHostPortAndRealm) {
    Ref<NSURLProtectionSpace> stored = space("dav.example.org", 443, "https", "Sync");
    Ref<NSError> error;
    // The password has 8 characters but 9 bytes in UTF-8, so a round trip that confuses the two
    // lengths fails the comparison below.
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("pässword"), stored, &error)) << error;

    // Asks with a newly made space of equal values, which shows that the item is found by host,
    // port, scheme and realm and not by the identity of the object.
    Ref<NSURLCredential> credential = ReadCredentialsForProtectionSpace(space("dav.example.org", 443, "https", "Sync"), &error);
    ASSERT_TRUE(credential);
    EXPECT_TRUE(credential->user()->isEqualToString(NS("anna")));
    EXPECT_TRUE(credential->password()->isEqualToString(NS("pässword")));
    EXPECT_EQ(credential->persistence(), NSURLCredentialPersistenceForSession);

    struct Case {
        const char* name;
        Ref<NSURLProtectionSpace> other;
    };
    // Each entry differs from the stored space in exactly one part, so a failing case names the
    // part that the lookup ignored.
    Case others[] = {
        {"another scheme", space("dav.example.org", 443, "http", "Sync")},
        {"another port", space("dav.example.org", 8443, "https", "Sync")},
        {"another host", space("evil.example.org", 443, "https", "Sync")},
        {"another realm", space("dav.example.org", 443, "https", "Other")},
        {"no realm", space("dav.example.org", 443, "https", nullptr)},
    };
    for (const Case& c : others) {
        // Cleared in each round, so that a non-null error below comes from this read and not from
        // the one before.
        error = nullptr;
        EXPECT_FALSE(ReadCredentialsForProtectionSpace(c.other, &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_TRUE(error->domain()->isEqualToString(NSOSStatusErrorDomain)) << c.name;
        EXPECT_EQ(error->code(), errSecItemNotFound) << c.name;
    }

    // Writing again replaces the item rather than adding a second one.
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("bert"), NS("new"), stored, &error));
    // bert is another account than anna, so the keychain's own uniqueness rule would have let both
    // items stand; the write itself has to remove the space's earlier item.
    credential = ReadCredentialsForProtectionSpace(stored, &error);
    EXPECT_TRUE(credential && credential->user()->isEqualToString(NS("bert")));

    ASSERT_TRUE(DeleteCredentialsForProtectionSpace(stored, &error));
    // Deleting what is not there fails with errSecItemNotFound instead of succeeding quietly, so a
    // caller that only wants the item gone has to accept that code.
    EXPECT_FALSE(DeleteCredentialsForProtectionSpace(stored, &error));
    EXPECT_EQ(error->code(), errSecItemNotFound);
}

// The keychain's items are unique by service (host and realm) and account: the same user on the
// same host and realm under another scheme or port takes the item over instead of being refused.
TEST_F(SyncCredentialsTest, TheSameUserUnderAnotherSchemeOrPortTakesTheItemOver) {
    Ref<NSError> error;
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("first"), space("dav.example.org", 443, "https", "Sync"), &error))
        << error;
    // Each write moves anna's one item along: from https 443 to https 8443, then to http 80.
    // Reading right after each write shows that scheme and port were updated along with the
    // password.
    for (Ref<NSURLProtectionSpace> other : {space("dav.example.org", 8443, "https", "Sync"), space("dav.example.org", 80, "http", "Sync")}) {
        ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("second"), other, &error)) << error;
        Ref<NSURLCredential> credential = ReadCredentialsForProtectionSpace(other, &error);
        ASSERT_TRUE(credential);
        EXPECT_TRUE(credential->password()->isEqualToString(NS("second")));
    }
    // anna's item now sits at http port 80. bert shares its service "dav.example.org/Sync" but not
    // its account, so his write must add an item beside hers and not take hers over.
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("bert"), NS("own"), space("dav.example.org", 443, "https", "Sync"), &error));
    EXPECT_TRUE(ReadCredentialsForProtectionSpace(space("dav.example.org", 80, "http", "Sync"), &error))
        << "another user's item stays";
}

TEST_F(SyncCredentialsTest, EmptyUserOrPasswordWritesNothing) {
    Ref<NSURLProtectionSpace> protectionSpace = space("dav.example.org", 443, "https", "Sync");
    // The last pair spells out its types because a bare nullptr would be deduced as
    // std::nullptr_t, and the elements of the list must all have one type.
    for (auto [user, password] : {std::pair{NS(""), NS("pw")}, std::pair{NS("anna"), NS("")},
                                  std::pair<NSString*, NSString*>{nullptr, NS("pw")}}) {
        Ref<NSError> error;
        EXPECT_FALSE(WriteCredentialsForProtectionSpace(user, password, protectionSpace, &error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->domain()->isEqualToString(NSCocoaErrorDomain));
        EXPECT_EQ(error->code(), NSUserCancelledError);
    }
    // After three rejected writes the space must still be empty, which shows that the check comes
    // before anything is stored.
    Ref<NSError> error;
    EXPECT_FALSE(ReadCredentialsForProtectionSpace(protectionSpace, &error));
    EXPECT_EQ(error->code(), errSecItemNotFound);
}

TEST_F(SyncCredentialsTest, OnlyAChallengeThatFollowsNoFailureGetsTheStoredCredential) {
    Ref<NSURLProtectionSpace> protectionSpace = space("dav.example.org", 443, "https", "Sync");
    Ref<NSError> error;
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("pw"), protectionSpace, &error));
    // The delete flag is set here too, but it acts only after a refusal: the item survives this
    // call, as the read further down confirms.
    EXPECT_TRUE(CredentialForChallenge(challenge(protectionSpace, 0), true, &error));
    // Two counts, so that the rule is tested as "more than zero" and not as "exactly one".
    for (NSInteger failures : {1, 3})
        EXPECT_FALSE(CredentialForChallenge(challenge(protectionSpace, failures), false, &error))
            << failures << ": the stored password was just refused";
    EXPECT_TRUE(ReadCredentialsForProtectionSpace(protectionSpace, &error)) << "kept without the delete flag";
    // The result is null with or without the flag, so only the read that follows can tell whether
    // the item was deleted.
    EXPECT_FALSE(CredentialForChallenge(challenge(protectionSpace, 1), true, &error));
    error = nullptr;
    EXPECT_FALSE(ReadCredentialsForProtectionSpace(protectionSpace, &error)) << "deleted with the flag";
    EXPECT_EQ(error->code(), errSecItemNotFound);
}

// Builds an item with another accessibility by copying the stored one, changing that attribute and
// adding it again, then checks that a plain read puts it right.
TEST_F(SyncCredentialsTest, AnItemOfAnotherAccessibilityIsRewrittenWhenRead) {
    Ref<NSURLProtectionSpace> protectionSpace = space("dav.example.org", 443, "https", "Sync");
    Ref<NSError> error;
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("pw"), protectionSpace, &error));
    Ref<NSDictionary> ofSpace = NSDictionary::dictionaryWithPairs(
        {{kSecClass, kSecClassGenericPassword}, {kSecAttrService, NS("dav.example.org/Sync")}});
    // The return keys go into a copy, because ofSpace also serves SecItemDelete, which has nothing
    // to return.
    Ref<NSMutableDictionary> query = NSMutableDictionary::dictionaryWithDictionary(ofSpace);
    query->setObject_forKey(NSNumber::numberWithBool(true), kSecReturnAttributes);
    query->setObject_forKey(NSNumber::numberWithBool(true), kSecReturnData);
    Ref<NSObject> result;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    // The result holds the attributes and the data together, so writing it back changes the
    // accessibility alone and the item still matches the space.
    Ref<NSMutableDictionary> older = NSMutableDictionary::dictionaryWithDictionary(cast<NSDictionary>(result));
    older->setObject_forKey(kSecAttrAccessibleWhenUnlocked, kSecAttrAccessible);
    // SecItemAdd cannot do without the class, so it is set here whatever the returned attributes
    // hold.
    older->setObject_forKey(kSecClassGenericPassword, kSecClass);
    // The old item has to go first: adding one with the same service and account would be refused
    // as a duplicate.
    ASSERT_EQ(SecItemDelete(ofSpace), errSecSuccess);
    ASSERT_EQ(SecItemAdd(older, nullptr), errSecSuccess);

    EXPECT_TRUE(ReadCredentialsForProtectionSpace(protectionSpace, &error));
    // Runs the query again to look at the item itself, since the credential returned above says
    // nothing about accessibility.
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    EXPECT_TRUE(cast<NSString>(cast<NSDictionary>(result)->objectForKey(kSecAttrAccessible))
                    ->isEqualToString(kSecAttrAccessibleAfterFirstUnlock));
}

TEST_F(SyncCredentialsTest, FailuresLogAndReportTheStatusButNeverThePassword) {
    Ref<NSURLProtectionSpace> protectionSpace = space("dav.example.org", 443, "https", "Sync");
    Ref<NSError> error;
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("hunter2-secret"), protectionSpace, &error));
    // Once group and others may read the file, both calls below fail with errSecInvalidKeychain
    // (-25295), although the item is there and the password is right.
    ASSERT_EQ(chmod(KeychainFile::path().c_str(), 0644), 0);

    ::testing::internal::CaptureStderr();
    Ref<NSURLCredential> credential = ReadCredentialsForProtectionSpace(protectionSpace, &error);
    // Writes the same password again, so that the failing call holds the very text that must not
    // turn up in its log line.
    bool written = WriteCredentialsForProtectionSpace(NS("anna"), NS("hunter2-secret"), protectionSpace, &error);
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(credential);
    EXPECT_FALSE(written);
    EXPECT_NE(log.find("SecItemCopyMatching -> -25295"), std::string::npos) << log;
    EXPECT_NE(log.find("SecItemAdd -> -25295"), std::string::npos) << log;
    // Searches for the beginning of the password only, which also catches a log line that cuts it
    // short.
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), errSecInvalidKeychain);
    EXPECT_EQ(std::string(error->description()->UTF8String()).find("hunter2"), std::string::npos);
    EXPECT_FALSE(IsKeychainLockedError(error));
}
