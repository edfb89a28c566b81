// Debug links end to end: the confirmation, the command it runs, what the command changes and
// whether the process quits; links from outside may mail only what lies inside the home folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/DebugURLAlertDelegate.h"
#include "app/TestSupport/URLCommandFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIOtherApplications.h"

namespace {

using vorn_test::describe;
using vorn_test::URLCommandFixture;

// Drives debug links through a launched controller: open the link, check the question, tap a
// button, then look at the defaults, the files, the mail and the exits. An exit is recorded in
// exits rather than carried out, so one test can go through several quitting commands. User
// defaults, the journal of UIOtherApplications and the can-send-mail switch outlive a single test,
// so the destructor puts them back for the next one.
class DebugURLCommandsTest : public URLCommandFixture {
protected:
    DebugURLCommandsTest() {
        // The registered values are what a reset falls back to, so the count returns to 3. The
        // flag is registered as a boolean, and the table expects setting it to 12 to give 1.
        NSUserDefaults::standardUserDefaults()->registerDefaults(NSDictionary::dictionaryWithPairs(
            {{NS("TestDebugCount"), NSNumber::numberWithInt(3)}, {NS("TestDebugFlag"), NSNumber::numberWithBool(false)}}));
        TQPreference::recacheRegisteredKeys();
        UIOtherApplications::shared().reset();
    }
    ~DebugURLCommandsTest() override {
        // Removing the stored values uncovers the registered ones again, so a 7 or 12 set by one
        // test does not reach the next.
        for (NSString* key : {NS("TestDebugCount"), NS("TestDebugFlag"), NS("XMLFileManagerDebug")})
            NSUserDefaults::standardUserDefaults()->removeObjectForKey(key);
        UIOtherApplications::shared().reset();
        // The last test turns this off through a static setter; left off, later tests that expect
        // a composer would get an alert.
        MFMailComposeViewController::setCanSendMail(true);
    }
};

TEST_F(DebugURLCommandsTest, EachCommandAsksFirstThenChangesWhatItSaysAndQuitsWhenItShould) {
    // The rows run in order within one launch and build on each other: the first resets the 7
    // stored below to 3, so set-default reports '3' to '12' and the later reset-default '12' to
    // '3'. The two refused paths differ: %2Fetc%2Fpasswd decodes to an absolute path, while
    // Documents/../../secret starts inside the home folder and climbs out above it.
    const struct {
        const char* url;
        const char* description;
        std::vector<std::string> report;  // the alerts after "Invoke"
        bool quitsAtOnce;
        const char* key;
        const char* value;  // of the key afterwards
    } cases[] = {
        {"x-vornix-debug:Reset-Settings", "Reset-Settings", {}, true, "TestDebugCount", "3"},
        {"vornix:///debug?enable-file-manager-logging", "enable-file-manager-logging", {}, true, "XMLFileManagerDebug", "2"},
        {"vornix:///debug?DISABLE-file-manager-logging", "DISABLE-file-manager-logging", {}, true, "XMLFileManagerDebug", "0"},
        {"vornix:///debug?set-default:TestDebugCount:12", "set-default:TestDebugCount:12",
         {"Default changed | Changed the 'TestDebugCount' default from '3' to '12'"}, false, "TestDebugCount", "12"},
        {"vornix:///debug?set-default:TestDebugFlag:12", "set-default:TestDebugFlag:12",
         {"Default changed | Changed the 'TestDebugFlag' default from '0' to '1'"}, false, "TestDebugFlag", "1"},
        {"x-vornix-debug:reset-default:TestDebugCount", "reset-default:TestDebugCount",
         {"Default reset | Reset the 'TestDebugCount' default from '12' to '3'"}, false, "TestDebugCount", "3"},
        {"vornix:///debug?reset-default", "reset-default", {"Bad parameters | Usage: reset-default:key"}, false, nullptr, nullptr},
        {"vornix:///debug?set-default:TestDebugCount", "set-default:TestDebugCount",
         {"Bad parameters | Usage: set-default:key:value"}, false, nullptr, nullptr},
        {"vornix:///debug?email-database:%2Fetc%2Fpasswd", "email-database:%2Fetc%2Fpasswd",
         {"Bad parameters | Usage: email-database:path[:path...] (paths inside the home folder)"}, false, nullptr, nullptr},
        {"vornix:///debug?email-database:Documents%2F..%2F..%2Fsecret", "email-database:Documents%2F..%2F..%2Fsecret",
         {"Bad parameters | Usage: email-database:path[:path...] (paths inside the home folder)"}, false, nullptr, nullptr},
    };
    launch();
    // A stored value other than the registered 3 makes the effect of the first row's reset
    // visible.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(NSNumber::numberWithInt(7), NS("TestDebugCount"));
    for (const auto& c : cases) {
        // The checks below compare the whole list, so the previous row's exit must not remain in
        // it.
        exits.clear();
        ASSERT_TRUE(controller->openURL(url(c.url))) << c.url;
        ASSERT_EQ(alertTexts().size(), 1u) << c.url;
        EXPECT_NE(alertTexts()[0].find("\"" + std::string(c.description) + "\""), std::string::npos) << alertTexts()[0];
        tapAlertButton("Invoke");
        // Checked before the report is dismissed: a command that ends in an alert must not have
        // quit yet.
        EXPECT_EQ(exits, c.quitsAtOnce ? std::vector<int>{0} : std::vector<int>{}) << c.url;
        EXPECT_EQ(alertTexts(), c.report) << c.url;
        if (c.key)
            EXPECT_EQ(describe(NSUserDefaults::standardUserDefaults()->objectForKey(NSString::stringWithUTF8String(c.key))),
                      c.value)
                << c.url;
        // Searching from position 0 makes rfind a prefix test. "Default changed | ..." has a Quit
        // button that ends the process, while "Bad parameters | ..." has only to be acknowledged
        // with OK and leaves the application running.
        const bool reportQuits = !c.report.empty() && c.report[0].rfind("Bad parameters", 0) != 0;
        if (!c.report.empty())
            tapAlertButton(reportQuits ? "Quit" : "OK");
        // The list now covers both the tap on Invoke and the dismissal of the report, so a command
        // that quit at both points would fail with 2.
        EXPECT_EQ(exits.size(), c.quitsAtOnce || reportQuits ? 1u : 0u) << c.url;
    }
    EXPECT_TRUE(controller->isHandlingDebugURL());
}

TEST_F(DebugURLCommandsTest, CancelRunsNothingAndRebuildDatabaseRemovesTheCache) {
    launchWithDatabase();
    ASSERT_TRUE(controller->openURL(url("vornix:///debug?reset-settings")));
    // Stored while the question is already showing: had Cancel run reset-settings, the value would
    // be back at 3 instead of 7.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(NSNumber::numberWithInt(7), NS("TestDebugCount"));
    tapAlertButton("Cancel");
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(describe(NSUserDefaults::standardUserDefaults()->objectForKey(NS("TestDebugCount"))), "7");

    // The path is copied into a std::string up front, because the command is about to remove the
    // database it is read from.
    const std::string cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
    // Without this, the check after the command would also pass for a cache that had never
    // existed.
    ASSERT_TRUE(std::filesystem::exists(cache));
    ASSERT_TRUE(controller->openURL(url("vornix:///debug?rebuild-database")));
    tapAlertButton("Invoke");
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(DebugURLCommandsTest, DebugInfoGoesToTheSystemsMailWithTheWholeBodyAndTheDatabaseMailQuitsAfterTheComposer) {
    launch();
    // Both "&" and "=" have a meaning in a mailto query, so this value shows in the body whether
    // they were escaped.
    NSUserDefaults::standardUserDefaults()->setObject_forKey(NS("a&b=c"), NS("TestDebugCount"));
    ASSERT_TRUE(controller->openURL(url("x-vornix-debug:email-debug-info")));
    tapAlertButton("Invoke");
    EXPECT_EQ(exits, std::vector<int>{0});
    ASSERT_EQ(UIOtherApplications::shared().journal().size(), 1u) << "a debug link's mail goes to the system";
    const std::string sent = UIOtherApplications::shared().journal()[0]->absoluteString()->UTF8String();
    EXPECT_EQ(sent.rfind("mailto:vornix-phone@support.vornix.example?subject=Debug%20Info%20for%20", 0), 0u) << sent;
    EXPECT_NE(sent.find("a%26b%3Dc"), std::string::npos) << "escaped, so the body is not cut at the ampersand";

    exits.clear();
    // The folder named in the link must exist and have an entry, since a name that gives nothing
    // to zip is left out of the archive.
    std::filesystem::create_directories(std::string(ApplicationContainerPath()->UTF8String()) + "/Documents/Sub");
    ASSERT_TRUE(controller->openURL(url("vornix:///debug?email-database:Documents")));
    tapAlertButton("Invoke");
    EXPECT_TRUE(exits.empty());
    auto* composer = cast<MFMailComposeViewController>(topModal());
    ASSERT_NE(composer, nullptr);
    composer->finishWithResult(MFMailComposeResultCancelled);
    // Even a cancelled mail leads to the quit, but only after a delay, so nothing is recorded yet
    // and runUntil has to wait for it.
    EXPECT_TRUE(exits.empty()) << "half a second later";
    runUntil([&] { return !exits.empty(); }, "the quit");
    EXPECT_EQ(exits, std::vector<int>{0});

    exits.clear();
    // When mail cannot be sent, an alert takes the composer's place and its dismissal ends the
    // process.
    MFMailComposeViewController::setCanSendMail(false);
    ASSERT_TRUE(controller->openURL(url("vornix:///debug?email-database:Documents")));
    tapAlertButton("Invoke");
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Cannot Email Database | Mail has not been set up on this iPad."}));
    tapAlertButton("Quit");
    EXPECT_EQ(exits, std::vector<int>{0});
}

}  // namespace
