#pragma once
// Tests of the single-document application: a controller that opens the text documents of
// TextDocument.h, with a window, a main view controller and a picker as an application sets
// them, over the program's own documents folder (emptied for each test) and a samples folder the
// test fills.
#include <filesystem>
#include <string>
#include <vector>

#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/iPad/TestSupport/TextDocument.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"

class TestSingleDocumentAppController : public YJISingleDocumentAppController {
    VORN_DECLARE_CLASS(TestSingleDocumentAppController)
public:
    YJIDocumentClass* documentClassForURL(NSURL*) override { return documentClass; }
    UIView* pickerAnimationViewForTarget(NSObject* target) override {
        return cast<YJIDocument>(target)->viewController()->view();
    }
    Ref<NSArray> toolbarItemsForDocument(YJIDocument*) override {
        return NSArray::arrayWithObjects(
            {id(closeDocumentBarButtonItem()), id(undoBarButtonItem()), id(documentTitleToolbarItem()), id(infoBarButtonItem())});
    }
    void showInspectorFromBarButtonItem(UIBarButtonItem* item) override { inspectorItems.emplace_back(item); }
    bool shouldOpenWelcomeDocumentOnFirstLaunch() override { return opensWelcome; }
    Ref<NSURL> sampleDocumentsDirectoryURL() override { return samplesURL; }

    YJIDocumentClass* documentClass = TestTextDocumentClass::shared();
    Ref<NSURL> samplesURL;
    bool opensWelcome = true;
    std::vector<Ref<UIBarButtonItem>> inspectorItems;
};

namespace vorn_test {

class SingleDocumentFixture : public FrameFixture {
protected:
    SingleDocumentFixture() {
        useInfo(R"(<key>CFBundleDocumentTypes</key><array>
            <dict><key>CFBundleTypeRole</key><string>Editor</string>
              <key>LSItemContentTypes</key><array><string>public.plain-text</string></array></dict>
          </array>)");
        clearDocuments();
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        defaults->removeObjectForKey(YJISampleDocumentsCopiedDefaultKey);
        defaults->removeObjectForKey(YJINextLaunchActionDefaultKey);
        TestTextDocumentClass::shared()->refuseNewContents = false;
        // The test clock reads a minute ahead of today: the file system writes copies at its own
        // now, and a file touched by the test clock afterwards must read newer, as on a device.
        host.clock().set(NSTimeInterval(time(nullptr)) + 60 - NSTimeIntervalSince1970);
        controller = makeController();
    }
    ~SingleDocumentFixture() override {
        tearDownController();
        application->setDelegate(nullptr);
        clearDocuments();
    }

    // The window keeps the screens, and through the picker the store, after the controller that
    // is the store's delegate: they are taken apart first.
    void tearDownController() {
        finishWork();
        // An open document would save into the next test's folder.
        if (controller->document()) {
            bool closed = false;
            controller->closeDocumentWithAnimationType_completionHandler(1, [&](bool) { closed = true; });
            settleUntil([&] { return closed; });
        }
        controller->documentPicker()->setDocumentStore(nullptr);
        window->setRootViewController(nullptr);
        finishWork();
        controller->documentPicker()->setDelegate(nullptr);
        controller = nullptr;
    }

    // A controller set up as an application's interface description would, made the
    // application's delegate.
    Ref<TestSingleDocumentAppController> makeController() {
        auto made = make<TestSingleDocumentAppController>();
        made->samplesURL = samples.url("");
        made->setWindow(window.get());
        made->setMainViewController(make<YJIMainViewController>().get());
        auto picker = make<YJIDocumentPicker>();
        picker->setDelegate(made.get());
        made->setDocumentPicker(picker.get());
        application->setDelegate(made.get());
        return made;
    }

    // Launches and waits until the launch has shown the picker or a document.
    void launch(NSURL* launchURL = nullptr) {
        Ref<NSDictionary> options =
            launchURL ? NSDictionary::dictionaryWithPairs({{UIApplicationLaunchOptionsURLKey, id(launchURL)}}) : nullptr;
        ASSERT_TRUE(controller->application_didFinishLaunchingWithOptions(application.get(), options.get()));
        ASSERT_TRUE(settleUntil([&] { return controller->previewGenerator() != nullptr; }));
        finishWork();
    }

    // A new controller in place of the old one, as in the application's next run.
    void relaunch() {
        tearDownController();
        controller = makeController();
        launch();
    }

    // Runs the clock and the main loop until the condition holds.
    bool settleUntil(const std::function<bool()>& condition) {
        for (int frame = 0; frame < 900 && !condition(); ++frame) {
            host.advance(1.0 / 30);
            spinRunLoopUntil(condition, 0.005);
        }
        return condition();
    }
    // Lets transitions, fades and queued work finish.
    void finishWork() {
        for (int turn = 0; turn < 20; ++turn) {
            host.advance(0.1);
            spinRunLoopUntil([] { return false; }, 0.01);
        }
    }

    static std::filesystem::path documentsFolder() { return TQSDocumentStore::userDocumentsDirectoryURL()->path()->UTF8String(); }
    static std::string documentPath(const std::string& name) { return (documentsFolder() / name).string(); }
    static void clearDocuments() {
        for (const auto& entry : std::filesystem::directory_iterator(documentsFolder()))
            std::filesystem::remove_all(entry.path());
    }
    // The names in the documents folder, sorted; folders end in "/".
    static std::vector<std::string> documentNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(documentsFolder()))
            names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string openDocumentName() {
        YJIDocument* document = controller->document();
        return document ? std::filesystem::path(document->fileURL()->path()->UTF8String()).filename().string() : "";
    }
    UIViewController* shownController() { return controller->mainViewController()->innerViewController(); }
    NSUInteger ignoredInteraction() { return controller->mainViewController()->interactionIgnoreCount(); }
    std::vector<std::string> launchAction() {
        std::vector<std::string> parts;
        if (Ref<NSArray> action = controller->launchAction())
            for (NSObject* part : *action)
                parts.push_back(cast<NSString>(part)->UTF8String());
        return parts;
    }

    TemporaryFolder samples{"single-document-samples"};
    Ref<TestSingleDocumentAppController> controller;
};

}  // namespace vorn_test
