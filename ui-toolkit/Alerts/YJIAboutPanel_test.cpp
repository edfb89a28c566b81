/*
 * Checks the about panel against a main bundle made for the test, then two helpers driven by URLs:
 * the handler that stores preferences named in a query, and the sheet that asks before it runs a
 * command. A test gives the bundle its information before it makes the panel, because the texts it
 * compares come from there. Preferences live in a shared wrapper, so the tests that change them
 * remove the stored values at their end. The last test sends the same texts through the handler
 * and through a Python script and compares value and kind.
 */
#include "ui-toolkit/Alerts/YJIAboutPanel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/Preferences/NSUserDefaults+TQExtensions.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "ui-toolkit/Alerts/YJIChangePreferenceURLHandler.h"
#include "ui-toolkit/Alerts/YJISpecialURLActionSheet.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/TestSupport/FixtureInformation.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

// An application controller that presents from a root controller of its own and answers the
// feedback action.
class TestAboutFrame : public YJIAppControllerBase {
    VORN_DECLARE_CLASS(TestAboutFrame)
public:
    // The panel's sheet is presented from this controller, so a test finds the sheet as its
    // modalViewController.
    Ref<UIViewController> top = make<UIViewController>();
    UIViewController* topViewController() override { return top.get(); }
    // Keeps the sender of each feedback action in order, so a test can check both that the action
    // arrived and who sent it.
    std::vector<NSObject*> feedbackSenders;
    void sendFeedback_(NSObject* sender) { feedbackSenders.push_back(sender); }
};
// The panel sends feedback by selector, not by a C++ call, so the method has to be registered
// under "sendFeedback:" for this controller to receive it.
VORN_DEFINE_CLASS(TestAboutFrame, YJIAppControllerBase)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool feedbackRegistered =
    registerMethod<&TestAboutFrame::sendFeedback_>(TestAboutFrame::classObject(), "sendFeedback:");
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

// Taking the alerts also empties the record, so a later call returns just those shown since; the
// tests rely on this when they count.
std::vector<std::string> takeAlerts() { return takeShownAlerts(); }

class YJIAboutPanelTest : public ToolkitFixture {
protected:
    // The frame is a member with an initialiser, so it exists before this body hands it out. The
    // application needs it as delegate for displayInSheet to find a controller to present from,
    // and the journal of opened URLs starts empty.
    YJIAboutPanelTest() {
        application->setDelegate(frame.get());
        window->setRootViewController(frame->top.get());
        UIOtherApplications::shared().reset();
    }
    // Undoes the shared state while the members still exist: the application drops its pointer to
    // the frame, and the main bundle goes back to the source tree's resources before the fixture
    // bundle is destroyed.
    ~YJIAboutPanelTest() override {
        application->setDelegate(nullptr);
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
        UIOtherApplications::shared().reset();
    }
    // A main bundle whose information holds the entries given as plist XML.
    void useInfo(const std::string& entries) { bundle.use(entries); }
    Ref<TestAboutFrame> frame = make<TestAboutFrame>();
    FixtureInformationBundle bundle{"about-bundle"};
};

TEST_F(YJIAboutPanelTest, ThePanelShowsTheBundlesInformationInASheet) {
    // The two version entries end up in one label: 2.1 and 77 show as "2.1 (v77)". The company's
    // store address is present but empty, which is the case the logo tap tests below.
    useInfo("<key>YJIApplicationName</key><string>Vornix</string>"
            "<key>CFBundleShortVersionString</key><string>2.1</string><key>CFBundleVersion</key><string>77</string>"
            "<key>NSHumanReadableCopyright</key><string>© The makers</string>"
            "<key>YJIAppStoreURL</key><string>https://store.example/app</string>"
            "<key>YJICompanyAppStoreURL</key><string></string>");
    Ref<YJIAboutPanel> panel = YJIAboutPanel::displayInSheet();
    // Lets simulated time pass so that the presentation has taken place before the sheet is looked
    // up.
    host.advance(1);
    // The panel is not presented directly: the modal controller is a navigation controller with
    // the panel on top, which gives the title and the Done button a bar to show in.
    auto* sheet = cast<UINavigationController>(frame->top->modalViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->topViewController(), panel.get());
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationFormSheet);
    EXPECT_TRUE(panel->navigationItem()->title()->isEqualToString(NS("About")));
    ASSERT_NE(panel->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(panel->navigationItem()->rightBarButtonItem()->systemItem(), UIBarButtonSystemItemDone);

    EXPECT_TRUE(cast<UIImageView>(panel->view()) != nullptr);
    EXPECT_EQ(panel->appNameLabel()->text()->UTF8String(), "Vornix");
    EXPECT_EQ(panel->appVersionLabel()->text()->UTF8String(), "2.1 (v77)");
    EXPECT_EQ(panel->copyrightNotice()->text()->UTF8String(), "© The makers");
    EXPECT_EQ(panel->contactUsButton()->titleForState(UIControlStateNormal)->UTF8String(), "Contact Us...");
    expectToolkitGolden("about-panel");

    // The store page opens; an empty store address does nothing; the panel stays.
    sendMessage<void>(panel.get(), "viewInAppStore:", static_cast<NSObject*>(nullptr));
    sendMessage<void>(panel.get(), "tappedLogoImage:", static_cast<NSObject*>(nullptr));
    // Two actions were sent but one URL was opened. Since that one is the application's page, the
    // logo tap with its empty address opened nothing.
    ASSERT_EQ(UIOtherApplications::shared().journal().size(), 1u);
    EXPECT_EQ(UIOtherApplications::shared().journal()[0]->absoluteString()->UTF8String(), "https://store.example/app");
    EXPECT_EQ(frame->top->modalViewController(), sheet);

    // Contact: the panel goes, and the feedback action finds the application controller.
    sendMessage<void>(panel.get(), "emailSupport:", static_cast<NSObject*>(nullptr));
    host.advance(1);
    EXPECT_EQ(frame->top->modalViewController(), nullptr);
    // The sender is the panel itself, although emailSupport was given null, so the panel does not
    // pass its own sender on.
    EXPECT_EQ(frame->feedbackSenders, std::vector<NSObject*>{panel.get()});
}

TEST_F(YJIAboutPanelTest, AMissingCopyrightSaysSo) {
    useInfo("");
    Ref<YJIAboutPanel> panel = make<YJIAboutPanel>();
    // The outlets are filled when view() loads the interface, so the view has to be asked for
    // first. If it fails to load, the empty string makes the comparison fail instead of reading a
    // null label.
    EXPECT_EQ(panel->view() ? panel->copyrightNotice()->text()->UTF8String() : std::string(),
                 "NSHumanReadableCopyright not set!");
    // Nothing is expected after this call; it just has to return for a panel whose view is loaded
    // but was never presented.
    panel->didReceiveMemoryWarning();
}

TEST_F(YJIAboutPanelTest, TheBundlesCreditsShowAboveTheCopyright) {
    useInfo("<key>NSHumanReadableCopyright</key><string>© The makers</string>"
            "<key>YJIAboutCredits</key><string>Place names from GeoNames, CC BY 4.0</string>");
    Ref<YJIAboutPanel> panel = make<YJIAboutPanel>();
    // Asking for the view loads the interface and fills the outlets read below; a null view ends
    // the test here.
    ASSERT_TRUE(panel->view());
    EXPECT_EQ(panel->creditsNotice()->text()->UTF8String(), "Place names from GeoNames, CC BY 4.0");
    EXPECT_EQ(panel->creditsNotice()->superview(), panel->view());
    EXPECT_LE(CGRectGetMaxY(panel->creditsNotice()->frame()), CGRectGetMinY(panel->copyrightNotice()->frame()));
}

// Preferences of each kind, registered as a bundle registers its defaults.
void registerTestPreferences() {
    // A static local runs its initialiser once in the process, so several tests can call this
    // function and the defaults are still registered a single time.
    static bool registered = [] {
        // Empty data serves as a default whose type typed text cannot be converted to; the failing
        // URL below depends on it.
        Ref<NSData> data = NSData::data();
        NSUserDefaults_TQExtensions::registerItemName_bundle_description(
            NS("defaultsDictionary"), nullptr,
            NSDictionary::dictionaryWithPairs({{NS("AboutTestCount"), NSNumber::numberWithInt(5)},
                                               {NS("AboutTestFlag"), NSNumber::numberWithBool(false)},
                                               {NS("AboutTestName"), NS("plain")},
                                               {NS("AboutTestRatio"), NSNumber::numberWithDouble(1.5)},
                                               {NS("AboutTestData"), data}}));
        return true;
    }();
    (void)registered;
}

// Puts the class name before the description so that a value stored as the wrong class shows: the
// number gives "NSNumber 12", the text "NSString 12". A key without a value gives "nil".
std::string valueOf(const char* key) {
    id value = TQPreferenceWrapper::sharedPreferenceWrapper()->objectForKey(NSString::stringWithUTF8String(key).get());
    return value ? std::string(value->objectClass()->name()) + " " + value->description()->UTF8String() : "nil";
}

TEST_F(YJIAboutPanelTest, ChangePreferenceURLsStoreEachValueAsItsDefaultsType) {
    registerTestPreferences();
    auto change = [](const char* query) {
        Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithFormat(NS("x-test:///change-preference?%s"), query).get());
        return YJIChangePreferenceURLHandler(url.get());
    };
    EXPECT_TRUE(change("AboutTestCount=12&AboutTestFlag=YES&AboutTestName=some%20words"));
    EXPECT_EQ(valueOf("AboutTestCount"), "NSNumber 12");
    EXPECT_EQ(valueOf("AboutTestFlag"), "NSNumber 1");
    // The description "NSNumber 1" would also fit an integer 1, so the kind is checked separately:
    // YES must be stored as a boolean because the default is one.
    EXPECT_TRUE(cast<NSNumber>(TQPreferenceWrapper::sharedPreferenceWrapper()->objectForKey(NS("AboutTestFlag")).get())
                    ->kind() == NSNumber::Kind::Bool);
    EXPECT_EQ(valueOf("AboutTestName"), "NSString some words");
    // One alert for each changed key, in the order of the query. The old values are the registered
    // defaults, and the flag appears as 0 and 1, not as NO and YES.
    EXPECT_EQ(takeAlerts(), (std::vector<std::string>{
                                "Preference changed: Changed the 'AboutTestCount' preference from '5' to '12'",
                                "Preference changed: Changed the 'AboutTestFlag' preference from '0' to '1'",
                                "Preference changed: Changed the 'AboutTestName' preference from 'plain' to 'some words'"}));

    // A key alone goes back to its default.
    EXPECT_TRUE(change("AboutTestCount"));
    EXPECT_EQ(valueOf("AboutTestCount"), "NSNumber 5");
    // Clears the record so that the count below covers the failing URL alone.
    takeAlerts();

    // A value that cannot be converted stops there: keys before it stay changed, later ones
    // are not touched.
    EXPECT_FALSE(change("AboutTestCount=7&AboutTestData=abc&AboutTestName=later"));
    // The query is worked through from left to right: the count is stored as 7, the data key
    // fails, and the name keeps "some words" from the first URL.
    EXPECT_EQ(valueOf("AboutTestCount"), "NSNumber 7");
    EXPECT_EQ(valueOf("AboutTestName"), "NSString some words");
    // A URL that fails part way shows a single alert in all, even though the count before the
    // failing key did change.
    EXPECT_EQ(takeAlerts().size(), 1u);
    // Removes the stored values from the shared wrapper, so a test that runs later starts from the
    // defaults again.
    for (NSString* key : {NS("AboutTestCount"), NS("AboutTestFlag"), NS("AboutTestName")})
        TQPreferenceWrapper::sharedPreferenceWrapper()->removeObjectForKey(key);
}

TEST_F(YJIAboutPanelTest, TheSpecialURLSheetRunsTheCommandOnlyOnAccept) {
    Ref<NSURL> url = NSURL::URLWithString(NS("x-test:///command?Answer=42"));
    // Button 0 accepts and button 1 cancels. The succeeds value is what the command returns, so it
    // has no effect in the cancelled row, where the command must not run.
    const struct {
        const char* name;
        NSInteger button;
        bool succeeds;
        int runs;
        std::vector<std::string> alerts;
    } cases[] = {
        {"accepted", 0, true, 1, {}},
        {"accepted, failing", 0, false, 1, {"Could not perform command: “Answer=42”\nwas not successful"}},
        {"cancelled", 1, true, 0, {}},
    };
    for (const auto& c : cases) {
        int runs = 0;
        Ref<YJISpecialURLActionSheet> sheet =
            make<YJISpecialURLActionSheet>(url.get(), NS("Run the command %@?"), [&](NSURL* given) {
                ++runs;
                EXPECT_EQ(given, url.get());
                return c.succeeds;
            });
        // The %@ of the question is replaced by the URL's query, here "Answer=42", not by the
        // whole address.
        EXPECT_EQ(sheet->title()->UTF8String(), "Run the command Answer=42?");
        EXPECT_EQ(sheet->buttonTitleAtIndex(0)->UTF8String(), "Accept");
        EXPECT_EQ(sheet->cancelButtonIndex(), 1);
        ASSERT_NE(sheet->delegate(), nullptr);
        sheet->showInView(window.get());
        // Dismissed without animation, so the outcome is checked straight away, with no time
        // advanced.
        sheet->dismissWithClickedButtonIndex_animated(c.button, false);
        EXPECT_EQ(runs, c.runs) << c.name;
        // The delegate is set while the sheet waits and must be gone after any of the three
        // outcomes, cancelling included.
        EXPECT_EQ(sheet->delegate(), nullptr) << c.name << ": the delegate let go of itself";
        // Comparing also empties the record, so one row's failure alert cannot appear in the next
        // row.
        EXPECT_EQ(takeAlerts(), c.alerts) << c.name;
    }
}

// Python's plistlib reads each registered default and converts the typed text to that default's
// type by the rules of the text's boolValue, intValue and doubleValue; the handler must store the
// same value of the same kind.
const char* const conversionScript = R"PY(
import plistlib, re, sys
for line in sys.stdin:
    default_hex, text = line.rstrip('\n').split('\t')
    default = plistlib.loads(bytes.fromhex(default_hex))
    if isinstance(default, bool):
        print('b:%s' % (text.lower() in ('1', 'yes', 'y', 'true')))
    elif isinstance(default, int):
        m = re.match(r'\s*[+-]?\d+', text)
        print('i:%d' % (int(m.group()) if m else 0))
    elif isinstance(default, float):
        m = re.match(r'\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?', text)
        print('r:%.6f' % (float(m.group()) if m else 0.0))
    elif isinstance(default, str):
        print('s:' + text)
    else:
        print('?')
)PY";

// Writes a stored value in the form the script prints: a letter for the kind, a colon, then the
// value. Equal strings therefore mean the same kind as well as the same value, so a flag stored as
// integer 1 gives "i:1" and does not match "b:True".
std::string canonicalValueOf(NSString* key) {
    id value = TQPreferenceWrapper::sharedPreferenceWrapper()->objectForKey(key);
    if (auto* number = cast<NSNumber>(value.get())) {
        // Booleans are NSNumbers too, so they are singled out before the integer case at the end.
        // The script tests bool before int for the same reason: in Python a bool is also an int.
        if (number->isBoolean())
            return number->boolValue() ? "b:True" : "b:False";
        if (number->isFloatingPoint()) {
            char text[64];
            // Six decimals on both sides, as in the script's format: 2.25 becomes "r:2.250000".
            std::snprintf(text, sizeof text, "r:%.6f", number->doubleValue());
            return text;
        }
        return "i:" + std::to_string(number->longLongValue());
    }
    if (auto* text = cast<NSString>(value.get()))
        return std::string("s:") + text->UTF8String();
    return "?";
}

// Adds nothing to the fixture; it gives the test that needs Python a suite name of its own, by
// which it can be selected or left out.
class YJIChangePreferenceURLHandler_Integration : public YJIAboutPanelTest {};

TEST_F(YJIChangePreferenceURLHandler_Integration, ConversionsAgreeWithPlistlibReadingTheRegisteredDefaults) {
    registerTestPreferences();
    // Includes texts that convert in part or not at all: for the count "7.9" gives 7 and "abc"
    // gives 0, for the flag "2" gives false, and for the ratio "-0.5e1" gives -5 and "x" gives 0.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"AboutTestCount", "12"},   {"AboutTestCount", "-3"},   {"AboutTestCount", "7.9"},
        {"AboutTestCount", "abc"},  {"AboutTestFlag", "YES"},   {"AboutTestFlag", "no"},
        {"AboutTestFlag", "y"},     {"AboutTestFlag", "True"},  {"AboutTestFlag", "1"},
        {"AboutTestFlag", "2"},     {"AboutTestRatio", "2.25"}, {"AboutTestRatio", "-0.5e1"},
        {"AboutTestRatio", "x"},    {"AboutTestName", "words"}, {"AboutTestName", "12"},
    };
    std::vector<std::string> lines;
    for (const auto& [key, text] : cases) {
        // Takes the registered default, not the current value, because the default's type decides
        // how the text is converted.
        id defaultValue =
            TQPreferenceWrapper::sharedPreferenceWrapper()->preferenceForKey(NSString::stringWithUTF8String(key).get())
                ->defaultObjectValue();
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            defaultValue.get(), NSPropertyListBinaryFormat_v1_0, 0, nullptr);
        ASSERT_TRUE(data) << key;
        // One line for each case: the default as a binary property list in hex, a tab, then the
        // text. Hex keeps the binary bytes from introducing a tab or line break that would split
        // the line wrongly.
        lines.push_back(hexOf(data->view()) + "\t" + text);
    }
    int status = -1;
    std::vector<std::string> expected = runPython(conversionScript, lines, &status);
    ASSERT_EQ(status, 0) << "python3 with plistlib must run";
    // The results are matched to the cases by position, so a missing line would shift the
    // comparisons or make expected[i] read past the end.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [key, text] = cases[i];
        Ref<NSURL> url = NSURL::URLWithString(
            NSString::stringWithFormat(NS("x-test:///change-preference?%s=%s"), key, text).get());
        // Text without a number still counts as a success: "abc" for the count is stored as 0 and
        // the handler answers true.
        EXPECT_TRUE(YJIChangePreferenceURLHandler(url.get())) << key << "=" << text;
        EXPECT_EQ(canonicalValueOf(NSString::stringWithUTF8String(key).get()), expected[i]) << key << "=" << text;
        // Throws away this case's alerts; their wording is tested above.
        takeAlerts();
    }
    for (NSString* key : {NS("AboutTestCount"), NS("AboutTestFlag"), NS("AboutTestRatio"), NS("AboutTestName")})
        TQPreferenceWrapper::sharedPreferenceWrapper()->removeObjectForKey(key);
}

}  // namespace
}  // namespace vorn_test
