/*
 * Tests the application controller through a running frame: error alerts, document types and URL
 * schemes, special URLs, feedback mail and the application menu. Most cases first put their own
 * entries into the bundle's information with useInfo(), then call the controller and look at what
 * reached the screen, the mail file or the journal of opened URLs. Work that the controller
 * queues, such as an alert, shows only after the fixture's clock is advanced, so those checks come
 * after host.advance(). Mail and URLs are decoded by Python, independently of the code under test.
 */
#include "ui-library/iPad/YJIAppController.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "ui-toolkit/PopoverMenu/YJIMenuOption.h"

VORN_DEFINE_CLASS(TestFrameAppController, YJIAppController)

namespace vorn_test {
namespace {

// Builds an error with all three texts that an alert shows. The underlying error is added only
// when given, which lets a test build a chain.
Ref<NSError> error(NSString* domain, NSInteger code, NSError* underlying = nullptr) {
    Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    info->setObject_forKey(NS("It broke"), NSLocalizedDescriptionKey);
    info->setObject_forKey(NS("The disk is full."), NSLocalizedFailureReasonErrorKey);
    info->setObject_forKey(NS("Delete something."), NSLocalizedRecoverySuggestionErrorKey);
    if (underlying)
        info->setObject_forKey(underlying, NSUnderlyingErrorKey);
    return NSError::errorWithDomain_code_userInfo(domain, code, info.get());
}

using AppControllerErrors = FrameFixture;

// The alert waits for the end of the current event, and a chain that the user cancelled shows
// nothing at all.
TEST_F(AppControllerErrors, ErrorsShowAfterTheEventUnlessTheUserCancelled) {
    YJIPresentError(error(NS("Test"), 1).get());
    // Nothing may show yet, because the alert is still waiting on the main queue; advancing the
    // clock lets it run.
    EXPECT_TRUE(takeAlerts().empty());
    host.advance(0.5);
    // The description is the title; the reason and the suggestion follow, joined by a line break.
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"It broke: The disk is full.\nDelete something."});

    // This is Cocoa's code for an operation the user cancelled. The second error carries it one
    // level down, under a domain and code that do not themselves mean cancelling.
    Ref<NSError> cancelled = error(NSCocoaErrorDomain, 3072);
    Ref<NSError> causedByCancelling = error(NS("Test"), 2, cancelled.get());
    // The three quiet cases are no error, the cancellation itself and an error caused by it.
    for (NSError* quiet : {static_cast<NSError*>(nullptr), cancelled.get(), causedByCancelling.get()})
        YJIPresentAlert(quiet);
    host.advance(0.5);
    EXPECT_TRUE(takeAlerts().empty());
}

using AppControllerBundle = FrameFixture;

TEST_F(AppControllerBundle, DocumentTypesComeFromTheBundlesRoles) {
    // Four entries cover the cases: an editor with a mixed-case type, a viewer, a role that is
    // ignored, and a second editor that repeats "public.text".
    useInfo(R"(<key>CFBundleDocumentTypes</key><array>
        <dict><key>CFBundleTypeRole</key><string>Editor</string>
          <key>LSItemContentTypes</key><array><string>com.example.Note</string><string>public.text</string></array></dict>
        <dict><key>CFBundleTypeRole</key><string>Viewer</string>
          <key>LSItemContentTypes</key><array><string>public.image</string></array></dict>
        <dict><key>CFBundleTypeRole</key><string>Shell</string>
          <key>LSItemContentTypes</key><array><string>public.movie</string></array></dict>
        <dict><key>CFBundleTypeRole</key><string>Editor</string>
          <key>LSItemContentTypes</key><array><string>public.text</string></array></dict>
      </array>)");
    Ref<NSArray> editable = appController->documentStoreEditableDocumentTypes(nullptr);
    // The mixed-case type comes back in lower case, the viewer's type is absent and the repeated
    // type stays twice.
    EXPECT_EQ(editable->componentsJoinedByString(NS(","))->UTF8String(), "com.example.note,public.text,public.text");
    struct Case {
        NSString* type;
        bool viewable;
    };
    // "public.png" is not declared but conforms to "public.image". "public.movie" is declared only
    // under "Shell", so it is refused.
    for (const Case& c : {Case{NS("public.png"), true}, Case{NS("public.image"), true}, Case{NS("public.text"), true},
                          Case{NS("public.movie"), false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.type ? c.type->UTF8String() : "none");
        EXPECT_EQ(appController->documentStore_canViewFileTypeWithIdentifier(nullptr, c.type), c.viewable);
    }
}

TEST_F(AppControllerBundle, URLSchemesMatchExactly) {
    useInfo(R"(<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key>
        <array><string>vornix</string><string>x-vornix-debug</string></array></dict></array>)");
    // Beyond the two declared schemes, the cases are a different capital, a mere prefix and null,
    // each of which must be refused.
    for (auto [scheme, handled] : {std::pair{NS("vornix"), true}, {NS("x-vornix-debug"), true},
                                   {NS("Vornix"), false}, {NS("vorni"), false}, {nullptr, false}})
        EXPECT_EQ(YJIAppController::canHandleURLScheme(scheme), handled) << (scheme ? scheme->UTF8String() : "none");
}

// The "/debug" confirmation with the base class's handler reports that the command failed; other
// paths show no sheet; without a view there is nothing to show it in.
TEST_F(AppControllerBundle, SpecialURLsAskFirst) {
    useInfo(R"(<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key>
        <array><string>vornix</string></array></dict></array>)");
    // The path would fit, but the scheme is not one of the bundle's.
    EXPECT_FALSE(appController->isSpecialURL(NSURL::URLWithString(NS("https://example.com/debug?x")).get()));
    // Three slashes leave the host empty, so "debug" is the path; with two it would be the host
    // and match nothing.
    Ref<NSURL> debug = NSURL::URLWithString(NS("vornix:///debug?dump-caches"));
    ASSERT_TRUE(appController->isSpecialURL(debug.get()));

    // handleSpecialURL() needs the active controller's view, so it is brought up first.
    mainViewController()->view();
    render();
    // The unknown path is still reported as handled, and the check below shows that no sheet came
    // of it.
    EXPECT_TRUE(appController->handleSpecialURL(NSURL::URLWithString(NS("vornix:///elsewhere")).get()));
    // The sheets anywhere in the application's windows.
    auto sheets = [this] {
        std::vector<UIActionSheet*> found;
        // A std::function, because the walk calls itself and a plain lambda has no name to call.
        std::function<void(UIView*)> walk = [&](UIView* view) {
            if (auto* sheet = cast<UIActionSheet>(view))
                found.push_back(sheet);
            Ref<NSArray> subviews = view->subviews();
            for (NSObject* subview : *subviews)
                walk(cast<UIView>(subview));
        };
        Ref<NSArray> windows = application->windows();
        for (NSObject* shown : *windows)
            walk(cast<UIView>(shown));
        return found;
    };
    EXPECT_TRUE(sheets().empty());

    EXPECT_TRUE(appController->handleSpecialURL(debug.get()));
    host.advance(0.5);
    ASSERT_EQ(sheets().size(), 1u);
    UIActionSheet* sheet = sheets()[0];
    // Only the query, "dump-caches", is quoted in the question, not the whole URL.
    EXPECT_NE(std::string(sheet->title()->UTF8String()).find("debugging command:\n\n\"dump-caches\""), std::string::npos);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0)->UTF8String(), "Accept");
    // Button 0 is "Accept". Accepting runs the base class's handler, whose false result produces
    // the alert checked below.
    sheet->dismissWithClickedButtonIndex_animated(0, false);
    const std::vector<std::string> alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(alerts[0].rfind("Could not perform command", 0), 0u);
}

// Mail when the platform can send it; otherwise a mailto URL, which Python decodes back to the
// address and the subject.
TEST_F(AppControllerBundle, FeedbackGoesByMailOrAMailtoURL) {
    // The home folder points to a temporary one before any mail is composed.
    TemporaryFolder container{"frame-mail"};
    ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());
    // The address contains a plus sign, which has to come back unchanged by both routes.
    useInfo(R"(<key>CFBundleName</key><string>Vornix</string>
        <key>CFBundleShortVersionString</key><string>2.1</string><key>CFBundleVersion</key><string>77</string>
        <key>YJIFeedbackAddress</key><string>help+frame@example.com</string>)");
    mainViewController()->view();
    render();
    appController->sendFeedback(nullptr);
    host.advance(1);
    Ref<MFMailComposeViewController> composer = cast<MFMailComposeViewController>(mainViewController()->modalViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->mailComposeDelegate, appController.get());
    composer->sendComposition();
    host.advance(1);
    // Sending ends in the delegate's call, and that is what dismisses the composer.
    EXPECT_EQ(mainViewController()->modalViewController(), nullptr);
    ASSERT_NE(composer->writtenPath(), nullptr);
    // Python's own mail parser reads the written message, so the headers are checked as another
    // program would see them.
    const std::vector<std::string> sent = runPython(
        "import sys, email\n"
        "for path in sys.stdin:\n"
        "    m = email.message_from_binary_file(open(path.strip(), 'rb'))\n"
        "    print(m['To'], m['Subject'], sep='|')\n",
        {composer->writtenPath()->UTF8String()});
    EXPECT_EQ(sent, std::vector<std::string>{"help+frame@example.com|Vornix 2.1 (v77) Feedback"});

    // This switch belongs to the class and would outlast the test, so it is turned back right
    // after the call, before an assertion can leave early.
    MFMailComposeViewController::setCanSendMail(false);
    appController->sendFeedback(nullptr);
    MFMailComposeViewController::setCanSendMail(true);
    // With mail unavailable the feedback must arrive as exactly one opened URL.
    ASSERT_EQ(UIOtherApplications::shared().journal().size(), 1u);
    const std::string url = UIOtherApplications::shared().journal()[0]->absoluteString()->UTF8String();
    // The path and the query are decoded separately, so an encoding mistake in either the address
    // or the subject shows up.
    const std::vector<std::string> decoded = runPython(
        "import sys, urllib.parse\n"
        "for line in sys.stdin:\n"
        "    u = urllib.parse.urlsplit(line.strip())\n"
        "    print(u.scheme, urllib.parse.unquote(u.path), urllib.parse.parse_qs(u.query)['subject'][0], sep='|')\n",
        {url});
    EXPECT_EQ(decoded, std::vector<std::string>{"mailto|help+frame@example.com|Vornix 2.1 (v77) Feedback"});
}

TEST_F(AppControllerBundle, TheApplicationMenuOffersItsRowsInOrder) {
    useInfo(R"(<key>YJIHelpBookName</key><string>Frame Help</string>)");
    // Asks for the rows anew on each call, so the same helper sees the effect of a changed
    // setting.
    auto titles = [this] {
        std::vector<std::string> shown;
        Ref<NSArray> rows = appController->menuControllerOptions(appController->appMenuController());
        for (NSObject* row : *rows)
            shown.push_back(cast<YJIMenuOption>(row)->title()->UTF8String());
        return shown;
    };
    // The help title has no translation and so appears as its own name.
    std::vector<std::string> expected = {"Frame Help", "HALP ME!", "Release Notes"};
    // Cloud set-up is offered when the document store may ask for cloud access.
    if (TQSDocumentStore::canPromptForUbiquityAccess())
        expected.insert(expected.begin(), "Set Up iCloud");
    EXPECT_EQ(titles(), expected);
    // The tests row needs both the setting and the test suite class, which this program lacks.
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, NS("YJIIncludeTestsMenu"));
    EXPECT_EQ(titles(), expected);
    // Removed again so that the setting does not reach later tests.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NS("YJIIncludeTestsMenu"));
    // Other menus get no rows from the application controller.
    Ref<YJIMenuController> other = make<YJIMenuController>(static_cast<YJIMenuControllerDelegate*>(appController.get()));
    // The delegate is the same object; only the menu differs, and that is enough to get null.
    EXPECT_EQ(appController->menuControllerOptions(other.get()), nullptr);
}

// The item that opens the application menu shows only an image: on a bar it reads as a button
// named for what the menu offers.
TEST_F(AppControllerBundle, TheApplicationMenuItemReadsAsHelpAndSettings) {
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    toolbar->setItems(NSArray::arrayWithObject(appController->appMenuBarItem()).get());
    window->addSubview(toolbar.get());
    // Layout runs before the tree is read, so that the bar has a view for its item.
    toolbar->layoutIfNeeded();
    const std::vector<std::string> read = vorn_uikit::accessibilityTree(toolbar.get());
    ASSERT_EQ(read.size(), 1u);
    // The text is cut before the frame, so the check does not depend on where the bar places the
    // button.
    EXPECT_EQ(read[0].substr(0, read[0].find(" frame ")), "BarButtonView label \"Help and Settings\" traits button");
}

}  // namespace
}  // namespace vorn_test
