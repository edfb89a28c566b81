#pragma once
// Tests of the delegate's sync against the private Apache WebDAV server: the server started once
// for the process, alerts found as they come up, passwords typed as a person types them, and what
// the server holds read from its folder and by curl. Each test leaves no sync address, trust,
// password or alert behind for the next.
#include <regex>
#include <set>
#include <string>

#include "app/TestSupport/AppControllerFixture.h"
#include "file-store/TQSDAVFileManager.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/UIKit/UITextField.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"

namespace vorn_test {

class AppSyncFixture : public AppControllerFixture {
public:
    static std::string percentDecoded(const std::string& text) {
        std::string decoded;
        for (size_t index = 0; index < text.size(); ++index) {
            if (text[index] == '%' && index + 2 < text.size()) {
                decoded += static_cast<char>(std::stoi(text.substr(index + 1, 2), nullptr, 16));
                index += 2;
            } else {
                decoded += text[index];
            }
        }
        return decoded;
    }
    // The transaction names the server lists for the folder, read by curl rather than by our
    // WebDAV client (which for the TLS ports takes the self-signed certificate as it is).
    static std::set<std::string> propfindTransactions(const std::string& url) {
        const std::string insecure = url.starts_with("https:") ? "-k " : "";
        sync_test::DeviceRun listing = sync_test::runCommand(
            "curl -s -f " + insecure + "-u sync:s3cret -X PROPFIND -H 'Depth: 1' " + sync_test::shellQuoted(url));
        EXPECT_EQ(listing.status, 0) << listing.output;
        std::set<std::string> names;
        static const std::regex href("<(?:[A-Za-z]+:)?href>[^<]*/([^/<]+\\.zip)</(?:[A-Za-z]+:)?href>");
        for (auto found = std::sregex_iterator(listing.output.begin(), listing.output.end(), href);
             found != std::sregex_iterator(); ++found)
            names.insert(percentDecoded((*found)[1].str()));
        return names;
    }

    // No sync address, trust or password is left for the next test.
    static void forgetSyncSettings() {
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncLastSyncClientStatePreference,
                              XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference, TQSTrustedSyncHostPreference,
                              NS("TQSTrustedSyncHostFingerprintPreference")})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
        // The keychain lives as long as the process: a password one test stored is not the next one's.
        Ref<NSError> noneStored;
        (void)DeleteCredentials(&noneStored);
    }

protected:
    using ApacheServer = dav_test::ApacheServer;

    AppSyncFixture() {
        // Passwords go to the owner-only file of the test's container, never to a desktop's keyring.
        environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        (void)ApacheServer::shared();
    }
    ~AppSyncFixture() override {
        waitUntil([this] { return !syncing(); });
        forgetSyncSettings();
        while (UIAlertView* alert = topAlert())
            alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
    }

    // The alert in front, found as the alert view itself (a desync alert is one) or as the
    // object that drives it (a password or trust prompt is the view's delegate).
    template <class Alert>
    Alert* waitForAlert() {
        Alert* found = nullptr;
        waitUntil([&] {
            UIAlertView* alert = topAlert();
            found = cast<Alert>(alert);
            if (!found && alert)
                found = dynamic_cast<Alert*>(alert->delegate());
            return found != nullptr;
        });
        return found;
    }

    // A database folder in the server's area that asks for the Basic password.
    static std::string remote(const std::string& base, const std::string& name) {
        return base + "/basic/" + name + "/db/";
    }
    void setSyncAddress(const std::string& url) {
        Ref<NSError> error;
        ASSERT_TRUE(XMLSyncManager::setSyncURI_error(NSURL::URLWithString(NSString::stringWithUTF8String(url)), &error))
            << error;
        ASSERT_TRUE(controller->syncManager()) << "a new address makes a new sync manager for the open database";
    }
    static Ref<NSURLProtectionSpace> basicSpace(int port, NSString* protocol) {
        return make<NSURLProtectionSpace>(NS("127.0.0.1"), port, protocol, NS("basic area"),
                                          NSURLAuthenticationMethodHTTPBasic);
    }
    static void storePassword(int port, NSString* protocol) {
        Ref<NSError> error;
        ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("sync"), NS("s3cret"), basicSpace(port, protocol), &error))
            << error;
    }
    static Ref<NSString> storedPassword(int port, NSString* protocol) {
        Ref<NSError> error;
        Ref<NSURLCredential> credential = ReadCredentialsForProtectionSpace(basicSpace(port, protocol), &error);
        return credential ? Ref<NSString>(credential->password()) : nullptr;
    }

    static std::set<std::string> serverTransactions(const std::string& name) {
        return sync_test::transactionNamesIn(ApacheServer::shared().root() / "basic" / name / "db");
    }
    std::set<std::string> localTransactions() {
        return sync_test::transactionNamesIn(controller->dataStoreURL()->path()->UTF8String());
    }
    // Types into the field as the keyboard does, then the return key.
    static void typeAndReturn(UITextField* field, NSString* text) {
        field->becomeFirstResponder();
        field->insertText(text);
        field->insertText(NS("\n"));
    }
    void syncNowAndWait() {
        controller->synchronizeNow();
        ASSERT_TRUE(waitUntil([this] { return !syncing() && !controller->isDisplayingTrustPrompt(); }));
    }
};

}  // namespace vorn_test
