/*
 * Runs the generator on text documents in a temporary folder, with a delegate whose open document
 * the tests set directly. The work is asynchronous, so the tests spin the run loop until the
 * generator is idle or a document has reached the stage they need. Setting holdPreviews on the
 * shared document class stops a hidden document between opening and closing, and running the held
 * block lets it go on. That class and the preview caches outlive a single test, so the fixture
 * resets what it uses of them.
 */
#include "ui-library/iPad/YJIDocumentPreviewGenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/iPad/TestSupport/TextDocument.h"
#include "ui-library/iPad/YJIDocumentPreviewCache.h"

namespace vorn_test {
namespace {

// One pointer, openItem, answers both whether an item is open and whether a document is open at
// all, so the two cannot disagree. Delayed opens are recorded, not carried out, and the null
// preference leaves the choice to the generator.
class GeneratorDelegate : public YJIDocumentPreviewGeneratorDelegate {
public:
    bool previewGenerator_isFileItemCurrentlyOpen(YJIDocumentPreviewGenerator*, TQSDocumentStoreFileItem* item) override {
        return item == openItem;
    }
    bool previewGeneratorHasOpenDocument(YJIDocumentPreviewGenerator*) override { return openItem != nullptr; }
    void previewGenerator_performDelayedOpenOfFileItem(YJIDocumentPreviewGenerator*, TQSDocumentStoreFileItem* item) override {
        delayedOpens.push_back(item);
    }
    TQSDocumentStoreFileItem* previewGenerator_preferredFileItemForNextPreviewUpdate(YJIDocumentPreviewGenerator*,
                                                                                    NSSet*) override {
        return nullptr;
    }
    YJIDocumentClass* previewGenerator_documentClassForFileURL(YJIDocumentPreviewGenerator*, NSURL*) override {
        return TestTextDocumentClass::shared();
    }

    TQSDocumentStoreFileItem* openItem = nullptr;
    std::vector<TQSDocumentStoreFileItem*> delayedOpens;
};

class PreviewGeneratorTest : public FrameFixture {
protected:
    PreviewGeneratorTest() {
        vorn_previews::dropCaches();
        application->finishLaunchingWithOptions(nullptr);
        // The generator starts nothing unless the application is active.
        application->becomeActive();
        generator->setDelegate(&delegate);
        // The list of made documents belongs to a shared object, so entries of an earlier test
        // would spoil the counts and orders compared here.
        TestTextDocumentClass::shared()->made.clear();
    }
    ~PreviewGeneratorTest() override {
        // A rendering under way holds its own reference to the generator and calls the delegate, a
        // member of this fixture, so it has to end before the members go.
        EXPECT_TRUE(spinRunLoopUntil([&] { return !generator->currentPreviewUpdatingFileItem(); }));
        generator = nullptr;
        for (auto& item : items)
            item->_invalidate();
        TestTextDocumentClass::shared()->holdPreviews = false;
    }
    // Writes a real file and dates the item with the present moment. The items vector keeps the
    // reference, which is why the tests can work with plain pointers.
    TQSDocumentStoreFileItem* item(const std::string& name, const std::string& text = "text") {
        std::ofstream(folder.path(name)) << text;
        auto made = make<TQSDocumentStoreFileItem>();
        EXPECT_TRUE(made->initWithDocumentStore_fileURL_date(nullptr, folder.url(name).get(), NSDate::date().get()));
        items.push_back(made);
        return items.back().get();
    }
    static bool hasPreviews(TQSDocumentStoreFileItem* item) {
        return YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(item->fileURL().get(), item->date().get(), true) &&
               YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(item->fileURL().get(), item->date().get(), false);
    }
    // Call this only after an enqueue, since the generator's set is null until its first use. Both
    // conditions are needed: between enqueuing and starting, items wait with no current one.
    bool idle() { return !generator->currentPreviewUpdatingFileItem() && generator->fileItemsNeedingUpdatedPreviews()->count() == 0; }

    TemporaryFolder folder{"generator"};
    std::vector<Ref<TQSDocumentStoreFileItem>> items;
    GeneratorDelegate delegate;
    Ref<YJIDocumentPreviewGenerator> generator = make<YJIDocumentPreviewGenerator>();
};

using PreviewGeneratorWork = PreviewGeneratorTest;

// Items wait while the user has a document open or the application is not active, and are
// rendered one after another once neither holds.
TEST_F(PreviewGeneratorWork, RendersMissingPreviewsWhenNoDocumentIsOpenAndTheApplicationIsActive) {
    TQSDocumentStoreFileItem* open = item("Open.txt");
    TQSDocumentStoreFileItem* first = item("First.txt");
    TQSDocumentStoreFileItem* second = item("Second.txt");
    delegate.openItem = open;
    // Three items go in and two are taken, as the open one is skipped; with a document open,
    // neither of them starts.
    generator->enqueuePreviewUpdateForFileItemsMissingPreviews(NSArray::arrayWithObjects({id(open), id(first), id(second)}).get());
    EXPECT_EQ(generator->fileItemsNeedingUpdatedPreviews()->count(), 2u) << "the open document writes its own";
    EXPECT_EQ(generator->currentPreviewUpdatingFileItem(), nullptr);

    delegate.openItem = nullptr;
    application->resignActive();
    // No document is open any more, but the inactive state alone must still hold the work back.
    generator->documentClosed();
    EXPECT_EQ(generator->currentPreviewUpdatingFileItem(), nullptr);
    application->becomeActive();
    // Activation by itself does not reach the generator in this test, so a second call is what
    // starts the work.
    generator->documentClosed();
    ASSERT_TRUE(spinRunLoopUntil([&] { return idle(); }));
    EXPECT_TRUE(hasPreviews(first));
    EXPECT_TRUE(hasPreviews(second));
    EXPECT_FALSE(hasPreviews(open));
    // One document for each rendered item, since neither has conflict versions.
    EXPECT_EQ(TestTextDocumentClass::shared()->made.size(), 2u);
    // Waited for separately, because a background task ends only after the preview writes, which
    // can be later than the generator becoming idle.
    ASSERT_TRUE(spinRunLoopUntil([&] { return UIApplication_BackgroundTasks::backgroundTaskCount(application.get()) == 0; }));

    // Items with both previews are not taken again.
    generator->enqueuePreviewUpdateForFileItemsMissingPreviews(NSArray::arrayWithObjects({id(first), id(second)}).get());
    // Checked without spinning the run loop: had an item been taken, it would already be in the
    // set.
    EXPECT_TRUE(idle());
}

// A conflicted item renders its conflict versions first and its current version last.
TEST_F(PreviewGeneratorWork, RendersConflictVersionsBeforeTheCurrentOne) {
    TQSDocumentStoreFileItem* conflicted = item("Conflicted.txt");
    std::ofstream(folder.path("other.txt")) << "theirs";
    // The conflict version has its own URL and a date one minute back, so its previews are looked
    // up apart from those of the current version.
    Ref<NSFileVersion> theirs = FileVersionStore::addVersion(conflicted->fileURL().get(), folder.url("other.txt").get(),
                                                             NS("Other Mac"), NSDate::dateWithTimeIntervalSinceNow(-60).get(), true, nullptr);
    ASSERT_NE(theirs, nullptr);
    generator->enqueuePreviewUpdateForFileItemsMissingPreviews(NSArray::arrayWithObjects({id(conflicted)}).get());
    ASSERT_TRUE(spinRunLoopUntil([&] { return idle(); }));
    // Comparing the whole list checks the order and also that each version was made exactly once.
    EXPECT_EQ(TestTextDocumentClass::shared()->made,
              (std::vector<std::string>{theirs->URL()->path()->UTF8String(), folder.path("Conflicted.txt")}));
    EXPECT_TRUE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(theirs->URL(), theirs->modificationDate(), false));
    EXPECT_TRUE(hasPreviews(conflicted));
}

// A document that cannot be made keeps empty previews, so it is not tried again while its date
// stays the same.
TEST_F(PreviewGeneratorWork, ADocumentThatCannotBeMadeKeepsEmptyPreviews) {
    TQSDocumentStoreFileItem* broken = item("Broken.txt");
    TestTextDocumentClass::shared()->refuseToMake = true;
    // The generator reports the failure through NSLog, whose output is read here from standard
    // error.
    testing::internal::CaptureStderr();
    generator->fileItemNeedsPreviewUpdate(broken);
    bool finished = spinRunLoopUntil([&] { return idle(); });
    std::string log = testing::internal::GetCapturedStderr();
    // Reset before the first assertion that can leave the test, or the shared class would go on
    // refusing in later tests.
    TestTextDocumentClass::shared()->refuseToMake = false;
    ASSERT_TRUE(finished);
    EXPECT_NE(log.find("to rebuild its preview"), std::string::npos);
    // True although nothing was rendered, because the empty marker counts as a preview; the type
    // compared below tells the two apart.
    EXPECT_TRUE(hasPreviews(broken));
    EXPECT_EQ(YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(TestTextDocumentClass::shared(), broken->fileURL().get(),
                                                                                   broken->date().get(), true)
                  ->type(),
              YJIDocumentPreviewTypeEmpty);
}

using PreviewGeneratorOpens = PreviewGeneratorTest;

// Opens asked for during rendering wait with interaction ignored; the latest one runs once the
// hidden document has closed, and the ignoring ends exactly then.
TEST_F(PreviewGeneratorOpens, AreHeldBackUntilTheHiddenDocumentHasClosed) {
    TQSDocumentStoreFileItem* rendered = item("Rendered.txt");
    TQSDocumentStoreFileItem* wanted = item("Wanted.txt");
    TQSDocumentStoreFileItem* wantedMore = item("Wanted more.txt");
    // Nothing is being rendered yet, so the open is allowed and nothing is held back.
    EXPECT_TRUE(generator->shouldOpenDocumentWithFileItem(wanted));
    TestTextDocumentClass::shared()->holdPreviews = true;
    generator->fileItemNeedsPreviewUpdate(rendered);
    // From here the hidden document is open and waits in its preview writing, which keeps the
    // current item set.
    ASSERT_TRUE(spinRunLoopUntil([&] { return !TestTextDocumentClass::shared()->heldPreviews.empty(); }));
    EXPECT_FALSE(generator->shouldOpenDocumentWithFileItem(wanted));
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    // The second request replaces the first, and the earlier wanted item is forgotten.
    EXPECT_FALSE(generator->shouldOpenDocumentWithFileItem(wantedMore));
    EXPECT_EQ(generator->fileItemToOpenAfterCurrentPreviewUpdateFinishes(), wantedMore);

    // The blocks are moved out before one is run, so running it does not touch the list it came
    // from. The clear gives the moved-from vector a known state.
    auto release = std::move(TestTextDocumentClass::shared()->heldPreviews);
    TestTextDocumentClass::shared()->heldPreviews.clear();
    release.front()();
    ASSERT_TRUE(spinRunLoopUntil([&] { return !delegate.delayedOpens.empty(); }));
    // A single entry shows that the replaced request was not carried out as well.
    EXPECT_EQ(delegate.delayedOpens, std::vector<TQSDocumentStoreFileItem*>{wantedMore});
    // The generator ends the ignoring just before it calls the delegate, so it is over once the
    // open has been recorded.
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    EXPECT_TRUE(hasPreviews(rendered));
}

// An open held back and then withdrawn (replaced by none) does not leave interaction blocked.
TEST_F(PreviewGeneratorOpens, AWithdrawnOpenEndsTheIgnoring) {
    TQSDocumentStoreFileItem* rendered = item("Rendered.txt");
    TQSDocumentStoreFileItem* wanted = item("Wanted.txt");
    TestTextDocumentClass::shared()->holdPreviews = true;
    generator->fileItemNeedsPreviewUpdate(rendered);
    ASSERT_TRUE(spinRunLoopUntil([&] { return !TestTextDocumentClass::shared()->heldPreviews.empty(); }));
    EXPECT_FALSE(generator->shouldOpenDocumentWithFileItem(wanted));
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    // Still false, as the rendering goes on, but the null item clears the held-back open and with
    // it the ignoring.
    EXPECT_FALSE(generator->shouldOpenDocumentWithFileItem(nullptr));
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    auto release = std::move(TestTextDocumentClass::shared()->heldPreviews);
    TestTextDocumentClass::shared()->heldPreviews.clear();
    release.front()();
    ASSERT_TRUE(spinRunLoopUntil([&] { return idle(); }));
    // With nothing held, the end of the rendering leads to no delayed open.
    EXPECT_TRUE(delegate.delayedOpens.empty());
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
}

// A writer that comes while a hidden document has the file open waits until it has closed:
// the file then holds the writer's whole content.
TEST_F(PreviewGeneratorOpens, AWriterWaitsForTheHiddenDocumentToClose) {
    TQSDocumentStoreFileItem* rendered = item("Rendered.txt", "before");
    TestTextDocumentClass::shared()->holdPreviews = true;
    generator->fileItemNeedsPreviewUpdate(rendered);
    ASSERT_TRUE(spinRunLoopUntil([&] { return !TestTextDocumentClass::shared()->heldPreviews.empty(); }));
    std::atomic<bool> written{false};
    Ref<NSURL> url = rendered->fileURL();
    // The coordinated write blocks its thread until access is granted, while the main thread has
    // to keep its run loop going for the document to close; hence a thread of its own.
    std::thread writer([&] {
        make<NSFileCoordinator>(nullptr)->coordinateWritingItemAtURL_options_error_byAccessor(url.get(), 0, nullptr, [&](NSURL* target) {
            std::ofstream(target->path()->UTF8String()) << "after";
            written = true;
        });
    });
    // Not while the document is open.
    spinRunLoopUntil([&] { return written.load(); }, 0.3);
    // Kept for later instead of asserted here, because leaving the test with the thread unjoined
    // would terminate the program.
    bool heldBack = !written.load();
    auto release = std::move(TestTextDocumentClass::shared()->heldPreviews);
    TestTextDocumentClass::shared()->heldPreviews.clear();
    release.front()();
    bool wroteAfterClose = spinRunLoopUntil([&] { return written.load(); });
    // Joined before the file is read, so the accessor has returned and its stream is closed.
    writer.join();
    EXPECT_TRUE(heldBack);
    EXPECT_TRUE(wroteAfterClose);
    std::ifstream in(folder.path("Rendered.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Equality over the whole content shows that nothing of the longer "before" is left behind and
    // that the hidden document did not write over it.
    EXPECT_EQ(text, "after");
}

}  // namespace
}  // namespace vorn_test
