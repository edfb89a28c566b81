/*
 * Checks the document and group tiles against items whose state the tests set by hand. The fixture
 * puts a document tile into a window, because previews load only there. The tests then change the
 * item, either through its setters, which the tile observes, or directly before the tile is bound
 * to it, and read the result from the tile's preview view, label and spoken text. Notification
 * counts show that previews are announced once per batch.
 */
#include "ui-library/iPad/YJIDocumentPickerItemView.h"

#include <gtest/gtest.h>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIColor.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"
#include "ui-library/iPad/YJIDocumentPickerFileItemView.h"
#include "ui-library/iPad/YJIDocumentPickerGroupItemView.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

// The test classes need runtime definitions like the views do, and their methods are bound to
// selector names at load time so that they can be called by selector.
VORN_DEFINE_CLASS(TestPickerAppController, TestDocumentAppController)
VORN_DEFINE_CLASS(TestPickerDelegate, NSObject)
VORN_DEFINE_CLASS(TestTransferFileItem, TQSDocumentStoreFileItem)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool testPickerAnswersRegistered =
    registerMethod<&TestPickerAppController::documentClassForURL>(TestPickerAppController::classObject(),
                                                                  "documentClassForURL:") &&
    registerMethod<&TestPickerAppController::makeNewDocument>(TestPickerAppController::classObject(), "makeNewDocument:") &&
    registerMethod<&TestPickerDelegate::openTappedFileItem>(TestPickerDelegate::classObject(),
                                                            "documentPicker:openTappedFileItem:") &&
    registerMethod<&TestPickerDelegate::availableExportTypes>(
        TestPickerDelegate::classObject(), "documentPicker:availableExportTypesForFileItem:withSyncType:exportOptionsType:");
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

class PickerTileTest : public PickerFixture {
protected:
    PickerTileTest() {
        // The frame leaves room for both label and preview, so layout does not depend on the zero
        // rectangle the tile is made with.
        tile->setFrame(CGRectMake(0, 0, 214, 266));
        window->addSubview(tile.get());
    }
    // Takes the tile's observers off its item before the members are destroyed.
    ~PickerTileTest() override { tile->setItem(nullptr); }

    Ref<TestTransferFileItem> itemNamed(const std::string& name, NSDate* date) {
        return transferItemFor(documents.url(name + ".txt").get(), date);
    }
    // A preview of the document's URL as a tile would hold it.
    static Ref<YJIDocumentPreview> previewOf(TQSDocumentStoreFileItem* item, NSDate* date) {
        // It carries no image: the fit check compares the URL and the date, which are taken from
        // the arguments.
        return make<YJIDocumentPreview>(item->fileURL().get(), date, nullptr, false, YJIDocumentPreviewTypePlaceholder);
    }

    Ref<YJIDocumentPickerFileItemView> tile = make<YJIDocumentPickerFileItemView>(CGRectZero);
    Ref<NSDate> older = NSDate::dateWithTimeIntervalSinceReferenceDate(1000);
    Ref<NSDate> newer = NSDate::dateWithTimeIntervalSinceReferenceDate(2000);
};

TEST_F(PickerTileTest, StatusBadgeProgressAndSpokenStatusFollowTheItem) {
    using State = TestTransferFileItem::State;
    // A case names just the fields that differ from the default state. The download cases at 0, 50
    // and 100 probe both ends of the range in which the bar shows.
    const struct {
        const char* name;
        State state;
        const char* badge;
        bool showsProgress;
        float progress;
        const char* spoken;
    } cases[] = {
        {"local", {}, nullptr, false, 0, nullptr},
        {"conflict wins over not downloaded", {.conflicts = true, .downloaded = false}, "YJIDocumentStatusConflictingVersions.png",
         false, 0, "In conflict"},
        {"not downloaded", {.downloaded = false}, "YJIDocumentStatusNotDownloaded.png", false, 0, "Not downloaded"},
        {"not uploaded", {.uploaded = false}, "YJIDocumentStatusNotUploaded.png", false, 0, "Not uploaded"},
        {"download at 0", {.downloaded = false, .downloading = true, .percentDownloaded = 0},
         "YJIDocumentStatusNotDownloaded.png", false, 0, "Not downloaded"},
        {"download at 50", {.downloaded = false, .downloading = true, .percentDownloaded = 50},
         "YJIDocumentStatusNotDownloaded.png", true, 0.5f, "Not downloaded"},
        {"download at 100", {.downloading = true, .percentDownloaded = 100}, nullptr, false, 1, nullptr},
        {"upload at 25", {.uploaded = false, .uploading = true, .percentUploaded = 25}, "YJIDocumentStatusNotUploaded.png",
         true, 0.25f, "Not uploaded"},
    };
    Ref<TestTransferFileItem> item = itemNamed("Plan", newer.get());
    tile->setItem(item.get());
    for (const auto& c : cases) {
        // One key path serves all cases, since the tile rereads the whole status on a change of
        // any transfer property.
        item->setState(c.state, NS("isDownloading"));
        YJIDocumentPreviewView* preview = tile->previewView();
        Ref<UIImage> badge = c.badge ? UIImage::imageNamed(NSString::stringWithUTF8String(c.badge)) : nullptr;
        // This compares pointers, so it relies on imageNamed giving the same object for the same
        // name.
        EXPECT_EQ(preview->statusImage(), badge.get()) << c.name;
        EXPECT_EQ(preview->showsProgress(), c.showsProgress) << c.name;
        // A hidden bar's value is not checked; at 100 the tile still sets it to 1.
        if (c.showsProgress)
            EXPECT_FLOAT_EQ(preview->progress(), c.progress) << c.name;
        EXPECT_EQ(preview->downloading(), c.state.downloading) << c.name;
        std::string spoken = tile->accessibilityLabel()->UTF8String();
        std::string date = TQSDocumentStoreItem::displayStringForDate(newer.get())->UTF8String();
        // For the conflict case this gives "Plan. In conflict." followed by the date and a full
        // stop; without a status the middle sentence is left out.
        std::string expected = "Plan." + (c.spoken ? std::string(" ") + c.spoken + "." : "") + " " + date + ".";
        EXPECT_EQ(spoken, expected) << c.name;
    }
}

TEST_F(PickerTileTest, CloudBadgeAndSpokenNoticeOnlyWithCloudDocumentsOn) {
    Ref<TestTransferFileItem> item = itemNamed("Plan", newer.get());
    tile->setItem(item.get());
    // Cloud documents are off in a new tile, so the item's place outside the cloud goes
    // unmentioned at first.
    EXPECT_EQ(tile->nameAndDateView()->nameBadgeImage(), nullptr);
    EXPECT_EQ(std::string(tile->accessibilityLabel()->UTF8String()).find("iCloud"), std::string::npos);

    tile->setUbiquityEnabled(true);
    Ref<UIImage> badge = UIImage::imageNamed(NS("YJINotInCloud.png"));
    EXPECT_EQ(tile->nameAndDateView()->nameBadgeImage(), badge.get());
    EXPECT_NE(std::string(tile->accessibilityLabel()->UTF8String()).find(" Not in iCloud."), std::string::npos);
}

TEST_F(PickerTileTest, KeepsOnlyPreviewsThatStillFitTheDocument) {
    Ref<TestTransferFileItem> item = itemNamed("Plan", newer.get());
    // The old preview is dated 1000 and the document 2000. It survives the first case because
    // dates are ignored until the document is downloaded, and fails the second because it is
    // older. The third repeats the first case's state, so the replacement there can come only from
    // previewsUpdated.
    const struct {
        const char* name;
        bool downloaded;
        bool updated;
        bool keepsOldPreview;
    } cases[] = {
        {"not downloaded: any preview of its URL", false, false, true},
        {"downloaded: an older preview is replaced", true, false, false},
        {"rewritten previews are replaced even when they fit", false, true, false},
    };
    for (const auto& c : cases) {
        // Setting the same item again would return early. Unbinding it also allows the state to be
        // changed directly while the tile is not observing.
        tile->setItem(nullptr);
        item->state.downloaded = c.downloaded;
        tile->setItem(item.get());
        // Binding the item in a window has already loaded a preview; it must go, or it would be
        // the fitting one instead of the old preview added next.
        tile->discardCurrentPreviews();
        Ref<YJIDocumentPreview> old = previewOf(item.get(), older.get());
        tile->previewView()->addPreview(old.get());
        if (c.updated)
            tile->previewsUpdated();
        else
            tile->loadPreviews();
        EXPECT_EQ(tile->currentPreview() == old.get(), c.keepsOldPreview) << c.name;
        ASSERT_NE(tile->currentPreview(), nullptr) << c.name;
    }
}

TEST_F(PickerTileTest, LoadsPreviewsOnceTheItemIsReadyAndAnnouncesThem) {
    Ref<TestTransferFileItem> item = itemNamed("Plan", newer.get());
    item->state.ready = false;
    int announced = 0;
    // Filtering by the tile as object keeps the posts of other tiles out of the count.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        tile.get(), [&](NSNotification*) { ++announced; }, YJIDocumentPickerItemViewPreviewsDidLoadNotification, tile.get());

    tile->setItem(item.get());
    EXPECT_EQ(tile->loadedPreviews()->count(), 0u);
    EXPECT_EQ(announced, 0);

    // The change is made on a copy and handed to setState with its key path, so the tile hears of
    // it; writing the field directly, as above, would go unnoticed.
    TestTransferFileItem::State ready = item->state;
    ready.ready = true;
    item->setState(ready, NS("ready"));
    EXPECT_EQ(tile->loadedPreviews()->count(), 1u);
    EXPECT_EQ(announced, 1);

    // Leaving the superview takes the tile out of the window, and willMoveToWindow drops the
    // previews when the new window is null.
    tile->removeFromSuperview();
    EXPECT_EQ(tile->loadedPreviews()->count(), 0u) << "a tile leaving the window drops its previews";
    NSNotificationCenter::defaultCenter()->removeObserver(tile.get());
}

TEST_F(PickerTileTest, AGroupTileLoadsItsDocumentsPreviewsOnceEachOfThemIsReady) {
    Ref<TestTransferFileItem> plan = itemNamed("Plan", newer.get());
    Ref<TestTransferFileItem> draft = itemNamed("Draft", older.get());
    // With its one document not ready, the group is expected to count as not ready either.
    draft->state.ready = false;
    auto group = make<TQSDocumentStoreGroupItem>(nullptr);
    group->setName(NS("Projects"));
    group->setFileItems(NSSet::setWithObjects({draft}).get());
    auto groupTile = make<YJIDocumentPickerGroupItemView>(CGRectMake(0, 0, 214, 266));
    window->addSubview(groupTile.get());
    int announced = 0;
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        groupTile.get(), [&](NSNotification*) { ++announced; }, YJIDocumentPickerItemViewPreviewsDidLoadNotification,
        groupTile.get());

    groupTile->setItem(group.get());
    EXPECT_EQ(groupTile->loadedPreviews()->count(), 0u) << "its document is not ready";

    // This direct write tells nobody. The load comes from the new set below, through the group
    // tile's observation of fileItems.
    draft->state.ready = true;
    group->setFileItems(NSSet::setWithObjects({draft, plan}).get());
    EXPECT_EQ(groupTile->loadedPreviews()->count(), 2u);
    // Two previews in one batch make one announcement.
    EXPECT_EQ(announced, 1);
    NSNotificationCenter::defaultCenter()->removeObserver(groupTile.get());
    // This tile is local to the test, so the fixture's destructor does not unbind it.
    groupTile->setItem(nullptr);
}

TEST_F(PickerTileTest, DraggingHidesTheLabelAndADropTargetTurnsGreen) {
    tile->setItem(itemNamed("Plan", newer.get()).get());
    tile->setDraggingState(YJIDocumentPickerItemViewDraggingSource);
    // The label is hidden during layout, not by the setter, so the pass has to be forced before
    // checking.
    tile->layoutIfNeeded();
    EXPECT_TRUE(tile->nameAndDateView()->isHidden());
    EXPECT_TRUE(tile->previewView()->draggingSource());

    tile->setDraggingState(YJIDocumentPickerItemViewDropTarget);
    tile->layoutIfNeeded();
    EXPECT_FALSE(tile->nameAndDateView()->isHidden());
    EXPECT_TRUE(tile->backgroundColor() && tile->backgroundColor()->isEqual(UIColor::greenColor().get()));

    tile->setDraggingState(YJIDocumentPickerItemViewNotDragging);
    // Read without a layout pass: the colour must already be gone when the setter returns.
    EXPECT_EQ(tile->backgroundColor(), nullptr);
}

TEST_F(PickerTileTest, FollowsTheItemsNameAndSelectionAndLetsGoOfIt) {
    Ref<TestTransferFileItem> item = itemNamed("Plan 2", newer.get());
    tile->setItem(item.get());
    EXPECT_STREQ(tile->nameAndDateView()->name()->UTF8String().c_str(), "Plan 2");

    item->setSelected(true);
    EXPECT_TRUE(tile->previewView()->selected());
    EXPECT_EQ(tile->accessibilityTraits(), UIAccessibilityTraitSelected);

    // Reuse must clear the visible selection as well as the binding, though the item itself is
    // still selected at this point.
    tile->prepareForReuse();
    EXPECT_EQ(tile->item(), nullptr);
    EXPECT_FALSE(tile->previewView()->selected());
    // Switching off and on again produces a real change to selected, which a leftover observer
    // would pick up.
    item->setSelected(false);
    item->setSelected(true);
    EXPECT_FALSE(tile->previewView()->selected()) << "a reused tile no longer follows its old item";
}

TEST_F(PickerTileTest, AnUnchangedLabelIsNotRedrawn) {
    YJIDocumentPickerItemNameAndDateView* label = tile->nameAndDateView();
    label->setName(NS("Plan"));
    window->layoutIfNeeded();
    // Drawing clears the label's pending display, so that a later request can be seen.
    render();
    ASSERT_FALSE(label->layer()->needsDisplay());
    // An equal string built separately: the setter must compare contents, not pointers.
    label->setName(NSString::stringWithUTF8String("Plan"));
    EXPECT_FALSE(label->layer()->needsDisplay());
    label->setName(NS("Plan 2"));
    EXPECT_TRUE(label->layer()->needsDisplay());
}

TEST_F(PickerTileTest, ShrinkingKeepsTheTileInvisibleUntilItGrowsBack) {
    tile->setShrunken(true);
    // The alpha is 0 as soon as the setter returns, while the animation remains on the layer to
    // hold the small scale.
    EXPECT_EQ(tile->alpha(), 0);
    EXPECT_NE(tile->layer()->animationForKey(NS("shrunkenTransform")), nullptr);
    // With animations on, growing would put a new animation under the same key, and the last check
    // would find it. Switched off, the setter takes the branch that removes the held one.
    YJIWithoutAnimating([&] { tile->setShrunken(false); });
    EXPECT_EQ(tile->alpha(), 1);
    EXPECT_EQ(tile->layer()->animationForKey(NS("shrunkenTransform")), nullptr);
}

}  // namespace
}  // namespace vorn_test
