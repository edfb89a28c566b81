/*
 * Checks the wording of the certificate question and the path from a button to its block. The
 * message cases build alerts without showing them, while the button cases show one, dismiss it
 * through its alert view and advance the host before looking at the outcome. Blocks set by the
 * fixture append to one shared list, so a block that runs wrongly or twice shows up as well as one
 * that does not run.
 */
#include "ui-toolkit/Alerts/YJICertificateTrustAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSDictionary.h"
#include "platform/URLLoading/NSURLError.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {
namespace {

class YJICertificateTrustAlertTest : public ToolkitFixture {
protected:
    // The space always has the host dav.example.test, which is the subject expected wherever the
    // error names no failing URL.
    static Ref<NSURLAuthenticationChallenge> challengeWithError(NSError* error) {
        Ref<NSURLProtectionSpace> space = make<NSURLProtectionSpace>(
            NS("dav.example.test"), 443, NS("https"), nullptr, NSURLAuthenticationMethodServerTrust);
        return make<NSURLAuthenticationChallenge>(space.get(), nullptr, 0, nullptr, error, nullptr, nullptr);
    }
    // Without a failing URL the error carries no user info at all, so the message has to fall back
    // to the host.
    static Ref<NSError> urlError(NSInteger code, NSString* failingURL) {
        Ref<NSDictionary> info =
            failingURL ? NSDictionary::dictionaryWithObject_forKey(failingURL, NSURLErrorFailingURLStringErrorKey)
                       : nullptr;
        return NSError::errorWithDomain_code_userInfo(NSURLErrorDomain, code, info.get());
    }
    // Sets the option before show(), because the buttons are chosen there. The blocks capture the
    // fixture, which has to outlive the alert.
    Ref<YJICertificateTrustAlert> shownAlert(bool offerTrustAlways) {
        Ref<YJICertificateTrustAlert> alert = make<YJICertificateTrustAlert>(challengeWithError(nullptr).get());
        alert->setShouldOfferTrustAlwaysOption(offerTrustAlways);
        alert->setCancelBlock([this] { ran.push_back("cancel"); });
        alert->setTrustBlock([this](bool always) { ran.push_back(always ? "trust always" : "trust once"); });
        alert->show();
        return alert;
    }
    // Names of the blocks run, in order; cleared before each button case.
    std::vector<std::string> ran;
};

// The first two cases carry a failing URL and expect it in the quotes; the rest expect the host.
// The -1202 code appears twice, under the URL domain and under another one, to show that the
// domain decides whether the code counts.
TEST_F(YJICertificateTrustAlertTest, TheMessageFollowsTheCodeAndNamesTheSubjectInQuotes) {
    const struct {
        Ref<NSError> error;
        const char* expected;
    } cases[] = {
        {urlError(-1201, NS("https://a.test/db/")),
         "The server certificate for \"https://a.test/db/\" has an invalid date. It may be expired, or not yet active. "
         "Would you like to connect anyway?"},
        {urlError(-1202, NS("https://a.test/db/")),
         "The server certificate for \"https://a.test/db/\" is signed by an untrusted root server. This site may not "
         "be trustworthy. Would you like to connect anyway?"},
        {urlError(-1203, nullptr),
         "The server certificate for \"dav.example.test\" is not signed by any root server. This site may not be "
         "trustworthy. Would you like to connect anyway?"},
        {urlError(-1204, nullptr),
         "The server certificate for \"dav.example.test\" is not yet valid. This site may not be trustworthy. Would "
         "you like to connect anyway?"},
        // Another code, another domain and no error at all take the generic text.
        {urlError(-1001, nullptr),
         "The server certificate for \"dav.example.test\" does not seem to be valid. This site may not be trustworthy. "
         "Would you like to connect anyway?"},
        {NSError::errorWithDomain_code_userInfo(NS("OtherDomain"), -1202, nullptr),
         "The server certificate for \"dav.example.test\" does not seem to be valid. This site may not be trustworthy. "
         "Would you like to connect anyway?"},
        {nullptr,
         "The server certificate for \"dav.example.test\" does not seem to be valid. This site may not be trustworthy. "
         "Would you like to connect anyway?"},
    };
    for (const auto& c : cases) {
        Ref<YJICertificateTrustAlert> alert = make<YJICertificateTrustAlert>(challengeWithError(c.error).get());
        EXPECT_EQ(alert->message()->UTF8String(), std::string(c.expected));
    }
}

// Continue is tried with and without the Trust Always option, since its index has to stay 1 in
// both layouts. Comparing the whole list of run blocks proves that the other block stayed silent.
TEST_F(YJICertificateTrustAlertTest, EachButtonRunsOnlyItsBlockAndTheAlertLetsItselfGo) {
    const struct {
        bool offer;
        NSInteger button;
        std::vector<std::string> expected;
    } cases[] = {
        {true, YJICertificateTrustAlertCancelButton, {"cancel"}},
        {true, YJICertificateTrustAlertContinueButton, {"trust once"}},
        {true, YJICertificateTrustAlertTrustAlwaysButton, {"trust always"}},
        {false, YJICertificateTrustAlertContinueButton, {"trust once"}},
    };
    for (const auto& c : cases) {
        ran.clear();
        Ref<YJICertificateTrustAlert> alert = shownAlert(c.offer);
        // A plain pointer, used only up to the dismissal: the alert drops its own reference to the
        // view in the callback.
        UIAlertView* view = alert->alertView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->title()->UTF8String(), "Certificate Trust");
        // Cancel and Continue make two buttons; the offer adds a third at index 2.
        EXPECT_EQ(view->numberOfButtons(), c.offer ? 3 : 2);
        EXPECT_EQ(view->buttonTitleAtIndex(0)->UTF8String(), "Cancel");
        EXPECT_EQ(view->buttonTitleAtIndex(1)->UTF8String(), "Continue");
        if (c.offer)
            EXPECT_EQ(view->buttonTitleAtIndex(2)->UTF8String(), "Trust Always");
        // Taken while the alert still holds itself, as the base for the comparison after
        // dismissal.
        const int32_t shownCount = alert->retainCount();
        view->dismissWithClickedButtonIndex_animated(c.button, false);
        host.advance(1);
        EXPECT_EQ(ran, c.expected);
        // Compares with the earlier count instead of a fixed number, so the test does not depend
        // on who else refers to the alert. The local reference keeps the object valid for this
        // check.
        EXPECT_LT(alert->retainCount(), shownCount) << "the alert still holds itself";
        EXPECT_FALSE(alert->alertView());
    }
}

}  // namespace
}  // namespace vorn_test
