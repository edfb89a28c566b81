// The shared connection and its keychain credentials against the private Apache (Basic
// authentication, and TLS with a self-signed certificate) and a private Secret Service, whose
// desktop tool is the outside oracle of what was stored.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Security/TestSupport/PrivateSecretService.h"
#include "platform/URLLoading/NSURLCredentialStorage.h"
#include "ui-library/iPad/Sync/TestSupport/SyncFixture.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVCredentials.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncListController.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableView.h"

namespace vorn_test {
namespace {

// Each test that uses the server starts with a closed connection, an empty keychain and no
// credentials in memory, so that it sees only the passwords it supplies itself.
class YJIWebDAVConnection_Integration : public SyncFixture {
protected:
    void SetUp() override {
        // The connection is shared by the whole process, so what an earlier test left in it has to
        // go.
        connection->close();
        // Inside the empty network namespace neither Apache nor the keychain is needed (nor could
        // Apache listen there).
        if (std::getenv("VORNIX_EXPECT_OFFLINE"))
            return;
        ASSERT_TRUE(PrivateSecretService::shared().ready()) << PrivateSecretService::shared().failure();
        apache();
        // Both stores are emptied, since a credential left in either one could answer a challenge
        // that should be answered by the typed password, or not at all.
        YJIDeleteAllCredentials();
        NSURLCredentialStorage::sharedCredentialStorage().removeAllCredentials();
    }
    void TearDown() override {
        connection->close();
        // The delegate is set by validateConnection() and is static, so it would stay in force for
        // the tests that follow.
        TQSDAVFileManager::setAuthenticationDelegate(nullptr);
    }
    // What the desktop's tool finds for the Basic area: one "account=password" line per item (the
    // account attribute is kept as the hexadecimal of its bytes).
    static std::string storedForBasicArea() {
        // The script splits the output at each "[/" that opens an item, drops what comes before
        // the first, and keeps the "key = value" lines. The account is decoded from hexadecimal,
        // so 73796e63 prints as sync. With no item found the result is empty.
        return commandOutput(
            "secret-tool search --all service '127.0.0.1/basic area' 2>&1 | python3 -c \"import sys\n"
            "items = sys.stdin.read().split('[/')[1:]\n"
            "for item in items:\n"
            "    fields = dict(line.split(' = ', 1) for line in item.splitlines() if ' = ' in line)\n"
            "    print(bytes.fromhex(fields['attribute.account']).decode() + '=' + fields['secret'])\"");
    }
    // Agrees with the space of the server's own challenge in host and realm, the two parts that
    // the keychain item's service name is made of.
    static Ref<NSURLProtectionSpace> basicSpace() {
        return make<NSURLProtectionSpace>(NS("127.0.0.1"), apache().port(), NS("http"), NS("basic area"),
                                          NSURLAuthenticationMethodHTTPBasic);
    }
    // A null password stands for nothing typed, so the check then depends on what the keychain
    // holds.
    void configure(NSURL* address, NSString* user, NSString* password) {
        connection->setAddress(address);
        connection->setUsername(user);
        connection->setPassword(password);
    }

    // The sign-in screen of a sync type, shown in its sheet with its rows laid out.
    Ref<YJIWebDAVSetup> shownSetup(NSUInteger syncType) {
        auto setup = make<YJIWebDAVSetup>();
        setup->setSyncType(syncType);
        YJIPresentSyncSheet(setup);
        host.advance(1);
        // The tests type into fields that sit in the rows, so the table is laid out before the
        // screen is handed back.
        setup->tableView()->layoutIfNeeded();
        return setup;
    }
    // The screen the sheet over the main view controller shows.
    UIViewController* shownScreen() {
        // Time moves on first, so that a change of sheets under way is over before the top screen
        // is read. The result is null when no sheet shows.
        host.advance(1);
        auto* sheet = cast<UINavigationController>(mainViewController()->modalViewController());
        return sheet ? sheet->topViewController() : nullptr;
    }

    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
};

// A null address, a null name and an empty name each end the check before any request, which is
// why neither a file manager nor an alert appears.
TEST_F(YJIWebDAVConnection_Integration, NothingIsCheckedWithoutAnAddressOrAUserName) {
    const struct {
        Ref<NSURL> address;
        Ref<NSString> user;
    } cases[] = {{nullptr, NS("sync")}, {davURL("/basic/"), nullptr}, {davURL("/basic/"), NS("")}};
    for (const auto& c : cases) {
        configure(c.address, c.user, NS("s3cret"));
        EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionIncomplete);
        EXPECT_FALSE(connection->fileManager());
    }
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(YJIWebDAVConnection_Integration, TheTypedPasswordGoesToTheKeychainAtTheFirstChallengeAndIsForgotten) {
    configure(davURL("/basic/"), NS("sync"), NS("s3cret"));
    ASSERT_EQ(connection->validateConnection(), YJIWebDAVConnectionValid);
    EXPECT_TRUE(connection->fileManager());
    // The first challenge wrote the password to the keychain and cleared it here.
    EXPECT_FALSE(connection->password());
    ASSERT_TRUE(connection->authenticationChallenge());
    // The connection keeps a copy of the challenge after the request is over, and the realm in it
    // is what later leads back to the keychain item.
    EXPECT_EQ(connection->authenticationChallenge()->protectionSpace()->realm()->UTF8String(), "basic area");
    EXPECT_EQ(storedForBasicArea(), "sync=s3cret\n");

    // A later check with nothing typed is answered from the keychain.
    NSURLCredentialStorage::sharedCredentialStorage().removeAllCredentials();
    // The credentials in memory were removed just before, so the keychain item is the one source
    // left for the password.
    configure(davURL("/basic/"), NS("sync"), nullptr);
    EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionValid);
    EXPECT_TRUE(shownAlerts().empty());

    // Signing in again with another password replaces the item.
    YJIWriteCredentialsForProtectionSpace(NS("sync"), NS("changed"), basicSpace());
    // Writing deletes the items of the space before it adds the new one, so a single line is found
    // and not two.
    EXPECT_EQ(storedForBasicArea(), "sync=changed\n");
    Ref<NSURLCredential> read = YJIReadCredentialsForProtectionSpace(basicSpace());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->password()->UTF8String(), "changed");
    // The credential itself is good for the session only, as the lasting copy is the keychain
    // item.
    EXPECT_EQ(read->persistence(), NSURLCredentialPersistenceForSession);
}

// The wrong password is offered at failure counts 0, 1 and 2. The next challenge arrives with
// count 3, which deletes the item and supplies no credential, so the request ends in an error.
TEST_F(YJIWebDAVConnection_Integration, APasswordTheServerRefusesThreeTimesIsDeleted) {
    configure(davURL("/basic/"), NS("sync"), NS("wrong"));
    EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionFailed);
    EXPECT_FALSE(connection->fileManager());
    // One alert for the whole check, not one for each refusal.
    EXPECT_EQ(shownAlerts().size(), 1u);
    EXPECT_EQ(storedForBasicArea(), "");
    EXPECT_FALSE(YJIReadCredentialsForProtectionSpace(basicSpace()));
}

TEST_F(YJIWebDAVConnection_Integration, ForgettingTheAccountClearsTheKeychainItemTheConnectionAndThePreferences) {
    YJISetSyncPreferenceString(YJIWebDAVLocationPreferenceKey, NS("http://127.0.0.1/basic/"));
    YJISetSyncPreferenceString(YJIWebDAVUsernamePreferenceKey, NS("sync"));
    // Belongs to another sync type, so forgetting the WebDAV account has to leave it alone.
    YJISetSyncPreferenceString(YJITarvelSyncUsernamePreferenceKey, NS("kept"));
    configure(davURL("/basic/"), NS("sync"), NS("s3cret"));
    ASSERT_EQ(connection->validateConnection(), YJIWebDAVConnectionValid);
    ASSERT_EQ(storedForBasicArea(), "sync=s3cret\n");

    // Relies on the successful check above: the challenge kept from it names the protection space
    // whose item is to be deleted.
    YJIWebDAVForgetAccount(YJISyncTypeWebDAV);
    EXPECT_EQ(storedForBasicArea(), "");
    EXPECT_FALSE(connection->address() || connection->username() || connection->fileManager() ||
                 connection->authenticationChallenge());
    EXPECT_EQ(YJISyncPreferenceString(YJIWebDAVLocationPreferenceKey)->length(), 0u);
    EXPECT_EQ(YJISyncPreferenceString(YJIWebDAVUsernamePreferenceKey)->length(), 0u);
    EXPECT_EQ(YJISyncPreferenceString(YJITarvelSyncUsernamePreferenceKey)->UTF8String(), "kept");
    YJIRestoreSyncPreferenceDefault(YJITarvelSyncUsernamePreferenceKey);
    // The next sign-in has no stored password to fall back on.
    NSURLCredentialStorage::sharedCredentialStorage().removeAllCredentials();
    configure(davURL("/basic/"), NS("sync"), nullptr);
    // Nothing is typed and both stores are empty, so the challenge gets no credential and the
    // check fails.
    EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionFailed);
    shownAlerts();
}

TEST_F(YJIWebDAVConnection_Integration, AnUntrustedCertificateWaitsForTheUserAndContinueSignsInAgain) {
    Ref<NSURL> address = NSURL::URLWithString(NSString::stringWithUTF8String(apache().tlsURL("/basic/")));
    configure(address, NS("sync"), NS("s3cret"));
    // Counts the notifications, to show that one answer to the prompt posts exactly one.
    int posted = 0;
    auto observer = make<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [&](NSNotification*) { ++posted; }, YJICertificateTrustUpdatedNotification, nullptr);

    // The self-signed certificate raises the prompt during the request, and the check returns
    // without waiting for the answer.
    EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionAwaitingTrust);
    ASSERT_TRUE(connection->trustAlertVisible());
    host.advance(1);
    UIAlertView* prompt = connection->certAlert()->alertView();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->numberOfButtons(), 2) << "no Trust Always";
    prompt->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertContinueButton, false);
    host.advance(1);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(connection->trustAlertVisible());
    EXPECT_TRUE(TQSDAVFileManager::isTrustedHost(NS("127.0.0.1")));

    // No screen observes the notification in this test, so the second check is made by hand.
    // Address and account are still in the connection, and the host is trusted by now, so no new
    // prompt comes up.
    EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionValid);
    EXPECT_TRUE(shownAlerts().empty()) << "the connection showed an error of its own";
    // The observer's block refers to the local counter, so it has to be removed before the test
    // returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    // Trust is kept for the host and not for the connection, so it would carry over to later tests
    // that expect a prompt.
    TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
}

TEST_F(YJIWebDAVConnection_Integration, AnOnlineDiskNameWithADomainSignsInWithTheNameAlone) {
    // The account's folder has to exist, since the check asks the server for information about
    // that very address.
    servedFolder("basic/disk/sync");
    // The base address is a setting, which lets the private server stand in for the online disk.
    YJISetSyncPreferenceString(YJIOnlineDiskBaseURLPreferenceKey, NSString::stringWithUTF8String(apache().url("/basic/disk/")));
    Ref<YJIWebDAVSetup> setup = shownSetup(YJISyncTypeIDisk);
    ASSERT_TRUE(setup->usernameField() && setup->passwordField());
    setup->usernameField()->setText(NS("sync@me.example"));
    setup->passwordField()->setText(NS("s3cret"));
    setup->saveSettingsAndSync(nullptr);
    EXPECT_EQ(setup->usernameField()->text()->UTF8String(), "sync");
    EXPECT_EQ(connection->address()->absoluteString()->UTF8String(), apache().url("/basic/disk/sync/"));
    EXPECT_EQ(YJISyncPreferenceString(YJIMobileMeUsernamePreferenceKey)->UTF8String(), "sync");
    EXPECT_TRUE(cast<YJIWebDAVSyncListController>(shownScreen()))
        << "the remote list follows the sign-in";
    EXPECT_TRUE(shownAlerts().empty());
    YJIRestoreSyncPreferenceDefault(YJIOnlineDiskBaseURLPreferenceKey);
    YJIRestoreSyncPreferenceDefault(YJIMobileMeUsernamePreferenceKey);
}

TEST_F(YJIWebDAVConnection_Integration, ContinueOnTheTrustPromptSignsInByItself) {
    Ref<YJIWebDAVSetup> setup = shownSetup(YJISyncTypeWebDAV);
    ASSERT_TRUE(setup->addressField());
    setup->addressField()->setText(NSString::stringWithUTF8String(apache().tlsURL("/basic")));
    setup->usernameField()->setText(NS("sync"));
    setup->passwordField()->setText(NS("s3cret"));
    setup->saveSettingsAndSync(nullptr);
    ASSERT_TRUE(connection->trustAlertVisible());
    EXPECT_EQ(shownScreen(), setup.get()) << "the screen waits for the answer";
    // The answer posts the notification, on which the sign-in screen tries again without a further
    // call from the test.
    connection->certAlert()->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertContinueButton,
                                                                              false);
    EXPECT_TRUE(cast<YJIWebDAVSyncListController>(shownScreen()));
    // The address was typed without a closing slash and is saved with one.
    EXPECT_EQ(YJISyncPreferenceString(YJIWebDAVLocationPreferenceKey)->UTF8String(), apache().tlsURL("/basic/"));
    EXPECT_EQ(YJISyncPreferenceString(YJIWebDAVUsernamePreferenceKey)->UTF8String(), "sync");
    // The password typed before the prompt was still held when the sign-in was tried again. The
    // service name has neither scheme nor port, so the item is found under the same name as over
    // plain HTTP.
    EXPECT_EQ(storedForBasicArea(), "sync=s3cret\n");
    EXPECT_TRUE(shownAlerts().empty());
    TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
    YJIRestoreSyncPreferenceDefault(YJIWebDAVLocationPreferenceKey);
    YJIRestoreSyncPreferenceDefault(YJIWebDAVUsernamePreferenceKey);
}

// Run by the next test inside a network namespace without interfaces.
TEST_F(YJIWebDAVConnection_Integration, OfflineInsideAnEmptyNetworkNamespace) {
    if (!std::getenv("VORNIX_EXPECT_OFFLINE"))
        GTEST_SKIP() << "run by NoNetworkIsReportedAsOffline";
    // With no interface up, even the loopback address cannot be reached, so the connection fails
    // for want of a network and is not simply refused.
    configure(NSURL::URLWithString(NS("http://127.0.0.1:9/basic/")), NS("sync"), NS("s3cret"));
    EXPECT_EQ(connection->validateConnection(), YJIWebDAVConnectionOffline);
    std::vector<std::string> alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("offline"), std::string::npos) << alerts[0];
}

TEST_F(YJIWebDAVConnection_Integration, NoNetworkIsReportedAsOffline) {
    // The variable is set in the child process, and skipping there keeps it from starting a child
    // of its own.
    if (std::getenv("VORNIX_EXPECT_OFFLINE"))
        GTEST_SKIP();
    // Runs this same program again inside a new network namespace. The path uses this process's
    // number because /proc/self would be resolved by unshare and name that tool instead.
    std::string output = commandOutput(
        "VORNIX_EXPECT_OFFLINE=1 unshare -n /proc/" + std::to_string(getpid()) +
        "/exe --gtest_filter=YJIWebDAVConnection_Integration.OfflineInsideAnEmptyNetworkNamespace 2>&1");
    // The count matters: a child whose test was skipped reports 0 tests as passed, and that must
    // not be taken for success.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace vorn_test
