/*
 * Checks the order in which folder children are listed, how moves change that order, and which
 * tasks count as empty when they are deleted. Objects are made through the store fixture with a
 * short key each, and the results are compared as lists of those keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TQMRankSortDescriptors.h"
#include "model/TestSupport/TQMStoreTest.h"

using namespace tqm_test;

namespace {

class TQMFolderChildrenTest : public TQMStoreTest {
protected:
    // Keeps the order of the array, which is what these tests are about.
    static Keys orderOf(NSArray* objects) {
        Keys keys;
        for (NSObject* object : *objects)
            keys.push_back(keyOf(object));
        return keys;
    }
    static Ref<NSNumber> rank(int32_t value) { return NSNumber::numberWithInt(value); }
};

TEST_F(TQMFolderChildrenTest, ListsProjectsAndSubfoldersTogetherInRankOrderAndMovesAmongThem) {
    TQMFolder* top = folderObject("top", {{TQMRankKey, rank(20)}});
    project("p1", {{TQMRankKey, rank(10)}});
    project("p2", {{TQMRankKey, rank(30)}});
    // Has no rank of its own; as the only child of top its place is certain until p3 joins it.
    TQMFolder* inner = folderObject("inner");
    TQMProjectInfo* last = project("p3", {{TQMFolderKey, inner}, {TQMRankKey, rank(5)}});
    project("p4", {{TQMFolderKey, inner}, {TQMRankKey, rank(1)}});
    inner->setParent(top);
    ASSERT_TRUE(save());

    // The ranks 10, 20 and 30 put the folder between the two projects, which shows that both kinds
    // are sorted together.
    EXPECT_EQ(orderOf(TQMFolderChildrenSortedByRank(context, nullptr)), (Keys{"p1", "top", "p2"}));
    EXPECT_EQ(orderOf(TQMFolderChildrenSortedByRankExcluding(context, nullptr, top)), (Keys{"p1", "p2"}));
    EXPECT_EQ(orderOf(TQMFolderChildrenSortedByRank(context, top)), (Keys{"inner"}));
    EXPECT_EQ(orderOf(TQMFolderProjectsSortedByRank(context, inner)), (Keys{"p4", "p3"}));

    // The last project of a folder moved to the front ranks before every other section.
    TQMMoveObjectInFolder(context, inner, last, 0);
    // p3 had rank 5 and p4 rank 1, so the move must have given out new ranks. No save is needed,
    // as the listing processes pending changes itself.
    EXPECT_EQ(orderOf(TQMFolderChildrenSortedByRank(context, inner)), (Keys{"p3", "p4"}));

    // A project moved into another folder lands at its end.
    TQMMoveObjectToEndOfFolder(context, top, last);
    EXPECT_EQ(orderOf(TQMFolderChildrenSortedByRank(context, top)), (Keys{"inner", "p3"}));

    // A folder cannot move into its own subfolder.
    TQMMoveObjectToEndOfFolder(context, inner, top);
    EXPECT_EQ(top->parent(), nullptr);
}

// By rank the moved objects are c (20) and a (50), those that stay b (10) and d (90). The list is
// filled as a, c, so the expected end c, a shows that rank decides and not the order of the list.
TEST_F(TQMFolderChildrenTest, MovingToTheEndByRankKeepsTheMovedObjectsOrder) {
    Ref<NSMutableSet> siblings = NSMutableSet::set();
    Ref<NSMutableArray> moved = NSMutableArray::array();
    for (auto [key, value, moves] : {std::tuple{"a", 50, true}, {"b", 10, false}, {"c", 20, true}, {"d", 90, false}}) {
        TQMTask* sibling = task(key, {{TQMRankKey, rank(value)}});
        siblings->addObject(sibling);
        if (moves)
            moved->addObject(sibling);
    }
    TQMMoveObjectsToEndByRank(siblings, moved);
    // Sorted afresh from the unordered set, so the check reads the stored ranks and not the order
    // of the moved array.
    Ref<NSArray> all = siblings->allObjects()->sortedArrayUsingDescriptors(TQMRankSortDescriptors());
    EXPECT_EQ(orderOf(all), (Keys{"b", "d", "c", "a"}));
}

TEST_F(TQMFolderChildrenTest, OnlyTasksThatHoldNothingAreDeletedAsEmpty) {
    TQMTask* parent = task("parent", {{TQMNameKey, NS("")}});
    TQMTask* emptyChild = task("empty", {{TQMNameKey, NS("")}});
    TQMTask* withContext = task("with-context", {{TQMNameKey, NS("")}, {TQMContextKey, contextObject("c")}});
    TQMTask* withAttachment = task("with-attachment", {{TQMNameKey, NS("")}});
    insert(TQMAttachmentEntityName, "file", {{TQMNameKey, NS("file")}, {TQMTaskKey, withAttachment}});
    // The task with the attachment stays outside this tree and is checked alone, so it cannot be
    // what keeps the parent.
    for (TQMTask* child : {emptyChild, withContext})
        child->setParent(parent);

    // The context of one child keeps that child and with it the parent, yet the empty sibling is
    // still deleted.
    EXPECT_FALSE(parent->recursiveDeleteIfEmpty());
    EXPECT_TRUE(emptyChild->hasBeenDeletedOrInvalidated());
    EXPECT_FALSE(withContext->hasBeenDeletedOrInvalidated());
    EXPECT_FALSE(withAttachment->recursiveDeleteIfEmpty());

    // Without its context the child holds nothing more, so the second call removes it together
    // with the parent.
    withContext->setValue_forKey(nullptr, TQMContextKey);
    EXPECT_TRUE(parent->recursiveDeleteIfEmpty());
    EXPECT_TRUE(withContext->hasBeenDeletedOrInvalidated());
}

}  // namespace
