// Import over WebDAV driven as a person would, in the desktop window under a private X display,
// against the private Apache server's Basic area: the toolbar's import item opens the menu, its
// WebDAV row the sign-in screen, the address is typed without "http://", then the user name and
// the password, and Sign In shows the server's folder; the document chosen there is downloaded
// and lands in the documents folder the picker shows. The headless host plays the presses and the
// typing first, each where its control lies; xdotool then plays them in the SDL window on a
// device and a keychain as empty as before. Both runs must press the same points and leave the
// same trace and the same pictures of the menu, of the remote list and of the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSRunLoopObserver.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Security/TestSupport/PrivateSecretService.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/CapturedPicture.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/PacedSignals.h"
#include "platform/URLLoading/NSURLCredentialStorage.h"
#include "ui-library/iPad/Sync/TestSupport/SyncFixture.h"
#include "ui-library/iPad/Sync/YJISyncMenuController.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVCredentials.h"
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncListController.h"

namespace fs = std::filesystem;
using Trace = std::vector<std::string>;

// The picker's side: each document it is handed is copied into the folder it shows.
class WalkDocumentPicker : public NSObject {
    VORN_DECLARE_CLASS(WalkDocumentPicker)
public:
    fs::path folder;
    std::function<void(const std::string&)> added;
    void addDocumentFromURL(NSObject* object) {
        auto* url = cast<NSURL>(object);
        if (!url || !url->isFileURL())
            return;
        const fs::path source = url->path()->UTF8String();
        fs::copy(source, folder / source.filename(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        added(source.filename().string());
    }
};

class WalkAppController : public TestFrameAppController {
    VORN_DECLARE_CLASS(WalkAppController)
public:
    id documentPicker() { return picker; }
    id sampleDocumentsDirectoryTitle() { return NS("Sample Documents"); }
    Ref<WalkDocumentPicker> picker = make<WalkDocumentPicker>();
};

VORN_DEFINE_CLASS(WalkDocumentPicker, NSObject)
VORN_DEFINE_CLASS(WalkAppController, TestFrameAppController)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool walkAppRegistered =
    registerMethod<&WalkDocumentPicker::addDocumentFromURL>(WalkDocumentPicker::classObject(), "addDocumentFromURL:") &&
    registerMethod<&WalkAppController::documentPicker>(WalkAppController::classObject(), "documentPicker") &&
    registerMethod<&WalkAppController::sampleDocumentsDirectoryTitle>(WalkAppController::classObject(),
                                                                      "sampleDocumentsDirectoryTitle");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

using dav_test::ApacheServer;

constexpr const char* Document = "Report.txt";
constexpr const char* DocumentText = "remote report";

// The frame's application with an import item in its toolbar, a documents folder for its picker,
// and a trace of the screens it goes through, noted on the program's clock whenever they change.
struct WalkStage {
    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::PacedRecordingBridge bridge{application.get()};
    Ref<WalkAppController> appController = make<WalkAppController>();
    Ref<UIWindow> window;
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    Ref<UIBarButtonItem> importItem;
    vorn_test::TemporaryFolder documents{"webdav-walk-documents"};
    Trace trace;
    Ref<NSTimer> watch;
    Ref<NSRunLoopObserver> endOfPass;

    WalkStage() {
        window = vorn_test::showFrameApplication(application.get(), appController.get());
        importItem = UIBarButtonItem::itemWithTitle_style_target_action(NS("Import"), UIBarButtonItemStyleBordered,
                                                                        appController.get(), "showSyncMenu:");
        Ref<UIBarButtonItem> space =
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
        toolbar->setItems(NSArray::arrayWithObjects({importItem, space}).get());
        appController->mainViewController->backgroundView()->setToolbar(toolbar.get());
        declarePlainTextDocuments();
        appController->picker->folder = documents.root();
        appController->picker->added = [this](const std::string& name) { trace.push_back("picker got " + name); };
    }
    // Starts noting the screens, once the host has set the program's clock: at the end of every
    // pass of the loop, so a screen that shows for a moment on a loaded machine is noted as surely
    // as in the headless run; the timer keeps the passes coming while nothing else happens.
    void watchScreens() {
        watch = NSTimer::timerWithTimeInterval_repeats_block(0.05, true, [](NSTimer*) {});
        NSRunLoop::currentRunLoop()->addTimer_forMode(watch.get(), NSRunLoopCommonModes);
        endOfPass = make<NSRunLoopObserver>(NSRunLoopBeforeWaiting, true, 0,
                                            [this](NSRunLoopObserver*, NSRunLoopActivity) { note(); });
        NSRunLoop::currentRunLoop()->addObserver_forMode(endOfPass.get(), NSRunLoopCommonModes);
    }
    ~WalkStage() {
        if (watch)
            watch->invalidate();
        if (endOfPass)
            endOfPass->invalidate();
        YJIWebDAVConnection::sharedConnection()->close();
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }

    // The application opens plain text: the lists offer only documents it can open. Its document
    // types are read once, from the information of a bundle made for it; the artwork stays the
    // source tree's.
    void declarePlainTextDocuments() {
        vorn_test::FixtureInformationBundle information("webdav-walk-bundle");
        information.use(R"(<key>CFBundleDocumentTypes</key><array><dict><key>CFBundleTypeRole</key>
            <string>Editor</string><key>LSItemContentTypes</key><array><string>public.text</string></array></dict></array>)");
        const bool opensText = appController->canViewFileTypeWithIdentifier(NS("public.plain-text"));
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
        EXPECT_TRUE(opensText);
    }

    UIViewController* sheetScreen() const {
        auto* sheet = cast<UINavigationController>(appController->mainViewController->modalViewController());
        return sheet ? sheet->topViewController() : nullptr;
    }
    YJIWebDAVSetup* signInScreen() const { return cast<YJIWebDAVSetup>(sheetScreen()); }
    YJIWebDAVSyncListController* remoteList() const { return cast<YJIWebDAVSyncListController>(sheetScreen()); }
    bool listed() const { return remoteList() && remoteList()->files(); }
    bool documentArrived() const { return fs::exists(fs::path(documents.root()) / Document) && !sheetScreen(); }

    // What shows now; empty while a list is still loading, which takes the network's time.
    std::string shownState() const {
        if (YJIWebDAVSetup* setup = signInScreen())
            return std::string("sign-in screen, Sign In ") +
                   (setup->navigationItem()->rightBarButtonItem()->isEnabled() ? "enabled" : "disabled");
        if (YJIWebDAVSyncListController* list = remoteList()) {
            if (!list->files())
                return "";
            std::string rows = "remote list:";
            for (NSUInteger index = 0; index < list->files()->count(); ++index)
                rows += std::string(" ") + cast<TQSFileInfo>(list->files()->objectAtIndex(index))->name()->UTF8String();
            return rows;
        }
        return sheetScreen() ? "another screen" : "no sheet";
    }
    void note() {
        const std::string state = shownState();
        if (!state.empty() && (_last != state)) {
            trace.push_back(state);
            _last = state;
        }
    }

    // What the run leaves: the trace, the document in the picker's folder, the address kept
    // and the account the keychain holds for the server.
    Trace outcome() {
        note();
        Trace all = trace;
        std::ifstream in(fs::path(documents.root()) / Document, std::ios::binary);
        all.push_back("documents folder: " + std::string(Document) + " = " +
                      std::string(std::istreambuf_iterator<char>(in), {}));
        Ref<NSString> location = YJISyncPreferenceString(YJIWebDAVLocationPreferenceKey);
        all.push_back("address kept: " + std::string(location ? location->UTF8String() : "none"));
        auto space = make<NSURLProtectionSpace>(NS("127.0.0.1"), ApacheServer::shared().port(), NS("http"),
                                                NS("basic area"), NSURLAuthenticationMethodHTTPBasic);
        Ref<NSURLCredential> stored = YJIReadCredentialsForProtectionSpace(space.get());
        all.push_back("keychain: " + std::string(stored ? stored->user()->UTF8String() : "nothing"));
        return all;
    }

private:
    std::string _last;
};

CGPoint centreInWindow(UIView* view) {
    const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
    return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
}

CGPoint rowCentreInWindow(UITableView* table, NSInteger row) {
    const CGRect rect = table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(row, 0)), nullptr);
    return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
}

// Each run starts with no account, no address kept and nothing stored for the server.
void forgetTheAccount() {
    YJIWebDAVConnection::sharedConnection()->close();
    YJIDeleteAllCredentials();
    NSURLCredentialStorage::sharedCredentialStorage().removeAllCredentials();
    for (NSString* key : {YJIWebDAVLocationPreferenceKey, YJIWebDAVUsernamePreferenceKey})
        YJIRestoreSyncPreferenceDefault(key);
}

// The controls the walk presses, found where the headless run showed them, and the text typed.
struct Walk {
    CGPoint importItem{}, webDAVRow{}, addressField{}, userField{}, passwordField{}, signIn{}, documentRow{};
    std::string address, user = ApacheServer::user, password = ApacheServer::password;
};

// Where each press the program handled began, in whole points as a pointer gives them.
std::vector<std::string> pressesOf(const vorn_test::TouchRecordingBridge& bridge) {
    std::vector<std::string> presses;
    for (const HostEvent& touch : bridge.touches)
        if (touch.phase == UITouchPhaseBegan)
            presses.push_back(std::to_string(int(touch.location.x)) + "," + std::to_string(int(touch.location.y)));
    return presses;
}

std::string tapScript(CGPoint point) {
    const std::string at = std::to_string(point.x) + " " + std::to_string(point.y);
    return "touch 1 began " + at + "\nadvance 0.1\ntouch 1 ended " + at + "\nadvance 1.5";
}

// The seconds the pictures are taken after their screen showed.
constexpr double Settle = 2;
constexpr double NetworkLimit = 30;
// The longest a script waits for the program to handle an input on a loaded machine.
constexpr double SignalLimit = 60;

// The import menu, in its popover over the window: the table it serves.
YJISyncMenuController* menuUnder(UIView* view) {
    if (auto* table = cast<UITableView>(view))
        if (auto* menu = dynamic_cast<YJISyncMenuController*>(table->delegate()))
            return menu;
    Ref<NSArray> subviews = view->subviews();
    for (NSObject* subview : *subviews)
        if (YJISyncMenuController* menu = menuUnder(static_cast<UIView*>(subview)))
            return menu;
    return nullptr;
}
YJISyncMenuController* shownMenu() {
    Ref<NSArray> windows = UIApplication::sharedApplication()->windows();
    for (NSObject* window : *windows)
        if (YJISyncMenuController* menu = menuUnder(static_cast<UIView*>(window)))
            return menu;
    return nullptr;
}

TEST(WebDAVSignInDesktop_Integration, SigningInAndDownloadingInTheWindowLeavesTheHeadlessTraceAndPictures) {
    ASSERT_TRUE(vorn_test::PrivateSecretService::shared().ready()) << vorn_test::PrivateSecretService::shared().failure();
    const std::string folder = "walk-" + std::to_string(getpid());
    const fs::path served = ApacheServer::shared().root() / "basic" / folder;
    fs::remove_all(served);
    fs::create_directories(served);
    std::ofstream(served / Document, std::ios::binary) << DocumentText;
    dav_test::run("chown -R www-data:www-data " + served.string());

    Walk walk;
    // The address as a person types it: no scheme.
    walk.address = "127.0.0.1:" + std::to_string(ApacheServer::shared().port()) + "/basic/" + folder + "/";
    Trace headless;
    std::vector<std::string> headlessPresses;
    Ref<CGImage> headlessMenu, headlessList, headlessEnd;
    forgetTheAccount();
    {
        WalkStage stage;
        HeadlessHost host(&stage.bridge, 1000);
        stage.watchScreens();
        host.advance(0.5);
        auto play = [&](const std::string& script) {
            Ref<NSError> error;
            ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
                << error->description()->UTF8String();
        };
        auto awaitNetwork = [&](const std::function<bool()>& done) {
            return vorn_test::spinRunLoopUntil([&] { host.advance(0.05); return done(); }, NetworkLimit);
        };
        ASSERT_TRUE(stage.importItem->barView());
        walk.importItem = centreInWindow(stage.importItem->barView());
        play(tapScript(walk.importItem));
        headlessMenu = host.renderWindow();
        YJISyncMenuController* menu = shownMenu();
        ASSERT_TRUE(menu) << "the import item opens the menu";
        walk.webDAVRow = rowCentreInWindow(menu->tableView(), 1);
        play(tapScript(walk.webDAVRow));
        YJIWebDAVSetup* setup = stage.signInScreen();
        ASSERT_TRUE(setup && setup->addressField()) << "the WebDAV row opens the sign-in screen";
        walk.addressField = centreInWindow(setup->addressField());
        walk.userField = centreInWindow(setup->usernameField());
        walk.passwordField = centreInWindow(setup->passwordField());
        play(tapScript(walk.addressField) + "\ntext " + vorn_test::scriptQuoted(walk.address) + "\nadvance 1");
        play(tapScript(walk.userField) + "\ntext " + vorn_test::scriptQuoted(walk.user) + "\nadvance 1");
        play(tapScript(walk.passwordField) + "\ntext " + vorn_test::scriptQuoted(walk.password) + "\nadvance 1");
        UIBarButtonItem* signIn = setup->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(signIn && signIn->barView());
        walk.signIn = centreInWindow(signIn->barView());
        play(tapScript(walk.signIn));
        ASSERT_TRUE(awaitNetwork([&] { return stage.listed(); })) << ::testing::PrintToString(stage.trace);
        host.advance(Settle);
        headlessList = host.renderWindow();
        walk.documentRow = rowCentreInWindow(stage.remoteList()->tableView(), 0);
        play(tapScript(walk.documentRow));
        ASSERT_TRUE(awaitNetwork([&] { return stage.documentArrived(); }))
            << ::testing::PrintToString(stage.trace) << " alerts " << ::testing::PrintToString(vorn_test::takeShownAlerts());
        host.advance(Settle);
        headlessEnd = host.renderWindow();
        headless = stage.outcome();
        headlessPresses = pressesOf(stage.bridge);
    }
    const std::string typedAs = "http://" + walk.address;
    std::vector<std::string> intended;
    for (CGPoint at : {walk.importItem, walk.webDAVRow, walk.addressField, walk.userField, walk.passwordField, walk.signIn,
                       walk.documentRow})
        intended.push_back(std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
    EXPECT_EQ(headlessPresses, intended);
    EXPECT_EQ(headless, (Trace{"no sheet", "sign-in screen, Sign In disabled", "sign-in screen, Sign In enabled",
                               // The sign-in sheet goes before the list's comes.
                               "no sheet", std::string("remote list: ") + Document, std::string("picker got ") + Document,
                               "no sheet", std::string("documents folder: ") + Document + " = " + DocumentText,
                               "address kept: " + typedAs, std::string("keychain: ") + ApacheServer::user}));

    forgetTheAccount();
    vorn_test::TemporaryFolder frames("webdav-walk-frames");
    const std::string menuPicture = frames.path("menu.png"), listPicture = frames.path("list.png"),
                      endPicture = frames.path("end.png");
    Trace desktop;
    std::vector<std::string> desktopPresses;
    {
        vorn_test::DesktopSession session("webdav-walk-desktop");
        ASSERT_TRUE(session.started()) << session.problem();
        WalkStage stage;
        stage.watchScreens();
        // Each input goes once the program has handled the one before and the quiet that followed
        // it in the headless run has passed on the program's clock; the list and the download
        // are awaited as long as the network takes.
        vorn_test::PacedSignals pace(session);
        stage.bridge.pace = &pace;
        Ref<NSTimer> network = NSTimer::timerWithTimeInterval_repeats_block(0.05, true, [&](NSTimer*) {
            if (stage.listed())
                session.raiseSignal("listed");
            if (stage.documentArrived())
                session.raiseSignal("arrived");
        });
        NSRunLoop::currentRunLoop()->addTimer_forMode(network.get(), NSRunLoopCommonModes);
        auto click = [&](const std::string& window, CGPoint point, const std::string& name) {
            pace.raiseAfter(name, vorn_test::PacedSignals::touches(UITouchPhaseEnded), 1, 1.5);
            return " && xdotool mousemove --window " + window + " " + std::to_string(int(point.x)) + " " +
                   std::to_string(int(point.y)) + " mousedown 1 sleep 0.1 mouseup 1 && " +
                   session.awaitSignal(name, SignalLimit);
        };
        auto type = [&](const std::string& text, const std::string& name) {
            pace.raiseAfter(name, vorn_test::PacedSignals::typedUnits(), text.size(), 1);
            return " && xdotool type --delay 40 '" + text + "' && " +
                   session.awaitSignal(name, SignalLimit);
        };
        auto capture = [&](const std::string& window, const std::string& path) {
            return " && import -window " + window + " png24:" + path;
        };
        auto captureOnceShown = [&](const std::string& window, const std::string& signal, const std::string& path) {
            return " && " + session.awaitSignal(signal, NetworkLimit) + " && sleep " + std::to_string(Settle) +
                   capture(window, path);
        };
        session.playShell(
            &stage.bridge,
            [&](const std::string& window) {
                return "xdotool windowfocus --sync " + window + click(window, walk.importItem, "menu") +
                       capture(window, menuPicture) + click(window, walk.webDAVRow, "sign-in") + click(window, walk.addressField, "address") +
                       type(walk.address, "address-typed") + click(window, walk.userField, "user") +
                       type(walk.user, "user-typed") + click(window, walk.passwordField, "password") +
                       type(walk.password, "password-typed") + click(window, walk.signIn, "signed-in") +
                       captureOnceShown(window, "listed", listPicture) +
                       click(window, walk.documentRow, "chosen") + captureOnceShown(window, "arrived", endPicture);
            },
            [] {}, 12 * SignalLimit + 2 * NetworkLimit);
        stage.bridge.pace = nullptr;
        network->invalidate();
        desktop = stage.outcome();
        desktopPresses = pressesOf(stage.bridge);
    }
    EXPECT_EQ(desktopPresses, headlessPresses) << "the presses the window handed over land where the headless ones did";
    EXPECT_EQ(desktop, headless);
    for (const auto& [path, picture] :
         {std::pair{menuPicture, headlessMenu}, std::pair{listPicture, headlessList}, std::pair{endPicture, headlessEnd}}) {
        Ref<CGImage> shown = vorn_test::readCapturedPicture(path);
        ASSERT_TRUE(shown) << "no capture of the window for " << path;
        vorn_host::GoldenResult result = vorn_host::comparePictures(
            shown.get(), picture.get(), "the headless picture", fs::path(path).replace_extension("diff.png").string());
        EXPECT_TRUE(result.matches) << path << ": " << result.message;
    }
    forgetTheAccount();
    fs::remove_all(served);
}

}  // namespace
