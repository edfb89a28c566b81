// The conflict screen over a store of text documents whose versions folder holds conflict
// versions: rows chosen by taps through the headless host, the Keep button's title, keeping
// through the store, the file watched while the screen shows, the rows' look and pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionTableViewCell.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionViewController.h"
#include "ui-toolkit/Drawing/HVGeometry.h"
#include "ui-toolkit/Views/YJITableViewCellBackgroundColor.h"

namespace vorn_test {
namespace {

using Trace = std::vector<std::string>;
using document_store_test::fileContents;
using document_store_test::writeFile;

// The prompt stays null until a test sets it, which has to happen before the screen is presented.
// Calls pile up over all the screens of one test, so a test that shows several either clears them
// or compares the whole run.
class RecordingConflictDelegate : public YJIDocumentConflictResolutionViewControllerDelegate {
public:
    Ref<NSString> conflictResolutionPromptForFileItem(TQSDocumentStoreFileItem*) override { return prompt; }
    void conflictResolutionCancelled(YJIDocumentConflictResolutionViewController*) override { calls.push_back("cancelled"); }
    void conflictResolutionFinished(YJIDocumentConflictResolutionViewController*) override { calls.push_back("finished"); }
    Ref<NSString> prompt;
    Trace calls;
};

// The %g format keeps six significant digits, so frames that differ only by rounding noise give
// the same text, and a mismatch prints readably, as in "0,0 540x88".
std::string rectText(CGRect r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// Noon of one day, so that dates read the same in every time zone near UTC.
Ref<NSDate> noonOfDay(int day) { return NSDate::dateWithTimeIntervalSinceReferenceDate(8101 * 86400.0 + 43200 + day * 86400.0); }

class ConflictScreenTest : public PickerFixture {
public:
    using PickerFixture::documents;
    // The time is set after the write, because writing stamps the file with the present. Day 0
    // gives the current version a known date, and the tests date their conflict versions from day
    // 1 on.
    ConflictScreenTest() {
        writeFile(plan, "mine");
        document_store_test::setModificationTime(plan, time_t(noonOfDay(0)->timeIntervalSince1970()));
    }
    // A test that stops at a failed assertion can leave the screen up, so the modal is dismissed
    // before the reference is dropped. The delegate, the store and the folders are still alive
    // while this body runs, so late calls from the dismissal or from settling the store reach live
    // objects.
    ~ConflictScreenTest() override {
        if (screen && screen->isViewLoaded() && screen->presentingViewController())
            controller->mainViewController->dismissModalViewControllerAnimated(false);
        screen = nullptr;
        if (store)
            document_store_test::settle(store.get());
    }

    Ref<NSURL> urlOf(const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()); }
    // A conflict version saved elsewhere with the bytes given.
    Ref<NSFileVersion> addConflict(const std::string& bytes, NSString* computer, int day) {
        // The counter runs on through the whole test, also over the cases of a loop, so each
        // version gets a source file of its own: v1, v2 and so on.
        const std::string source = theirs.path("v" + std::to_string(++conflicts));
        writeFile(source, bytes);
        Ref<NSFileVersion> version =
            FileVersionStore::addVersion(urlOf(plan).get(), urlOf(source).get(), computer, noonOfDay(day).get(), true, nullptr);
        EXPECT_TRUE(version);
        return version;
    }
    // Makes the store on first use and keeps it for later calls, settling it each time before the
    // item is looked up. Null comes back in two cases: the store has no item for the file, which
    // also fails the expectation, or the initializer itself declines because there is no conflict
    // to show.
    Ref<YJIDocumentConflictResolutionViewController> makeScreen() {
        if (!store)
            store = makeStore();
        document_store_test::settle(store.get());
        TQSDocumentStoreFileItem* item = document_store_test::itemAt(store.get(), plan);
        EXPECT_TRUE(item) << "the store knows " << plan;
        return item ? YJIDocumentConflictResolutionViewController::initWithDocumentStore_fileItem_delegate(store.get(), item,
                                                                                                           &delegate)
                    : nullptr;
    }
    // ASSERT_TRUE works only in a function returning void, and on failure it leaves this helper,
    // not the test that called it. Presenting is not animated, and the half second lets the host
    // bring the rows up before a test taps them.
    void presentScreen() {
        screen = makeScreen();
        ASSERT_TRUE(screen);
        controller->mainViewController->presentModalViewController_animated(screen.get(), false);
        host.advance(0.5);
    }
    // The row's rectangle is converted to window coordinates, which is what a null view means,
    // since the host's touch script knows nothing of the table. With rows 88 high the touch lands
    // 44 below the row's top. The pauses let the press and its release be handled as separate
    // steps.
    void tapRow(NSInteger row) {
        UITableView* table = screen->tableView();
        const CGRect rect =
            table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(row, 0).get()), nullptr);
        const std::string at = std::to_string(CGRectGetMidX(rect)) + " " + std::to_string(CGRectGetMidY(rect));
        run("touch 1 began " + at + "\nadvance 0.05\ntouch 1 ended " + at + "\nadvance 0.1");
    }
    // Finds the button by its place as the toolbar's last item, so an item put after it would
    // mislead the tests that use this.
    UIBarButtonItem* keepItem() { return cast<UIBarButtonItem>(screen->toolbar()->items()->lastObject()); }
    // Looks for this very screen by identity; another presenter of the same file does not count.
    bool presentsFile() {
        for (NSFilePresenter* presenter : NSFileCoordinator::filePresenters())
            if (presenter == static_cast<NSFilePresenter*>(screen.get()))
                return true;
        return false;
    }
    // Asks for the versions by the file's original URL, apart from the screen's own list, so it
    // shows what keeping did to the versions themselves.
    size_t unresolved() { return NSFileVersion::unresolvedConflictVersionsOfItemAtURL(urlOf(plan).get())->count(); }

    std::string plan = documents.path("Plan.txt");
    // Sources of conflict versions lie outside the documents folder, so that they do not turn up
    // there as documents of their own.
    TemporaryFolder theirs{"conflict-theirs"};
    int conflicts = 0;
    Ref<TQSDocumentStore> store;
    RecordingConflictDelegate delegate;
    // Declared after the store and the delegate, which it was given as plain pointers, so that it
    // goes before them when the members are destroyed.
    Ref<YJIDocumentConflictResolutionViewController> screen;
};

TEST_F(ConflictScreenTest, AFileWithFewerThanTwoVersionsGetsNoScreenAndEachVersionGetsARow) {
    // With only the current version the initializer gives null. This call also creates the store,
    // so the screen presented below has to pick up versions added after the store was made.
    EXPECT_FALSE(makeScreen()) << "no conflict";
    addConflict("theirs", NS("Studio Desktop"), 1);
    addConflict("others", NS("Travel Laptop"), 2);
    delegate.prompt = NS("Pick what stays.");
    presentScreen();
    EXPECT_EQ(screen->modalPresentationStyle(), UIModalPresentationFormSheet);
    EXPECT_EQ(std::string(screen->instructionsTextLabel()->text()->UTF8String()), "Pick what stays.");
    UITableView* table = screen->tableView();
    EXPECT_EQ(table->rowHeight(), 88);
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    Trace rows;
    for (NSInteger row = 0; row < 3; ++row) {
        auto* cell = cast<YJIDocumentConflictResolutionTableViewCell>(
            table->cellForRowAtIndexPath(indexPathForRow_inSection(row, 0).get()));
        ASSERT_TRUE(cell);
        rows.push_back(std::string(cell->hostNameLabel()->text()->UTF8String()) + " | " +
                       cell->modificationDateLabel()->text()->UTF8String());
    }
    // The current version's row names the machine the test runs on, so the expected text is asked
    // for and not written out. Dates likewise go through the store item's own formatter, which
    // keeps the comparison free of locale.
    const std::string here = FileVersionStore::localComputerName()->UTF8String();
    auto dated = [](int day) { return std::string(TQSDocumentStoreFileItem::displayStringForDate(noonOfDay(day).get())->UTF8String()); };
    EXPECT_EQ(rows, (Trace{"Modified on " + here + " | " + dated(0), "Modified on Studio Desktop | " + dated(1),
                           "Modified on Travel Laptop | " + dated(2)}));
}

// A file with n conflict versions has n + 1 rows, the current version being row 0. Two chosen of
// two read "Keep Both", two of three "Keep 2" and three of three "Keep All". Taps 0, 1, 1 leave
// only row 0 chosen, which gives plain "Keep", and with nothing chosen the same title stands on a
// disabled button.
TEST_F(ConflictScreenTest, TheKeepButtonIsTitledByHowManyOfTheVersionsAreChosen) {
    struct Case {
        int conflicts;
        std::vector<NSInteger> taps;
        const char* title;
        bool enabled;
    };
    const Case cases[] = {
        {1, {}, "Keep", false},          {1, {1}, "Keep", true},         {1, {0, 1}, "Keep Both", true},
        {2, {0, 2}, "Keep 2", true},     {2, {2, 0, 1}, "Keep All", true},
        // A second tap lets a row go again.
        {2, {0, 1, 1}, "Keep", true},    {2, {1, 1}, "Keep", false},
    };
    for (const Case& c : cases) {
        // The cases share one file and one store, so versions left by the case before would add
        // rows. Removing the whole versions folder starts each case from the current version
        // alone.
        std::filesystem::remove_all(FileVersionStore::folderOfItem(urlOf(plan).get()));
        for (int index = 0; index < c.conflicts; ++index)
            addConflict("v" + std::to_string(index), NS("Studio Desktop"), index + 1);
        presentScreen();
        for (NSInteger row : c.taps)
            tapRow(row);
        EXPECT_EQ(std::string(keepItem()->title()->UTF8String()), c.title) << c.conflicts << " conflicts, " << c.taps.size() << " taps";
        EXPECT_EQ(keepItem()->isEnabled(), c.enabled) << c.title;
        EXPECT_EQ(keepItem()->style(), UIBarButtonItemStyleDone);
        // The recording delegate only notes the cancellation and does not take the screen down, so
        // the test dismisses it itself before the next case presents another.
        screen->cancel_(nullptr);
        controller->mainViewController->dismissModalViewControllerAnimated(false);
        screen = nullptr;
    }
    // One cancellation per case, seven in all. The parentheses matter: they choose the vector
    // constructor that repeats a value.
    EXPECT_EQ(delegate.calls, Trace(std::size(cases), "cancelled"));
}

TEST_F(ConflictScreenTest, KeepingHandsTheChosenVersionsToTheStoreInRowOrder) {
    addConflict("theirs", NS("Studio Desktop"), 1);
    addConflict("others", NS("Travel Laptop"), 2);
    presentScreen();
    // Tapped in the order 2, 0 to show that the order of taps does not count: row 0 still keeps
    // the file's place, and row 2 becomes the copy.
    tapRow(2);
    tapRow(0);
    // Sent by selector with the button as sender, as a tap on it would do. The next check runs
    // before the run loop turns, so the screen must have stopped presenting the file by the time
    // this call returns.
    sendMessage<void>(screen.get(), "keep:", keepItem());
    EXPECT_FALSE(presentsFile()) << "the screen lets the file go before the store changes it";
    ASSERT_TRUE(spinRunLoopUntil([&] { return !delegate.calls.empty(); }));
    EXPECT_EQ(delegate.calls, Trace{"finished"});
    // Any hold on touches during the keeping has to be released by the time the delegate hears
    // that it finished; otherwise the whole application would stay deaf.
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    // The first chosen row stays at the file's place, the next comes beside it.
    EXPECT_EQ(fileContents(plan), "mine");
    EXPECT_EQ(fileContents(documents.path("Plan 2.txt")), "others");
    // Row 1 was not chosen, so its bytes "theirs" must not appear as a further file. It still
    // counts as resolved, which is why no unresolved version is left below.
    EXPECT_FALSE(std::filesystem::exists(documents.path("Plan 3.txt")));
    EXPECT_EQ(unresolved(), 0u);
    EXPECT_EQ(takeAlerts(), Trace{});
}

TEST_F(ConflictScreenTest, TheScreenFollowsItsFileWhileItShows) {
    struct Case {
        const char* name;
        std::function<void(ConflictScreenTest&)> event;
        Trace calls;
        NSUInteger rows;
        const char* fileName;
    };
    auto coordinatedMove = [](ConflictScreenTest& test) {
        Ref<NSURL> from = test.urlOf(test.plan), to = test.urlOf(test.documents.path("Moved.txt"));
        auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
        // The coordinator is made with no presenter, so the screen is notified like any stranger
        // to the write. Renaming alone would not tell it where the file went; reporting the move
        // to the coordinator does. The accessor runs inside this call, so capturing the locals by
        // reference is sound.
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(
            from.get(), NSFileCoordinatorWritingForMoving, nullptr, [&](NSURL* url) {
                std::filesystem::rename(url->path()->UTF8String(), to->path()->UTF8String());
                coordinator->itemAtURL_didMoveToURL(url, to.get());
            });
    };
    // The screen answers a deletion on the main queue: the deleter waits on a thread of its own.
    auto coordinatedDelete = [](ConflictScreenTest& test) {
        // Written on the deleter's thread and read only after the join, so a plain bool is enough.
        bool deleted = false;
        std::thread deleter([&] {
            auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
            coordinator->coordinateWritingItemAtURL_options_error_byAccessor(
                test.urlOf(test.plan).get(), NSFileCoordinatorWritingForDeleting, nullptr,
                [&](NSURL* url) { std::filesystem::remove(url->path()->UTF8String()); });
            deleted = true;
        });
        // Joining first would deadlock: the deleter waits for the screen's answer, and the answer
        // needs the main queue, which runs only while this loop spins.
        EXPECT_TRUE(spinRunLoopUntil([&] { return !test.delegate.calls.empty(); }));
        deleter.join();
        EXPECT_TRUE(deleted);
    };
    // Each case starts with two versions. Resolving the one conflict leaves a single version, so
    // the screen cancels itself; a version gained makes three rows; a move changes only the file
    // name; a deletion cancels the screen while its two rows stay.
    const Case cases[] = {
        {"resolved elsewhere",
         [](ConflictScreenTest& test) {
             cast<NSFileVersion>(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(test.urlOf(test.plan).get())->objectAtIndex(0))
                 ->setResolved(true);
         },
         {"cancelled"}, 1, "Plan.txt"},
        {"gained a version", [](ConflictScreenTest& test) { test.addConflict("late", NS("Kitchen Tablet"), 3); }, {}, 3, "Plan.txt"},
        {"moved", coordinatedMove, {}, 2, "Moved.txt"},
        {"deleted", coordinatedDelete, {"cancelled"}, 2, "Plan.txt"},
    };
    for (const Case& c : cases) {
        // The moved case leaves a file, and may leave versions, under the new name, so both names
        // are cleared. The plan is then written afresh, as a move or a deletion has taken it away.
        std::filesystem::remove_all(FileVersionStore::folderOfItem(urlOf(plan).get()));
        std::filesystem::remove_all(FileVersionStore::folderOfItem(urlOf(documents.path("Moved.txt")).get()));
        std::filesystem::remove(documents.path("Moved.txt"));
        writeFile(plan, "mine");
        addConflict("theirs", NS("Studio Desktop"), 1);
        delegate.calls.clear();
        presentScreen();
        c.event(*this);
        // A move changes neither the calls nor the count of versions, so that case runs to the
        // limit of 2. The result is left unchecked for that reason, and the expectations below
        // decide.
        spinRunLoopUntil([&] { return !delegate.calls.empty() || screen->fileVersions()->count() != 2; }, 2);
        host.advance(0.1);
        EXPECT_EQ(delegate.calls, c.calls) << c.name;
        EXPECT_EQ(screen->fileVersions()->count(), c.rows) << c.name;
        EXPECT_EQ(std::filesystem::path(screen->fileURL()->path()->UTF8String()).filename(), c.fileName) << c.name;
        EXPECT_EQ(NSUInteger(screen->tableView()->numberOfRowsInSection(0)), c.rows) << c.name;
        // Cancelling because the conflict was resolved ends the presenting. After a deletion the
        // screen is expected to be still registered at this point, though it has cancelled too.
        EXPECT_EQ(presentsFile(), c.calls.empty() || std::string(c.name) == "deleted") << c.name;
        // A screen that has cancelled itself is not cancelled again. The call made here comes
        // after the comparison and is cleared at the start of the next case.
        if (c.calls.empty())
            screen->cancel_(nullptr);
        controller->mainViewController->dismissModalViewControllerAnimated(false);
        screen = nullptr;
    }
}

TEST_F(ConflictScreenTest, RowsLayOutTheirDotPreviewAndLabelsAndTintBySelection) {
    Ref<YJIDocumentConflictResolutionTableViewCell> cell =
        make<YJIDocumentConflictResolutionTableViewCell>(UITableViewCellStyleDefault, NS("conflict"));
    cell->setFrame(CGRectMake(0, 0, 540, 88));
    Ref<YJIDocumentPreview> preview = make<YJIDocumentPreview>(urlOf(plan).get(), noonOfDay(0).get(),
                                                               TestTextDocumentClass::picture(false, "ab").get(), false,
                                                               YJIDocumentPreviewTypeRegular);
    cell->setPreview(preview.get());
    addConflict("theirs", NS("Studio Desktop"), 1);
    cell->setFileVersion(cast<NSFileVersion>(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(urlOf(plan).get())->lastObject()));
    struct Case {
        bool landscape;
        bool selected;
        bool highlighted;
        YJIHSBAColor colour;
    };
    // One cell goes through all three states in turn, so each state must also undo the one before.
    // The last is both selected and highlighted, and the highlight's deeper saturation, 0.18
    // against 0.12, has to win.
    for (const Case& c : {Case{false, false, false, {0, 0, 1, 1}}, Case{true, true, false, {0.6, 0.12, 1, 1}},
                          Case{false, true, true, {0.6, 0.18, 1, 1}}}) {
        cell->setLandscape(c.landscape);
        cell->setSelected(c.selected);
        cell->setHighlighted(c.highlighted);
        cell->layoutIfNeeded();
        const CGSize dot = cell->selectionImageView()->image()->size();
        // The dot is centred on x = 35 and sits 2 above the row's middle, on whole points. An
        // image of 29 by 29 would land at floor(20.5) = 20 and floor(29.5) - 2 = 27.
        EXPECT_EQ(rectText(cell->selectionImageView()->frame()),
                  rectText(CGRectMake(std::floor(35 - dot.width / 2), std::floor((88 - dot.height) / 2) - 2, dot.width, dot.height)));
        // The preview gets the space between the dot's right edge and the labels at 159. The inset
        // of 7 leaves it 88 - 14 = 74 of height, and the landscape inset of 16 leaves 56.
        const CGFloat inset = c.landscape ? 16 : 7;
        const CGRect area = CGRectMake(CGRectGetMaxX(cell->selectionImageView()->frame()), inset,
                                       159 - CGRectGetMaxX(cell->selectionImageView()->frame()), 88 - 2 * inset);
        EXPECT_EQ(rectText(cell->previewImageView()->frame()), rectText(HVFitSizeInRect(area, preview->size()))) << c.landscape;
        EXPECT_EQ(cell->hostNameLabel()->frame().origin.x, 159);
        EXPECT_EQ(CGRectGetMaxY(cell->hostNameLabel()->frame()), cell->modificationDateLabel()->frame().origin.y);
        Ref<UIColor> expected =
            UIColor::colorWithHue_saturation_brightness_alpha(c.colour.hue, c.colour.saturation, c.colour.brightness, 1);
        // The cell may hold another colour object than the one made here, so descriptions are
        // compared. The label's background must follow the cell's, or it would stand out as a box
        // of another tint.
        EXPECT_EQ(std::string(cell->backgroundColor()->description()->UTF8String()), expected->description()->UTF8String());
        EXPECT_EQ(std::string(cell->hostNameLabel()->backgroundColor()->description()->UTF8String()),
                     expected->description()->UTF8String());
        EXPECT_EQ(cell->previewImageView()->layer()->shadowRadius(), 3);
    }
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
}

TEST_F(ConflictScreenTest, RotatingLaysTheRowsOutAgainButKeepsTheirPreviews) {
    addConflict("theirs", NS("Studio Desktop"), 1);
    presentScreen();
    auto* cell = cast<YJIDocumentConflictResolutionTableViewCell>(
        screen->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(1, 0).get()));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->landscape());
    // Holding a reference keeps the preview alive, so the identity check below cannot be fooled by
    // a new preview made at the same address.
    Ref<YJIDocumentPreview> preview = cell->preview();
    // The callback after a rotation is given the old orientation, so the new one must already be
    // set on the screen when it runs.
    screen->setInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    screen->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
    EXPECT_TRUE(cell->landscape());
    EXPECT_EQ(cell->preview(), preview.get());
    EXPECT_FALSE(preview->isLandscape());
}

// The screen with three versions, the second chosen, at the screen's scale 1 and 2.
class ConflictScreenGolden : public ConflictScreenTest, public testing::WithParamInterface<int> {
protected:
    // As a member it takes effect before the test body runs, so the store, the previews and the
    // screen made there all see this scale.
    ScopedDeviceScale scale{CGFloat(GetParam())};
};

TEST_P(ConflictScreenGolden, ThreeVersionsOneChosen) {
    addConflict("theirs", NS("Studio Desktop"), 1);
    // One byte longer than the "others" used elsewhere: previews are shaded by text length, and 4,
    // 6 and 7 bytes give the three rows different shades.
    addConflict("others!", NS("Travel Laptop"), 2);
    store = makeStore();
    // Solid previews of each version, shaded by its length.
    Ref<NSArray> conflicts = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(urlOf(plan).get());
    // Images are filed under each version's URL and date, for portrait only, and before the screen
    // is presented, so that its rows can find them ready. Pairing by index relies on the conflicts
    // being listed in the order they were added.
    YJIDocumentPreview::cachePreviewImages([&](const YJIDocumentPreview::CacheImage& cacheImage) {
        Ref<NSFileVersion> current = NSFileVersion::currentVersionOfItemAtURL(urlOf(plan).get());
        std::vector<std::pair<Ref<NSFileVersion>, std::string>> shown{{current, "mine"}};
        for (NSUInteger index = 0; index < conflicts->count(); ++index)
            shown.push_back({cast<NSFileVersion>(conflicts->objectAtIndex(index)), index ? "others!" : "theirs"});
        for (const auto& [version, text] : shown)
            cacheImage(TestTextDocumentClass::picture(false, text).get(),
                       YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(version->URL(), version->modificationDate(), false)
                           .get());
    });
    presentScreen();
    tapRow(1);
    // The current version bears this machine's name, which differs from machine to machine.
    auto* current = cast<YJIDocumentConflictResolutionTableViewCell>(
        screen->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0).get()));
    ASSERT_TRUE(current);
    current->hostNameLabel()->setText(NS("Modified on This Tablet"));
    host.advance(0.5);
    UIView* view = screen->view();
    // The context is opaque and measured in points, so the picture has the view's size times the
    // scale in pixels. The image has to be taken before the context ends, and the reference to it
    // outlives the temporary that wraps it.
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, true, GetParam());
    view->layer()->renderInContext(UIGraphicsGetCurrentContext());
    Ref<CGImage> picture = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
    UIGraphicsEndImageContext();
    const std::string name = GetParam() == 1 ? "conflict-screen" : "conflict-screen@2x";
    TemporaryFolder folder("conflict-screen-golden");
    vorn_host::GoldenResult result = vorn_host::compareWithGolden(
        picture.get(), VORNIX_SOURCE_DIR "/ui-library/goldens/" + name + ".png", folder.path(name + "-diff.png"));
    EXPECT_TRUE(result.matches) << name << ": " << result.message;
    screen->cancel_(nullptr);
}

// Each scale runs as a test of its own and is compared with its own picture.
INSTANTIATE_TEST_SUITE_P(Scales, ConflictScreenGolden, testing::Values(1, 2));

}  // namespace
}  // namespace vorn_test
