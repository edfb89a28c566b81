// The delegate's trust prompt for a server certificate the system does not trust: it is skipped
// only for the always-trusted host presenting the very certificate it was trusted with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestSupport/AppControllerFixture.h"
#include "file-store/TQSDAVFileManager.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSData.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "ui-toolkit/Alerts/YJICertificateTrustAlert.h"

namespace {

constexpr NSString* TrustedDAVHost = NS("dav.example.test");
constexpr NSString* TrustedFingerprintKey = NS("TQSTrustedSyncHostFingerprintPreference");

Ref<NSArray> certificateChain(const std::string& leaf) {
    return NSArray::arrayWithObject(NSData::dataWithBytes_length(leaf.data(), leaf.size()).get());
}

// A challenge from the host (none when null) presenting the leaf certificate's bytes.
Ref<NSURLAuthenticationChallenge> trustChallenge(NSString* host, const std::string& leaf) {
    Ref<SecTrust> trust = make<SecTrust>(host, certificateChain(leaf).get(), 18);
    Ref<NSURLProtectionSpace> space =
        make<NSURLProtectionSpace>(host, 443, NSURLProtectionSpaceHTTPS, nullptr, NSURLAuthenticationMethodServerTrust,
                                   trust.get());
    return make<NSURLAuthenticationChallenge>(space.get(), nullptr, 0, nullptr, nullptr, nullptr, nullptr);
}

Ref<NSString> fingerprintOf(const std::string& leaf) {
    return make<SecTrust>(TrustedDAVHost, certificateChain(leaf).get(), 0)->certificateFingerprint();
}

class AppControllerTrustPromptTest : public vorn_test::AppControllerFixture {
protected:
    // With a database open: without one, cancelling the prompt goes back to the sync set-up.
    void SetUp() override { launchWithNewDatabase(); }
    ~AppControllerTrustPromptTest() override {
        dismissAlerts();
        forgetTrust();
    }

    static void forgetTrust() {
        TQPreference::preferenceForKey(TQSTrustedSyncHostPreference)->restoreDefaultValue();
        TQPreference::preferenceForKey(TrustedFingerprintKey)->restoreDefaultValue();
        TQSDAVFileManager::removeTrustedHost(TrustedDAVHost);
    }

    // The trust prompt on screen, or null. Trusting syncs, which without a sync address reports
    // its error in an alert of its own.
    static YJICertificateTrustAlert* shownTrustPrompt() {
        for (UIAlertView* alert : visibleAlerts())
            if (auto* prompt = dynamic_cast<YJICertificateTrustAlert*>(alert->delegate()))
                return prompt;
        return nullptr;
    }
    static std::vector<UIAlertView*> visibleAlerts() {
        std::vector<UIAlertView*> shown;
        UIWindow* window = vorn_uikit::AlertPresenter::shared().window();
        Ref<NSArray> views = window ? window->subviews() : NSArray::array();
        for (const id& view : *views)
            if (auto* alert = cast<UIAlertView>(view.get()); alert && alert->isVisible())
                shown.push_back(alert);
        return shown;
    }
    void dismissAlerts() {
        for (UIAlertView* alert : visibleAlerts())
            alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
        host.advance(1);
    }
};

TEST_F(AppControllerTrustPromptTest, OnlyTheAlwaysTrustedHostWithItsPinnedCertificateSkipsThePrompt) {
    const struct {
        const char* what;
        NSString* challengeHost;
        NSString* trustedHost;    // the preference; null when unset
        const char* pinnedLeaf;   // the certificate pinned for the trusted host; null for none
        const char* presentedLeaf;
        bool prompts;
    } cases[] = {
        {"no host asked about and no host trusted", nullptr, nullptr, nullptr, "leaf A", true},
        {"no host asked about, a host trusted", nullptr, TrustedDAVHost, "leaf A", "leaf A", true},
        {"the trusted host with its pinned certificate", TrustedDAVHost, TrustedDAVHost, "leaf A", "leaf A", false},
        {"the trusted host with another certificate", TrustedDAVHost, TrustedDAVHost, "leaf A", "leaf B", true},
        {"the trusted host with nothing pinned", TrustedDAVHost, TrustedDAVHost, nullptr, "leaf A", true},
        {"another host with the pinned certificate", NS("other.example.test"), TrustedDAVHost, "leaf A", "leaf A", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forgetTrust();
        if (c.trustedHost)
            TQPreference::preferenceForKey(TQSTrustedSyncHostPreference)->setStringValue(c.trustedHost);
        if (c.pinnedLeaf)
            TQSDAVFileManager::setTrustedHost_fingerprint(c.trustedHost, fingerprintOf(c.pinnedLeaf));

        controller->showTrustPromptForChallenge(trustChallenge(c.challengeHost, c.presentedLeaf));
        EXPECT_TRUE(controller->isDisplayingTrustPrompt()) << "the prompt is on its way to the main thread";
        host.advance(0);
        YJICertificateTrustAlert* prompt = shownTrustPrompt();
        EXPECT_EQ(prompt != nullptr, c.prompts);
        EXPECT_EQ(controller->isDisplayingTrustPrompt(), c.prompts);
        if (!prompt)
            continue;
        prompt->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertCancelButton, false);
        host.advance(1);
        EXPECT_FALSE(controller->isDisplayingTrustPrompt());
    }
}

// "Trust Always" keeps the host with the certificate it presented: the same certificate is not
// asked about again, another one from the same host is.
TEST_F(AppControllerTrustPromptTest, TrustAlwaysPinsThePresentedCertificateForItsHost) {
    controller->showTrustPromptForChallenge(trustChallenge(TrustedDAVHost, "leaf A"));
    host.advance(0);
    YJICertificateTrustAlert* prompt = shownTrustPrompt();
    ASSERT_TRUE(prompt);
    prompt->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertTrustAlwaysButton, false);
    dismissAlerts();
    Ref<NSString> kept = TQPreference::preferenceForKey(TQSTrustedSyncHostPreference)->stringValue();
    EXPECT_TRUE(kept && kept->isEqualToString(TrustedDAVHost));
    Ref<NSString> pinned = TQSDAVFileManager::trustedFingerprintForHost(TrustedDAVHost);
    EXPECT_TRUE(pinned && pinned->isEqualToString(fingerprintOf("leaf A")));

    controller->showTrustPromptForChallenge(trustChallenge(TrustedDAVHost, "leaf A"));
    host.advance(0);
    EXPECT_FALSE(shownTrustPrompt());
    dismissAlerts();
    controller->showTrustPromptForChallenge(trustChallenge(TrustedDAVHost, "leaf B"));
    host.advance(0);
    prompt = shownTrustPrompt();
    ASSERT_TRUE(prompt) << "another certificate from the trusted host is asked about";
    prompt->alertView()->dismissWithClickedButtonIndex_animated(YJICertificateTrustAlertCancelButton, false);
    host.advance(1);
}

}  // namespace
