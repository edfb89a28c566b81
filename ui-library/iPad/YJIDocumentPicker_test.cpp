/*
 * Runs a document picker over a folder of real files and checks what its grid, toolbar, sort menu,
 * rename screen and drag session do. The base fixture writes the files, makes a store on them and
 * shows the picker inside the main view controller; two derived fixtures add helpers for renaming
 * and for dragging. A test then changes files, calls the picker's handlers or plays touches, lets
 * the run loop settle, and compares the visible state with the store and the folder. showPicker
 * has to come first, since the picker and the store are null until then. Preferences outlive a
 * single test, so the fixture resets them.
 */
#include "ui-library/iPad/YJIDocumentPicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"

namespace vorn_test {
namespace {

class PickerTest : public PickerFixture {
protected:
    // Preferences are shared by the whole process, so each test starts from their defaults
    // whatever ran before. The view size is fixed because the drag tests compute touch points from
    // the grid's layout.
    PickerTest() {
        YJIDocumentPicker::sortPreference()->restoreDefaultValue();
        TQPreference::preferenceForKey(NS("YJIImportEnabled"))->restoreDefaultValue();
        setMainViewSize(1024, 748);
    }
    ~PickerTest() override {
        YJIDocumentPicker::sortPreference()->restoreDefaultValue();
        // The picker may be null, either because a test never showed one or because it let go of
        // it. Otherwise it is detached here, while the delegate still exists: pickerDelegate is
        // declared last, so it is the first of the three members to be released.
        if (picker) {
            picker->setDelegate(nullptr);
            controller->mainViewController->setInnerViewController(nullptr);
        }
    }

    // A picker on the store, shown as the main view controller's inner controller.
    void showPicker(int documents) {
        // Each document gets a date 60 lower than the one before, 1699999940 for Doc 1 and
        // 1699999880 for Doc 2, so sorting by date, newest first, lists them in number order. The
        // files exist before the store is made, so they show without a rescan.
        for (int n = 1; n <= documents; ++n)
            addDocument("Doc " + std::to_string(n) + ".txt", 1700000000 - 60 * n);
        store = makeStore();
        picker = make<YJIDocumentPicker>();
        picker->setDelegate(pickerDelegate.get());
        picker->setDocumentStore(store.get());
        controller->mainViewController->setInnerViewController(picker.get());
        settle();
    }
    void rescan() {
        // The completion handler only sets the flag, and the run loop is spun until it does. A
        // failed ASSERT_TRUE leaves this helper alone, and the calling test carries on.
        bool done = false;
        picker->rescanDocumentsScrollingToURL_animated_completionHandler(nullptr, false, [&] { done = true; });
        ASSERT_TRUE(spinRunLoopUntil([&] { return done; }));
        settle();
    }
    // Counts what the grid holds, which can lag behind the picker's topItems() while updates are
    // being ignored.
    NSUInteger shown() { return picker->mainScrollView()->items()->count(); }
    // Looks the item up by path on each call, so the name needs its extension and, after a rename,
    // has to be the new one.
    TQSDocumentStoreFileItem* item(const std::string& name) { return document_store_test::itemAt(store.get(), documents.path(name)); }
    // The accessibility labels of the toolbar's items, with "|" for a space, the title button and
    // the edit button, and a label's text.
    std::vector<std::string> toolbarLabels() {
        std::vector<std::string> labels;
        for (NSObject* object : *picker->toolbar()->items()) {
            auto* barItem = cast<UIBarButtonItem>(object);
            // The title button is a custom view too, but not a label, so it falls through to the
            // accessibility label, has none, and is written as "|".
            if (auto* label = cast<UILabel>(barItem->customView()))
                labels.push_back(std::string("label ") + label->text()->UTF8String());
            else
                labels.push_back(barItem->accessibilityLabel() ? barItem->accessibilityLabel()->UTF8String() : "|");
        }
        return labels;
    }

    Ref<TQSDocumentStore> store;
    Ref<YJIDocumentPicker> picker;
    Ref<TestPickerDelegate> pickerDelegate = make<TestPickerDelegate>();
};

TEST_F(PickerTest, ShowsTheStoresDocumentsAndFollowsTheirComingAndGoing) {
    showPicker(3);
    EXPECT_EQ(shown(), 3u);
    // Setting the same store again must not replace the filter, so the pointer is compared before
    // and after.
    TQSDocumentStoreFilter* filter = picker->documentStoreFilter();
    picker->setDocumentStore(store.get());
    EXPECT_EQ(picker->documentStoreFilter(), filter) << "the same store keeps its filter";

    // 1800000000 is later than any date showPicker gives, so the new document has to come first.
    addDocument("New.txt", 1800000000);
    rescan();
    EXPECT_EQ(shown(), 4u);
    EXPECT_EQ(namesOf(picker->mainScrollView()->sortedItems()).front(), "New");
    // rescan() has already settled, so the addition must be finished: nothing may still be listed
    // as being added. The removal below is checked the same way.
    EXPECT_TRUE(picker->mainScrollView()->itemsBeingAdded()->count() == 0);

    std::filesystem::remove(documents.path("Doc 2.txt"));
    rescan();
    EXPECT_EQ(namesOf(picker->mainScrollView()->sortedItems()), (std::vector<std::string>{"New", "Doc 1", "Doc 3"}));
    EXPECT_TRUE(picker->mainScrollView()->itemsBeingRemoved()->count() == 0);
}

TEST_F(PickerTest, ChangesWhileIgnoringAreShownTogetherAfterwards) {
    showPicker(2);
    // Raises the counter from 0 to 1. The rescan still updates topItems, which reaches 4, but the
    // grid keeps its 2 documents.
    picker->_beginIgnoringDocumentsDirectoryUpdates();
    addDocument("A.txt");
    addDocument("B.txt");
    rescan();
    EXPECT_EQ(picker->topItems()->count(), 4u);
    EXPECT_EQ(shown(), 2u) << "held back while ignoring";

    bool done = false;
    // While the counter is above 0 the handler is called before this returns, without the grid
    // being touched, so a caller waiting on it is not left hanging.
    picker->_performDelayedItemPropagationWithCompletionHandler([&] { done = true; });
    EXPECT_TRUE(done) << "with the counter above 0 the handler runs at once";
    EXPECT_EQ(shown(), 2u);

    // One more end than there were begins: the counter goes from 1 to 0 and must stay there, since
    // an unsigned value would otherwise wrap round to a huge one and hold updates back for good.
    picker->_endIgnoringDocumentsDirectoryUpdates();
    picker->_endIgnoringDocumentsDirectoryUpdates();
    EXPECT_EQ(picker->ignoreCounter(), 0u) << "the counter stops at 0";
    done = false;
    picker->_performDelayedItemPropagationWithCompletionHandler([&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(shown(), 4u);
}

TEST_F(PickerTest, APropagationAlreadyUnderWayCompletesAtOnce) {
    showPicker(2);
    bool done = false;
    // showPicker has settled, so the grid already holds these items. The handler has to run before
    // the call returns, as nothing spins the run loop before the check.
    picker->_propagateItems_toScrollView_withCompletionHandler(picker->topItems(), picker->mainScrollView(), [&] { done = true; });
    EXPECT_TRUE(done);
}

TEST_F(PickerTest, PresenterChangesDuringARescanLeadToOneMoreRescan) {
    showPicker(2);
    int before = storeDelegate.merges;
    // The first change starts a rescan; the second and third arrive before it is done and are
    // folded into a single later one. That makes 2 merges rather than 3, and settling before the
    // exact check gives an unwanted third time to show up.
    for (int change = 0; change < 3; ++change)
        picker->presentedItemDidChange();
    ASSERT_TRUE(spinRunLoopUntil([&] { return storeDelegate.merges >= before + 2; }));
    settle();
    EXPECT_EQ(storeDelegate.merges, before + 2) << "three changes: the rescan they start and one after it";
}

TEST_F(PickerTest, AnotherThreadsCoordinatedWritesAppearInTheGrid) {
    showPicker(3);
    // Each change is made by a writer on its own thread that coordinates on the folder.
    auto writeOnAnotherThread = [&](const std::function<void()>& change) {
        // The coordinator is given no presenter of its own, so no presenter is left out of the
        // notifications. The main thread is blocked in join() meanwhile, so the coordinated write
        // has to finish without help from the main run loop.
        std::thread writer([&] {
            auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
            Ref<NSError> error;
            coordinator->coordinateWritingItemAtURL_options_error_byAccessor(
                NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents.root())).get(), 0, &error,
                [&](NSURL*) { change(); });
        });
        writer.join();
    };
    auto shownNames = [&] { return namesOf(picker->mainScrollView()->sortedItems()); };
    // The cases run in order on one folder, each expected list building on the last. A rename
    // keeps the file's modification date, so Agenda takes the last place that Doc 3 had instead of
    // moving up by name.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> shown;
    } cases[] = {
        {"added", [&] { addDocument("Written.txt", 1800000000); }, {"Written", "Doc 1", "Doc 2", "Doc 3"}},
        {"removed", [&] { std::filesystem::remove(documents.path("Doc 2.txt")); }, {"Written", "Doc 1", "Doc 3"}},
        {"renamed", [&] { std::filesystem::rename(documents.path("Doc 3.txt"), documents.path("Agenda.txt")); },
         {"Written", "Doc 1", "Agenda"}},
    };
    for (const auto& c : cases) {
        int before = storeDelegate.merges;
        writeOnAnotherThread(c.change);
        EXPECT_TRUE(settleUntil([&] { return shownNames() == c.shown; })) << c.what;
        // The count must rise by exactly one, so a write that set off two rescans fails even when
        // the grid ends up right.
        EXPECT_EQ(storeDelegate.merges, before + 1) << c.what << ": one rescan";
    }
}

TEST_F(PickerTest, TapsOpenSelectOrRenameDocuments) {
    showPicker(2);
    YJIDocumentPickerScrollView* grid = picker->mainScrollView();
    auto* tile = grid->fileItemViewForFileItem(item("Doc 1.txt"));
    ASSERT_NE(tile, nullptr);

    // The same tap on the preview is sent three times in this test: outside editing it opens the
    // document, in editing it selects it, and during a rename it does nothing.
    picker->documentPickerScrollView_itemViewTapped_inArea(grid, tile, YJIDocumentPickerItemViewTapAreaPreview);
    ASSERT_EQ(pickerDelegate->opened.size(), 1u);
    EXPECT_EQ(pickerDelegate->opened[0].get(), item("Doc 1.txt"));

    picker->setEditing_animated(true, false);
    picker->documentPickerScrollView_itemViewTapped_inArea(grid, tile, YJIDocumentPickerItemViewTapAreaPreview);
    EXPECT_TRUE(item("Doc 1.txt")->selected());
    EXPECT_EQ(pickerDelegate->opened.size(), 1u) << "editing selects instead of opening";

    picker->documentPickerScrollView_itemViewTapped_inArea(grid, tile, YJIDocumentPickerItemViewTapAreaName);
    ASSERT_NE(picker->renameController(), nullptr);
    // Doc 1 is already selected, so a tap that got through and toggled it would show up in the
    // next check.
    picker->documentPickerScrollView_itemViewTapped_inArea(grid, tile, YJIDocumentPickerItemViewTapAreaPreview);
    EXPECT_TRUE(item("Doc 1.txt")->selected()) << "taps are ignored while renaming";
    // Ends the rename without a new name having been typed; other tests use the same call to close
    // the screen.
    picker->_applicationWillOpenDocument();
    settle();
    EXPECT_EQ(picker->renameController(), nullptr);
}

TEST_F(PickerTest, LeavingEditingModeDeselectsEveryDocument) {
    showPicker(3);
    picker->setEditing_animated(true, false);
    // Selects the items directly in the store, without taps, so leaving editing has to clear
    // documents the picker was never told about.
    for (NSObject* object : *store->fileItems())
        cast<TQSDocumentStoreFileItem>(object)->setSelected(true);
    picker->setEditing_animated(false, false);
    EXPECT_EQ(picker->selectedFileItemCount(), 0u);
}

TEST_F(PickerTest, ToolbarItemsFollowTheModeAndTheSelection) {
    showPicker(3);
    // From the left: space, title button, space, the app's menu item, edit button.
    EXPECT_EQ(toolbarLabels(), (std::vector<std::string>{"|", "|", "|", "Help and Settings", "|"}))
        << "no New Document without a type for new files, no Import while it is off";

    picker->setEditing_animated(true, false);
    EXPECT_EQ(toolbarLabels(), (std::vector<std::string>{"Export", "Duplicate", "Delete", "|", "label Select a Document", "|", "|"}));
    // The two rows with one document differ only in whether the delegate offers export types,
    // which shows that Export needs both a single document and a type for it.
    const struct {
        int selected;
        bool exportTypes;
        const char* label;
        bool exportEnabled;
        bool othersEnabled;
    } cases[] = {
        {0, true, "Select a Document", false, false},
        {1, false, "1 Document Selected", false, true},
        {1, true, "1 Document Selected", true, true},
        {2, true, "2 Documents Selected", false, true},
    };
    for (const auto& c : cases) {
        pickerDelegate->exportTypes = c.exportTypes ? NSArray::arrayWithObject(NS("com.adobe.pdf")) : NSArray::array();
        int n = 0;
        // Sets all three documents each time, so nothing carries over from the case before. With 2
        // wanted, n runs 0, 1, 2 and the comparison gives true, true, false.
        for (const char* name : {"Doc 1.txt", "Doc 2.txt", "Doc 3.txt"})
            item(name)->setSelected(n++ < c.selected);
        // The first call rebuilds the label from the selection and the second sets the three
        // buttons, so both are needed after a change. The label is the fifth item, index 4.
        picker->_updateToolbarItemsAnimated(false);
        picker->_updateToolbarItemsEnabledness();
        EXPECT_EQ(toolbarLabels()[4], std::string("label ") + c.label);
        EXPECT_EQ(picker->exportItem()->isEnabled(), c.exportEnabled) << c.label;
        EXPECT_EQ(picker->duplicateItem()->isEnabled(), c.othersEnabled) << c.label;
        EXPECT_EQ(picker->deleteItem()->isEnabled(), c.othersEnabled) << c.label;
    }
}

TEST_F(PickerTest, NewDocumentAndImportShowWhenTheyCanBeUsed) {
    // Both conditions are set before the picker is shown, because they are read when the toolbar
    // items are built.
    storeDelegate.newDocumentType = NS("public.plain-text");
    TQPreference::preferenceForKey(NS("YJIImportEnabled"))->setBoolValue(true);
    showPicker(1);
    EXPECT_EQ(toolbarLabels(), (std::vector<std::string>{"New Document", "Import", "|", "|", "|", "Help and Settings", "|"}));
    // The destructor restores only the sort preference, so this one is put back here.
    TQPreference::preferenceForKey(NS("YJIImportEnabled"))->restoreDefaultValue();
}

TEST_F(PickerTest, WhileRenamingTheToolbarBelongsToTheRenameScreen) {
    showPicker(1);
    picker->documentPickerScrollView_itemViewTapped_inArea(picker->mainScrollView(),
                                                           picker->mainScrollView()->fileItemViewForFileItem(item("Doc 1.txt")),
                                                           YJIDocumentPickerItemViewTapAreaName);
    // Kept so that the toolbar can be shown to hold the very same array after the update, not
    // merely similar items.
    Ref<NSArray> renameItems = picker->toolbar()->items();
    picker->_updateToolbarItemsAnimated(false);
    EXPECT_EQ(picker->toolbar()->items(), renameItems.get());
    picker->_applicationWillOpenDocument();
    settle();
}

// Checks which row of the sort menu carries the check mark.
int checkedSortRow(YJIDocumentPicker* picker) {
    // Each cell goes through both calls, as a table view would send it, because the mark is set
    // only in the second. The table itself just serves as an argument.
    auto table = make<UITableView>(CGRectMake(0, 0, 320, 110), UITableViewStyleGrouped);
    // -1 means no row is marked and -2 that both are: with two marks the value goes from -1 to 0
    // to -2, so a doubled mark cannot pass for a valid row.
    int checked = -1;
    for (NSInteger row = 0; row < 2; ++row) {
        Ref<NSIndexPath> path = indexPathForRow_inSection(row, 0);
        Ref<UITableViewCell> cell = picker->tableView_cellForRowAtIndexPath(table.get(), path.get());
        picker->tableView_willDisplayCell_forRowAtIndexPath(table.get(), cell.get(), path.get());
        if (cell->accessoryType() == UITableViewCellAccessoryCheckmark)
            checked = checked == -1 ? int(row) : -2;
    }
    return checked;
}

TEST_F(PickerTest, TheSortMenuStoresTheSortAndMarksItsRow) {
    showPicker(3);
    EXPECT_EQ(picker->mainScrollView()->itemSort(), YJIDocumentPickerItemSortByDate);
    EXPECT_EQ(checkedSortRow(picker.get()), 0);

    picker->filterAction(nullptr);
    ASSERT_NE(picker->sortPopover(), nullptr);
    EXPECT_TRUE(picker->sortPopover()->isPopoverVisible());
    // Stands in for the table in the popover. It has no data source and so no visible cells, which
    // means the marks are checked afterwards through checkedSortRow and not on this table.
    auto table = make<UITableView>(CGRectMake(0, 0, 320, 110), UITableViewStyleGrouped);
    // Scrolls away from the top so that the jump back to -35 can be seen.
    picker->mainScrollView()->setContentOffset(CGPointMake(-35, 100));
    // Row 1 is by name. This one call must store the preference, sort both grids, scroll to the
    // top and close the menu.
    picker->tableView_didSelectRowAtIndexPath(table.get(), indexPathForRow_inSection(1, 0).get());
    EXPECT_EQ(YJIDocumentPicker::sortPreference()->enumeratedValue(), YJIDocumentPickerItemSortByName);
    EXPECT_EQ(picker->mainScrollView()->itemSort(), YJIDocumentPickerItemSortByName);
    EXPECT_EQ(picker->groupScrollView()->itemSort(), YJIDocumentPickerItemSortByName);
    EXPECT_EQ(picker->mainScrollView()->contentOffset().y, -35) << "back to the top";
    EXPECT_EQ(checkedSortRow(picker.get()), 1);
    EXPECT_EQ(picker->sortPopover(), nullptr);

    // The first call opens the menu again and the second closes it.
    picker->filterAction(nullptr);
    picker->filterAction(nullptr);
    EXPECT_EQ(picker->sortPopover(), nullptr) << "the title button closes an open menu";
}

TEST_F(PickerTest, ASortPreferenceOutsideTheTwoSortsReadsAsByDate) {
    showPicker(3);
    // The value 2 is the first one past the two sorts and -1 lies just below them. They are stored
    // as plain numbers, as a preference set from elsewhere could be.
    for (int stored : {7, -1, 2}) {
        YJIDocumentPicker::sortPreference()->setObjectValue(NSNumber::numberWithInt(stored).get());
        // Puts the grid on the other sort first, so the check passes only if updateSort really
        // changes it back to by date.
        picker->mainScrollView()->setItemSort(YJIDocumentPickerItemSortByName);
        picker->updateSort();
        EXPECT_EQ(picker->mainScrollView()->itemSort(), YJIDocumentPickerItemSortByDate) << stored;
        EXPECT_EQ(checkedSortRow(picker.get()), 0) << stored;
        EXPECT_EQ(namesOf(picker->mainScrollView()->sortedItems()), (std::vector<std::string>{"Doc 1", "Doc 2", "Doc 3"}));
    }
}

// Adds what the rename tests share. startRenaming shows two documents and opens the screen by a
// tap on the name. It returns a plain pointer that does not keep the screen alive, so once the
// screen may have closed the tests ask the picker for its renameController() instead.
class PickerRenameTest : public PickerTest {
protected:
    YJIDocumentRenameViewController* startRenaming(const std::string& name) {
        showPicker(2);
        picker->documentPickerScrollView_itemViewTapped_inArea(
            picker->mainScrollView(), picker->mainScrollView()->fileItemViewForFileItem(item(name)),
            YJIDocumentPickerItemViewTapAreaName);
        settle();
        return picker->renameController();
    }
    // What the keyboard reports once it has gone.
    static void keyboardHid() {
        // Posted by hand, so a test decides the moment at which the screen learns that the
        // keyboard is gone.
        NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIMainViewControllerDidFinishResizingForKeyboardNotification,
                                                                          nullptr);
    }
    std::vector<std::string> documentNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(documents.root()))
            names.push_back(entry.path().filename().string());
        // A directory iterator returns entries in no fixed order, so they are sorted before being
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PickerRenameTest, ASlashCannotBeTypedOrPasted) {
    YJIDocumentRenameViewController* rename = startRenaming("Doc 1.txt");
    ASSERT_NE(rename, nullptr);
    // A slash is refused anywhere in the text, so pasting "Plan/2" fails as a whole. The empty
    // string is what a deletion sends and has to be allowed, while null is refused.
    const struct {
        NSString* replacement;
        bool allowed;
    } cases[] = {{NS("a"), true}, {NS("/"), false}, {NS("Plan/2"), false}, {NS(""), true}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(rename->textField_shouldChangeCharactersInRange_replacementString(rename->nameTextField(), NSMakeRange(0, 0),
                                                                                   c.replacement),
                  c.allowed);
}

TEST_F(PickerRenameTest, AnUnchangedOrEmptyNameClosesOnceTheKeyboardHasGone) {
    // The field holds the name without its extension, so "Doc 1" is the unchanged name of Doc
    // 1.txt.
    for (const char* text : {"Doc 1", ""}) {
        YJIDocumentRenameViewController* rename = startRenaming("Doc 1.txt");
        ASSERT_NE(rename, nullptr);
        EXPECT_TRUE(rename->nameTextField()->isEditing());
        EXPECT_TRUE(picker->mainScrollView()->fileItemViewForFileItem(item("Doc 1.txt"))->isRenaming());
        rename->nameTextField()->setText(NSString::stringWithUTF8String(text));
        // True lets editing end at once, and no rename is attempted. The screen closes only after
        // the keyboard notification, and the folder stays as it was.
        EXPECT_TRUE(rename->textFieldShouldEndEditing(rename->nameTextField())) << text;
        EXPECT_FALSE(rename->isAttemptingRename());
        keyboardHid();
        EXPECT_EQ(picker->renameController(), nullptr) << text;
        EXPECT_EQ(documentNames(), (std::vector<std::string>{"Doc 1.txt", "Doc 2.txt"}));
        // Takes the picker down as the destructor would and removes the files, because
        // startRenaming shows a new picker and writes the same two documents on the next pass.
        picker->setDelegate(nullptr);
        controller->mainViewController->setInnerViewController(nullptr);
        picker = nullptr;
        store = nullptr;
        for (const char* name : {"Doc 1.txt", "Doc 2.txt"})
            std::filesystem::remove(documents.path(name));
    }
}

TEST_F(PickerRenameTest, ANewNameRenamesTheFileOnceAndTheTileFollows) {
    YJIDocumentRenameViewController* rename = startRenaming("Doc 2.txt");
    ASSERT_NE(rename, nullptr);
    rename->nameTextField()->setText(NS("Agenda 10"));
    // The first return sends the request and refuses to end editing, so the field stays open if
    // the store says no. The second comes while that request is pending and must not start
    // another.
    EXPECT_FALSE(rename->textFieldShouldEndEditing(rename->nameTextField())) << "editing goes on until the store answers";
    EXPECT_TRUE(rename->textFieldShouldEndEditing(rename->nameTextField())) << "a second return sends no second request";
    ASSERT_TRUE(settleUntil([&] { return picker->renameController() == nullptr; }));
    settle();
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Agenda 10.txt", "Doc 1.txt"}));
    // The rename has to give back what it held: the counter is at 0 again, so later changes reach
    // the grid, and the application accepts touches.
    EXPECT_EQ(picker->ignoreCounter(), 0u);
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    // The renamed file keeps its date and so stays second; by name, Agenda 10 would come first, as
    // it does in the sorted folder listing above.
    EXPECT_EQ(namesOf(picker->mainScrollView()->sortedItems()), (std::vector<std::string>{"Doc 1", "Agenda 10"}));
    TQSDocumentStoreFileItem* renamed = item("Agenda 10.txt");
    ASSERT_NE(renamed, nullptr);
    YJIDocumentPickerFileItemView* tile = picker->mainScrollView()->fileItemViewForFileItem(renamed);
    ASSERT_NE(tile, nullptr);
    EXPECT_STREQ(tile->nameAndDateView()->name()->UTF8String().c_str(), "Agenda 10");
    EXPECT_FALSE(tile->isRenaming());
}

TEST_F(PickerRenameTest, ATakenNameShowsTheErrorAndLeavesTheFieldOpen) {
    YJIDocumentRenameViewController* rename = startRenaming("Doc 2.txt");
    ASSERT_NE(rename, nullptr);
    // Empties the list of earlier alerts, so the count of 1 below can only come from this rename.
    takeAlerts();
    rename->nameTextField()->setText(NS("Doc 1"));
    EXPECT_FALSE(rename->textFieldShouldEndEditing(rename->nameTextField()));
    // Waits for the attempt to end and not for the screen to close, since a refused name leaves
    // the screen open with the field still being edited.
    ASSERT_TRUE(settleUntil([&] { return !rename->isAttemptingRename(); }));
    settle();
    EXPECT_EQ(takeAlerts().size(), 1u);
    EXPECT_TRUE(rename->nameTextField()->isEditing());
    EXPECT_EQ(picker->renameController(), rename);
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Doc 1.txt", "Doc 2.txt"}));
    picker->_applicationWillOpenDocument();
    settle();
}

TEST_F(PickerRenameTest, AMoveByAnotherProcessCloses) {
    YJIDocumentRenameViewController* rename = startRenaming("Doc 2.txt");
    ASSERT_NE(rename, nullptr);
    Ref<NSURL> from = documents.url("Doc 2.txt");
    Ref<NSURL> to = documents.url("Elsewhere.txt");
    // Without a presenter of its own, the coordinator treats the picker's side like any other
    // party, as a move from another process would.
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    Ref<NSError> error;
    coordinator->coordinateWritingItemAtURL_options_error_byAccessor(from.get(), NSFileCoordinatorWritingForMoving, &error,
                                                                    [&](NSURL* url) {
                                                                        // Works on the URL handed to the accessor and not on
                                                                        // the one asked for, because coordination may supply
                                                                        // a different one.
                                                                        std::filesystem::rename(url->path()->UTF8String(),
                                                                                                to->path()->UTF8String());
                                                                        // Tells the presenters of the file where it went;
                                                                        // the rename on disk does not do that by itself.
                                                                        coordinator->itemAtURL_didMoveToURL(url, to.get());
                                                                    });
    ASSERT_TRUE(settleUntil([&] { return picker->renameController() == nullptr; }));
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Doc 1.txt", "Elsewhere.txt"})) << "nothing renamed by the screen";
}

// Adds helpers that turn points in the grid's content into touch scripts for run(), so the tests
// can speak of documents and not of screen positions.
class PickerDragTest : public PickerTest {
protected:
    // "X Y" in the window for a point of the grid's content.
    std::string at(CGPoint point) {
        // A null view means window coordinates, which the touch script uses. The fractions are
        // then cut off, so a touch can land up to one point away.
        CGPoint p = picker->mainScrollView()->convertPoint_toView(point, nullptr);
        return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
    }
    CGPoint previewCentre(const std::string& name) {
        CGRect cell = picker->mainScrollView()->frameForItem(item(name));
        // Aims 70 points below the top of the cell and at its middle across, to land on the
        // preview and not on the name.
        return CGPointMake(CGRectGetMidX(cell), CGRectGetMinY(cell) + 70);
    }
    // Holds the finger on the document's preview until the drag begins, then moves to the point.
    void startDrag(const std::string& name, CGPoint to) {
        // Both points are converted before the script starts, so scrolling during the drag does
        // not shift them: the finger stays put in the window while the content moves beneath it.
        run("touch 1 began " + at(previewCentre(name)) + "\nadvance 0.6\ntouch 1 moved " + at(to) + "\nadvance 0.02");
    }
};

TEST_F(PickerDragTest, ADragOverADocumentMakesItTheTargetButNotOverItsOwnTile) {
    showPicker(6);
    picker->mainScrollView()->setContentOffset(CGPointMake(-35, -35));
    settle();
    CGPoint own = previewCentre("Doc 1.txt");
    // A move of 20 points sideways is still over the document's own tile, so a drag is under way
    // but has no destination.
    startDrag("Doc 1.txt", CGPointMake(own.x + 20, own.y));
    // The reference keeps the session alive for the later checks, even after the picker has let go
    // of it.
    Ref<YJIDocumentPickerDragSession> session = picker->dragSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(picker->isEditing());
    EXPECT_EQ(session->dragDestinationItem(), nullptr) << "over its own tile";
    ASSERT_EQ(session->fileItemViews().size(), 1u);
    EXPECT_EQ(picker->mainScrollView()->fileItemViewForFileItem(item("Doc 1.txt"))->draggingState(),
              YJIDocumentPickerItemViewDraggingSource);

    run("touch 1 moved " + at(previewCentre("Doc 3.txt")) + "\nadvance 0.02");
    EXPECT_EQ(session->dragDestinationItem(), item("Doc 3.txt"));
    // Runs any pending layout before the tile's state is read.
    picker->mainScrollView()->layoutIfNeeded();
    EXPECT_EQ(picker->mainScrollView()->fileItemViewForFileItem(item("Doc 3.txt"))->draggingState(),
              YJIDocumentPickerItemViewDropTarget);
    // Goes back over its own tile before cancelling, so no document is the destination when the
    // touch ends.
    run("touch 1 moved " + at(own) + "\nadvance 0.02\ntouch 1 cancelled " + at(own) + "\nadvance 0.02");
    EXPECT_EQ(picker->dragSession(), nullptr);
}

TEST_F(PickerDragTest, NearTheBottomEdgeTheGridScrollsUnderTheFinger) {
    // Forty documents make the content taller than the grid, so there is somewhere to scroll to.
    showPicker(40);
    picker->mainScrollView()->setContentOffset(CGPointMake(-35, -35));
    settle();
    YJIDocumentPickerScrollView* grid = picker->mainScrollView();
    CGPoint start = previewCentre("Doc 1.txt");
    // In content coordinates, the visible bottom is the offset plus the height; 20 points above
    // that lies within the zone that scrolls.
    CGPoint nearBottom = CGPointMake(start.x, grid->contentOffset().y + grid->bounds().size.height - 20);
    startDrag("Doc 1.txt", nearBottom);
    Ref<YJIDocumentPickerDragSession> session = picker->dragSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->isAutoscrolling());
    CGFloat before = grid->contentOffset().y;
    // Only time passes here; the finger does not move, so any change of offset comes from
    // autoscrolling.
    run("advance 0.5");
    EXPECT_GT(grid->contentOffset().y, before);
    // The copy's frame is compared with the offset after scrolling: a copy that stayed put in the
    // content would drift up and leave the lowest 200 points.
    CGRect copy = session->fileItemViews()[0]->frame();
    EXPECT_GT(copy.origin.y, grid->contentOffset().y + grid->bounds().size.height - 200) << "the copy stays under the finger";

    // Five points from the left edge and halfway down, so only a side edge is near.
    CGPoint sideEdge = CGPointMake(grid->contentOffset().x + 5, grid->contentOffset().y + grid->bounds().size.height / 2);
    run("touch 1 moved " + at(sideEdge) + "\nadvance 0.02");
    EXPECT_FALSE(session->isAutoscrolling()) << "left and right edges never scroll";
    CGFloat stopped = grid->contentOffset().y;
    run("advance 0.3");
    EXPECT_EQ(grid->contentOffset().y, stopped);

    // Dropped over nothing: the copies fly back, then every dragging state is cleared.
    run("touch 1 ended " + at(sideEdge) + "\nadvance 0.1");
    EXPECT_NE(picker->dragSession(), nullptr) << "still flying back";
    // The flight is still going after 0.1 and has to be over after 0.3 in all, when the picker
    // drops the session.
    run("advance 0.2");
    EXPECT_EQ(picker->dragSession(), nullptr);
    EXPECT_FALSE(item("Doc 1.txt")->draggingSource());
    Ref<NSArray> subviews = grid->subviews();
    // Subviews that are not tiles give null from the cast and are skipped.
    for (NSObject* view : *subviews)
        if (auto* tile = cast<YJIDocumentPickerItemView>(view))
            EXPECT_EQ(tile->draggingState(), YJIDocumentPickerItemViewNotDragging);
    // The session outlives the drag only through the reference held here, so a late call from the
    // recognizer can be tried on one that has already ended.
    session->handleRecognizerChange();
    EXPECT_EQ(session->fileItems(), nullptr) << "a change after the end does nothing";
}

}  // namespace
}  // namespace vorn_test
