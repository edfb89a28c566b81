// Opening, renaming and closing a document driven as a person would, in the desktop window under
// a private X display: a tap on the document's tile zooms it open, a double click on its name in
// the toolbar turns the name into a field, a typed "/" is refused, the typed name and Return
// rename the file, and "Documents" zooms back into the picker. The headless host plays the same
// presses and keys first, each where its control lies; both runs must leave the same trace, noted
// as the controller reports each step, and the same file on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/PacedSignals.h"
#include "ui-library/iPad/TestSupport/SingleDocumentFixture.h"
#include "ui-library/iPad/YJIDocumentPickerFileItemView.h"
#include "ui-library/iPad/YJIDocumentPreviewView.h"
#include "ui-library/iPad/YJIMainViewController.h"

namespace fs = std::filesystem;
using Trace = std::vector<std::string>;

// A text document whose screen shows the application's toolbar items for it.
class TitledTextViewController : public TestTextViewController {
    VORN_DECLARE_CLASS(TitledTextViewController)
public:
    // Not an override: the registration below makes it reachable through its name. The toolbar is
    // built on the first request and kept, so later requests get the same items. The shared
    // application controller must be the single document one by then.
    id toolbarForMainViewController() {
        if (!toolbar) {
            toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
            auto* app = cast<YJISingleDocumentAppController>(YJIAppController::controller());
            toolbar->setItems(app->toolbarItemsForDocument(document).get());
        }
        return toolbar;
    }
    Ref<UIToolbar> toolbar;
};

class TitledTextDocument : public TestTextDocument {
    VORN_DECLARE_CLASS(TitledTextDocument)
public:
    using TestTextDocument::TestTextDocument;
    Ref<UIViewController> makeViewController() override { return make<TitledTextViewController>(); }
};

// Opens file items as TitledTextDocument, whose view controller brings the toolbar the walk
// presses. The stage hands the shared instance to the controller before launch, so the picker's
// document opens with that screen.
class TitledTextDocumentClass : public TestTextDocumentClass {
    VORN_DECLARE_CLASS(TitledTextDocumentClass)
public:
    static TitledTextDocumentClass* shared() {
        static Ref<TitledTextDocumentClass> shared = make<TitledTextDocumentClass>();
        return shared.get();
    }
    Ref<YJIDocument> initWithExistingFileItem_conflictFileVersion_error(TQSDocumentStoreFileItem* item, NSFileVersion* version,
                                                                       Ref<NSError>*) override {
        return make<TitledTextDocument>(item, version);
    }
};

// Notes each step as the controller reports it.
class WalkSingleDocumentController : public TestSingleDocumentAppController {
    VORN_DECLARE_CLASS(WalkSingleDocumentController)
public:
    // Points into the stage, which sets it in its constructor before launch; the overrides below
    // write through it without a check.
    Trace* trace = nullptr;
    void mainThreadFinishedLoadingDocument(YJIDocument* document) override {
        trace->push_back(std::string("opened ") + document->fileItem()->name()->UTF8String());
    }
    void textFieldDidBeginEditing(UITextField* field) override {
        trace->push_back(std::string("editing title ") + field->text()->UTF8String());
    }
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField* field, NSRange range,
                                                                   NSString* replacement) override {
        // The base class decides and its answer is returned unchanged; only a refusal is noted, so
        // letters that are let in leave no entry.
        const bool allowed =
            TestSingleDocumentAppController::textField_shouldChangeCharactersInRange_replacementString(field, range, replacement);
        if (!allowed)
            trace->push_back(std::string("refused ") + replacement->UTF8String());
        return allowed;
    }
    void textFieldDidEndEditing(UITextField* field) override {
        // The base class handles the end of editing first, so the label is read with the name that
        // came of it.
        TestSingleDocumentAppController::textFieldDidEndEditing(field);
        trace->push_back(std::string("title ") + documentTitleLabel()->text()->UTF8String());
    }
};

VORN_DEFINE_CLASS(TitledTextViewController, TestTextViewController)
VORN_DEFINE_CLASS(TitledTextDocument, TestTextDocument)
VORN_DEFINE_CLASS(TitledTextDocumentClass, TestTextDocumentClass)
VORN_DEFINE_CLASS(WalkSingleDocumentController, TestSingleDocumentAppController)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool titledTextRegistered = registerMethod<&TitledTextViewController::toolbarForMainViewController>(
    TitledTextViewController::classObject(), "toolbarForMainViewController");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr const char* Typed = "Schedule";
// The longest a script waits for the program to handle an input on a loaded machine.
constexpr double SignalLimit = 60;

// The application over a documents folder holding one document, launched into the picker.
struct WalkStage {
    // Declared ahead of the bridge, which is built from its pointer; members are destroyed in
    // reverse, so this reference also outlasts the bridge.
    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::PacedRecordingBridge bridge{application.get()};
    Ref<WalkSingleDocumentController> controller = make<WalkSingleDocumentController>();
    Ref<UIWindow> window;
    Trace trace;

    WalkStage() {
        vorn_test::YJIUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
        window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        window->setBackgroundColor(UIColor::whiteColor());
        controller->trace = &trace;
        controller->documentClass = TitledTextDocumentClass::shared();
        controller->setWindow(window.get());
        controller->setMainViewController(make<YJIMainViewController>().get());
        auto picker = make<YJIDocumentPicker>();
        picker->setDelegate(controller.get());
        controller->setDocumentPicker(picker.get());
        declarePlainTextDocuments();
        // Both runs share this folder, and the first leaves a renamed file, so each stage empties
        // it and writes Plan.txt afresh.
        for (const auto& entry : fs::directory_iterator(documents()))
            fs::remove_all(entry.path());
        document_store_test::writeFile((documents() / "Plan.txt").string(), "plan");
        // With the samples marked as copied and no launch action left over, both runs begin in the
        // picker with Plan.txt as the one document.
        NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(YJINextLaunchActionDefaultKey);
        // The close is recognised by the update of previews for the open document's item, so the
        // handler counts on the controller still holding the document when the notification comes.
        // With no document open it adds nothing to the trace.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            controller.get(),
            [this](NSNotification* notification) {
                // The user's document, not one the preview generator opened.
                auto* item = cast<TQSDocumentStoreFileItem>(notification->object());
                YJIDocument* open = controller->document();
                if (item && open && open->fileItem() == item)
                    trace.push_back(std::string("closed ") + item->name()->UTF8String());
            },
            YJIDocumentPreviewsUpdatedForFileItemNotification, nullptr);
    }
    ~WalkStage() {
        // The observer goes first because its handler captures this stage and writes to its trace.
        // The shared application is cleared so that the following stage can set its own, and the
        // folder is emptied last.
        NSNotificationCenter::defaultCenter()->removeObserver(controller.get());
        controller->documentPicker()->setDocumentStore(nullptr);
        window->setRootViewController(nullptr);
        controller->documentPicker()->setDelegate(nullptr);
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
        for (const auto& entry : fs::directory_iterator(documents()))
            fs::remove_all(entry.path());
    }
    static fs::path documents() { return TQSDocumentStore::userDocumentsDirectoryURL()->path()->UTF8String(); }

    // The application opens plain text; its document types are read once, from the information
    // of a bundle made for it, and the artwork stays the source tree's.
    void declarePlainTextDocuments() {
        vorn_test::FixtureInformationBundle information("single-document-walk-bundle");
        information.use(R"(<key>CFBundleDocumentTypes</key><array><dict><key>CFBundleTypeRole</key>
            <string>Editor</string><key>LSItemContentTypes</key><array><string>public.plain-text</string></array></dict></array>)");
        // Asking makes the controller read the document types while the fixture's information is
        // in use; the main bundle is changed only afterwards, so the types already read stay in
        // force.
        const bool opensText = controller->canViewFileTypeWithIdentifier(NS("public.plain-text"));
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
        EXPECT_TRUE(opensText);
    }
    void launch() {
        application->finishLaunchingWithOptions(nullptr);
        application->becomeActive();
    }
    bool launched() const { return controller->previewGenerator() != nullptr; }
    bool previewsDone() const {
        // False before launch, as there is no generator yet, so it can be polled from the start.
        // Done means both no item in work and none waiting; an empty queue alone would pass while
        // the last preview is still being drawn.
        YJIDocumentPreviewGenerator* generator = controller->previewGenerator();
        return generator && !generator->currentPreviewUpdatingFileItem() && generator->fileItemsNeedingUpdatedPreviews()->count() == 0;
    }
    TQSDocumentStoreFileItem* plan() const {
        return controller->documentStore()->fileItemWithURL(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String((documents() / "Plan.txt").string())).get());
    }

    // The trace, then what the run leaves: the files and the screen shown.
    Trace outcome() const {
        Trace all = trace;
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(documents()))
            files.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no set order; sorting keeps the two outcomes
        // comparable.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            all.push_back("file " + file);
        all.push_back(controller->mainViewController()->innerViewController() == controller->documentPicker() ? "picker shown"
                                                                                                              : "picker not shown");
        return all;
    }
};

// A null target view means window coordinates, the ones in which both the host's script and
// xdotool's window-relative moves place a press.
CGPoint centreInWindow(UIView* view) {
    const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
    return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
}

std::string at(CGPoint point) { return std::to_string(point.x) + " " + std::to_string(point.y); }

std::string tapScript(CGPoint point) {
    return "touch 1 began " + at(point) + "\nadvance 0.05\ntouch 1 ended " + at(point) + "\nadvance 1.5";
}

// The second press begins 0.05 + 0.08 = 0.13 s after the first, close enough to count as one
// double tap; the 0.08 s gap matches the 80 ms delay of the desktop clicks.
std::string doubleTapScript(CGPoint point) {
    return "touch 1 began " + at(point) + "\nadvance 0.05\ntouch 1 ended " + at(point) + "\nadvance 0.08\ntouch 1 began " +
           at(point) + "\nadvance 0.05\ntouch 1 ended " + at(point) + "\nadvance 1";
}

// Where the walk presses, found in the headless run.
struct Walk {
    CGPoint tile{}, title{}, documents{};
};

// Each run has its own block, so the first stage is torn down before the second sets up the same
// folder and shared application. The headless run goes first because it also finds the points the
// desktop run clicks, which presumes that both lay out the window alike.
TEST(SingleDocumentDesktop_Integration, OpeningRenamingAndClosingInTheWindowLeavesTheHeadlessTrace) {
    Walk walk;
    Trace headless;
    {
        WalkStage stage;
        HeadlessHost host(&stage.bridge, 1000);
        stage.window->makeKeyAndVisible();
        stage.launch();
        // Gives up after 600 frames of 1/30 s, which is 20 s of host time. Each frame is followed
        // by up to 0.005 s of the real run loop, about 3 s in all, so that work finishing outside
        // the host's clock can report back. The last check lets success on the final frame count.
        auto until = [&](const std::function<bool()>& done) {
            for (int frame = 0; frame < 600 && !done(); ++frame) {
                host.advance(1.0 / 30);
                vorn_test::spinRunLoopUntil(done, 0.005);
            }
            return done();
        };
        auto play = [&](const std::string& script) {
            Ref<NSError> error;
            ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
                << error->description()->UTF8String();
        };
        auto tileShown = [&] {
            return stage.launched() ? stage.controller->documentPicker()->activeScrollView()->fileItemViewForFileItem(stage.plan())
                                    : nullptr;
        };
        // A person taps once the launch has settled: the picker shows the tile and the missing
        // previews are drawn.
        ASSERT_TRUE(until([&] { return tileShown() != nullptr && stage.previewsDone(); }));
        host.advance(1);
        YJIDocumentPickerFileItemView* tile = tileShown();
        walk.tile = centreInWindow(tile->previewView());
        play(tapScript(walk.tile));
        ASSERT_TRUE(until([&] { return stage.controller->document(); }));
        host.advance(1);
        // The title label is measured after the document has opened and a further second has
        // passed, when its toolbar has come to rest.
        walk.title = centreInWindow(stage.controller->documentTitleLabel());
        play(doubleTapScript(walk.title));
        // The slash goes in by itself so that its refusal is noted apart from the accepted text,
        // and the field then still holds Plan. Return ends the editing, which starts the rename to
        // PlanSchedule.
        play("text " + vorn_test::scriptQuoted("/") + "\nadvance 0.5\ntext " + vorn_test::scriptQuoted(Typed) +
             "\nadvance 0.5\nkey Return down\nkey Return up\nadvance 2");
        // The rename moves the file under file coordination; the tap on "Documents" comes once it is
        // over and the screen takes touches again.
        ASSERT_TRUE(until([&] {
            return fs::exists(WalkStage::documents() / (std::string("Plan") + Typed + ".txt")) &&
                   !stage.controller->document()->editingDisabled() &&
                   stage.controller->mainViewController()->interactionIgnoreCount() == 0;
        }));
        host.advance(1);
        UIBarButtonItem* documentsItem = stage.controller->closeDocumentBarButtonItem();
        ASSERT_TRUE(documentsItem->barView());
        walk.documents = centreInWindow(documentsItem->barView());
        play(tapScript(walk.documents));
        ASSERT_TRUE(until([&] { return !stage.controller->document() && stage.controller->mainViewController()->interactionIgnoreCount() == 0; }))
            << ::testing::PrintToString(stage.outcome()) << " alerts " << ::testing::PrintToString(vorn_test::takeShownAlerts());
        host.advance(1);
        // Taken while the stage lives, since its destructor empties the folder that outcome()
        // lists.
        headless = stage.outcome();
    }
    // Written out in full so that the two runs cannot pass by agreeing on the same wrong trace.
    EXPECT_EQ(headless, (Trace{"opened Plan", "editing title Plan", "refused /", "title PlanSchedule", "closed PlanSchedule",
                               "file PlanSchedule.txt", "picker shown"}));

    Trace desktop;
    {
        vorn_test::DesktopSession session("single-document-desktop");
        ASSERT_TRUE(session.started()) << session.problem();
        WalkStage stage;
        stage.window->makeKeyAndVisible();
        stage.launch();
        vorn_test::PacedSignals pace(session);
        stage.bridge.pace = &pace;
        // Asks for the signal first, then returns a shell fragment that begins with && and so must
        // follow another command. The fragment clicks and waits until the program has seen as many
        // ended touches as there were clicks, which keeps the next input from arriving early.
        // Coordinates are cut to whole pixels: 384.5 becomes 384.
        auto click = [&](const std::string& window, CGPoint point, int clicks, const std::string& name) {
            pace.raiseAfter(name, vorn_test::PacedSignals::touches(UITouchPhaseEnded), size_t(clicks), 1.5);
            return " && xdotool mousemove --window " + window + " " + std::to_string(int(point.x)) + " " +
                   std::to_string(int(point.y)) + " click --repeat " + std::to_string(clicks) + " --delay 80 1 && " +
                   session.awaitSignal(name, SignalLimit);
        };
        // One unit is awaited for each byte of the text, 8 for Schedule and 1 for the slash, so
        // the text must be plain ASCII. It stands between single quotes in the shell and therefore
        // cannot hold one itself.
        auto type = [&](const std::string& text, const std::string& name) {
            pace.raiseAfter(name, vorn_test::PacedSignals::typedUnits(), text.size(), 0.5);
            return " && xdotool type --delay 40 '" + text + "' && " + session.awaitSignal(name, SignalLimit);
        };
        auto press = [&](const std::string& key, const std::string& name) {
            pace.raiseAfter(name, vorn_test::PacedSignals::keyReleases(key), 1, 2);
            return " && xdotool key " + key + " && " + session.awaitSignal(name, SignalLimit);
        };
        session.playShell(
            &stage.bridge,
            [&](const std::string& window) {
                // The focus comes first, as xdotool sends typed text and keys to whichever window
                // has it. The fragments are joined by &&, so a failed command ends the walk there.
                // Six waits of at most 60 s make 360 s, which fits within the 8 * 60 = 480 s given
                // to the whole script.
                return "xdotool windowfocus --sync " + window + click(window, walk.tile, 1, "opened") +
                       click(window, walk.title, 2, "editing") + type("/", "slash") + type(Typed, "typed") +
                       press("Return", "renamed") + click(window, walk.documents, 1, "closed");
            },
            [] {}, 8 * SignalLimit);
        // The pace object is declared after the stage and so is destroyed before it; the bridge
        // must not keep pointing at it.
        stage.bridge.pace = nullptr;
        desktop = stage.outcome();
    }
    EXPECT_EQ(desktop, headless);
}

}  // namespace
