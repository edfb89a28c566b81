// The move pickers' destinations against an outside walk: Python reads the saved cache's
// context, folder and task tables with sqlite3 and walks them depth first in rank order,
// leaving out the moved object's subtree, completed actions, and dropped contexts and folders
// unless their list shows everything. Both must list the same rows at the same levels.
#include <gtest/gtest.h>

#include "app/Classes/Editors/ActionReorganizeController.h"
#include "app/Classes/Editors/ContextReorganizeController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/FolderReorganizeController.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/EditorsOracle.h"
#include "model/TQMFolder.h"
#include "object-database/VYVDatabase.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

using Rows = std::vector<std::string>;

// Each test builds a small tree, settles it, and compares candidates(), what a picker lists, with
// walked(), what the outside walk finds. The walk reads the database file, so the objects must
// have been saved before the two are compared.
class ReorganizeCandidates_Integration : public vorn_test::EditorFixture {
protected:
    // The list styles are preferences that outlive the test: they are put back.
    void SetUp() override {
        EditorFixture::SetUp();
        // The controller comes from the base fixture, so the styles are read after its SetUp and
        // put back before its TearDown.
        projectStyle = controller->projectViewStyle();
        contextStyle = controller->contextViewStyle();
    }
    void TearDown() override {
        controller->setProjectViewStyle(projectStyle);
        controller->setContextViewStyle(contextStyle);
        EditorFixture::TearDown();
    }
    // The picker's candidates as "level:name".
    Rows candidates(ReorganizeController* picker) {
        // The picker is never put on screen, so its view is loaded and the appearance call made by
        // hand before the list is read. Doing this on each call lets one picker serve several
        // moved objects.
        picker->view();
        picker->viewWillAppear(false);
        Rows listed;
        // The indentations run parallel to the candidates: the same index gives a row's level and
        // its object.
        for (NSUInteger index = 0; index < picker->candidates()->count(); ++index)
            listed.push_back(std::to_string(picker->indentations()[index]) + ":" +
                             cast<NSString>(picker->candidates()->objectAtIndex(index)->valueForKey(TQMNameKey).get())
                                 ->UTF8String());
        return listed;
    }
    // Names the moved object by the key it was created with, so a case's object and key must
    // belong together.
    Rows walked(const char* kind, const char* moved, bool showDropped) {
        const std::string cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
        return vorn_test::editorsOracle({"candidates", cache, kind, moved, showDropped ? "1" : "0"});
    }
    // Callers use get() on the returned temporary, which lasts until the end of the full
    // expression; that covers the insert call it is passed to.
    static Ref<NSNumber> rank(int value) { return NSNumber::numberWithInt(value); }
    static Ref<NSNumber> no() { return NSNumber::numberWithBool(false); }
    // Puts a context or folder under the parent (none: the top level), dropped when asked.
    template <class Object>
    Object* placed(Object* made, VYVObject* parent, bool dropped) {
        if (parent)
            made->setValue_forKey(parent, TQMParentKey);
        // Dropped is stored as active set to false; the key is left alone otherwise.
        if (dropped)
            made->setValue_forKey(no().get(), TQMActiveKey);
        return made;
    }
    VYVObject* folder(const char* key, int order, VYVObject* parent, bool dropped = false) {
        return placed(tqm_test::insertNamedTestObject(context(), TQMFolderEntityName, key, {{TQMRankKey, rank(order).get()}}),
                      parent, dropped);
    }
    TQMContext* contextIn(const char* key, int order, TQMContext* parent, bool dropped = false) {
        return placed(contextObject(key, {{TQMRankKey, rank(order).get()}}), parent, dropped);
    }
    NSInteger projectStyle = 0, contextStyle = 0;
    // Creates the task first, then moves it under its parent. Siblings are created in ascending
    // order throughout the tests, so being placed last and having the higher rank agree.
    TQMTask* actionIn(const char* key, int order, TQMTask* parent, bool completed = false) {
        TQMTask* made = task(key, {{TQMRankKey, rank(order).get()}});
        settle();
        EditorMakeLastActionOfTask(made, parent);
        // A task under a project's action must not stay marked as an inbox item. Under an inbox
        // parent, as with "Stamps" below "Letters", the flag is left alone.
        if (!TQMTask::inInbox(parent))
            made->setValue_forKey(no().get(), TQMInInboxKey);
        if (completed)
            made->setValue_forKey(NSDate::date().get(), TQMDateCompletedKey);
        settle();
        return made;
    }
};

// "Post office" has rank 0 but is created after "Bank" with rank 1, so listing in creation order
// would fail. "Garage" and "Archive" are dropped but have active children, so both sides must also
// agree on what happens below a dropped row.
TEST_F(ReorganizeCandidates_Integration, ContextAndFolderDestinationsMatchAWalkOfTheCache) {
    TQMContext* home = contextIn("Home", 1, nullptr);
    contextIn("Kitchen", 1, home);
    TQMContext* garage = contextIn("Garage", 2, home, true);
    contextIn("Workbench", 1, garage);
    TQMContext* errands = contextIn("Errands", 2, nullptr);
    contextIn("Bank", 1, errands);
    contextIn("Post office", 0, errands);
    VYVObject* work = folder("Work", 1, nullptr);
    folder("Clients", 2, work);
    VYVObject* archive = folder("Archive", 1, work, true);
    folder("Old clients", 1, archive);
    VYVObject* personal = folder("Personal", 2, nullptr);
    folder("Hobbies", 1, personal);
    settle();

    Ref<ContextReorganizeController> contextPicker = make<ContextReorganizeController>();
    Ref<FolderReorganizeController> folderPicker = make<FolderReorganizeController>();
    // Each moved object is at the top level and has children, so leaving out a whole subtree is
    // tested in every case. Moving "Home", for example, must also remove "Kitchen", "Garage" and
    // "Workbench".
    const struct {
        ReorganizeController* picker;
        const char* kind;
        NSObject* moved;
        const char* movedKey;
    } cases[] = {
        {contextPicker.get(), "context", errands, "Errands"},
        {contextPicker.get(), "context", home, "Home"},
        {folderPicker.get(), "folder", personal, "Personal"},
        {folderPicker.get(), "folder", work, "Work"},
    };
    // Runs all four cases under both styles. The style is set before the picker builds its list,
    // and the same flag tells the walk whether to include dropped rows.
    for (const bool everything : {false, true}) {
        controller->setContextViewStyle(everything ? AppViewStyleAll : AppViewStyleRemaining);
        controller->setProjectViewStyle(everything ? AppViewStyleAll : AppViewStyleRemaining);
        for (const auto& c : cases) {
            if (c.picker == contextPicker.get())
                contextPicker->setContext(cast<TQMContext>(c.moved));
            else
                folderPicker->setContainer(c.moved);
            const Rows listed = candidates(c.picker);
            EXPECT_EQ(listed, walked(c.kind, c.movedKey, everything)) << c.movedKey << (everything ? ", all" : "");
            // Two empty lists would compare equal, so at least one row is required.
            EXPECT_GE(listed.size(), 1u) << c.movedKey;
        }
    }
}

TEST_F(ReorganizeCandidates_Integration, ActionDestinationsMatchAWalkOfTheCacheInAProjectAndInTheInbox) {
    TQMProjectInfo* house = project("House");
    settle();
    // Three levels below the project: "Paint", "Buy paint" and "Brushes". "Gutters" and "Done
    // already" are completed, one nested and one directly under the project's task.
    TQMTask* paint = actionIn("Paint", 1, house->task());
    TQMTask* buyPaint = actionIn("Buy paint", 1, paint);
    actionIn("Brushes", 1, buyPaint);
    actionIn("Walls", 2, paint);
    TQMTask* roof = actionIn("Roof", 2, house->task());
    actionIn("Gutters", 1, roof, true);
    actionIn("Done already", 3, house->task(), true);
    // Both inbox items are settled before "Stamps" is added, since actionIn asks whether its
    // parent is in the inbox.
    TQMTask* letters = task("Letters", {{TQMRankKey, rank(1).get()}, {TQMInInboxKey, NSNumber::numberWithBool(true).get()}});
    TQMTask* parcel = task("Parcel", {{TQMRankKey, rank(2).get()}, {TQMInInboxKey, NSNumber::numberWithBool(true).get()}});
    settle();
    actionIn("Stamps", 1, letters);

    Ref<ActionReorganizeController> picker = make<ActionReorganizeController>();
    // Covers a nested action with a child, one whose child is completed, one with two levels below
    // it, an inbox item without children and one with a child.
    const struct {
        TQMTask* moved;
        const char* key;
    } cases[] = {{buyPaint, "Buy paint"}, {roof, "Roof"}, {paint, "Paint"}, {parcel, "Parcel"}, {letters, "Letters"}};
    for (const auto& c : cases) {
        picker->setAction(c.moved);
        const Rows listed = candidates(picker.get());
        // Dropped rows are not asked for here; the list styles are not varied for actions.
        EXPECT_EQ(listed, walked("action", c.key, false)) << c.key;
    }
    // The walk itself, once, among this test's own inbox items (the new database has more).
    picker->setAction(parcel);
    Rows own = candidates(picker.get());
    // The colon in the suffix makes the whole name match, and erase_if keeps the remaining rows in
    // order. What is left shows that "Letters" is listed at level 1 with its child one level
    // deeper, right after it.
    std::erase_if(own, [](const std::string& row) { return !row.ends_with(":Letters") && !row.ends_with(":Stamps"); });
    EXPECT_EQ(own, (Rows{"1:Letters", "2:Stamps"}));
}

}  // namespace
