#include "outline-types/DataTypes/ZWTreeController.h"

#include <gtest/gtest.h>

#include "foundation/Base/KZError.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "outline-types/DataTypes/ZWTreeErrors.h"
#include "outline-types/TestSupport/OutlineTestModel.h"

using namespace vorn_test;

namespace {

// A root with two groups and leaves; the controller sorts by score, then name.
struct SmallOutline {
    Ref<OutlineItem> root = make<OutlineItem>("root");
    OutlineItem* a = root->add("a", 2);
    OutlineItem* b = root->add("b", 1);
    OutlineItem* a1 = a->add("a1", 5);
    OutlineItem* a2 = a->add("a2", 4);
    Ref<TestTreeController> controller = make<TestTreeController>();

    SmallOutline() {
        controller->setChildrenKeyPath(NS("children"));
        controller->setSortDescriptors(sortByScoreThenName());
        controller->setContent(root);
        controller->rootNode()->populateDescendants();
    }
    ~SmallOutline() { controller->setContent(nullptr); }
    ZWTreeNode* node(OutlineItem* item) {
        std::function<ZWTreeNode*(ZWTreeNode*)> find = [&](ZWTreeNode* from) -> ZWTreeNode* {
            if (itemOf(from) == item)
                return from;
            Ref<NSArray> children = from->childNodes();
            for (const id& child : *children)
                if (ZWTreeNode* found = find(static_cast<ZWTreeNode*>(child.get())))
                    return found;
            return nullptr;
        };
        return find(controller->rootNode());
    }
};

}  // namespace

TEST(ZWTreeController, BuildsASortedTreeAndFollowsModelChangesOnTheNextTurn) {
    SmallOutline outline;
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b a(a2 a1))");

    // Changes wait for the next turn of the run loop, and two of them cost one pass.
    outline.a1->setScoreValue(0);
    outline.b->add("b1", 3);
    EXPECT_TRUE(outline.controller->arrangeTreeQueued());
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b(b1) a(a2 a1))");
    runLoopTurn();
    EXPECT_FALSE(outline.controller->arrangeTreeQueued()) << "one pass took both changes";
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b(b1) a(a1 a2))");
    // Nothing queued: a call only arranges the associated trees and cleans the selection.
    int passes = outline.controller->passes;
    outline.controller->arrangeTree();
    EXPECT_EQ(outline.controller->passes, passes);

    outline.a->removeChild(outline.a2);
    outline.root->removeChild(outline.b);
    runLoopTurn();
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(a(a1))");
}

TEST(ZWTreeController, SameContentChangesNothingAndNoContentClearsTreeAndSelection) {
    SmallOutline outline;
    ZWTreeNode* root = outline.controller->rootNode();
    outline.controller->setContent(outline.root);
    EXPECT_EQ(outline.controller->rootNode(), root);

    outline.controller->setSelectedNodes(NSSet::setWithObject(outline.node(outline.a)));
    outline.controller->setContent(nullptr);
    EXPECT_EQ(outline.controller->rootNode(), nullptr);
    EXPECT_EQ(outline.controller->selectedNodes()->count(), 1u);
    outline.controller->arrangeTree();
    EXPECT_EQ(outline.controller->selectedNodes()->count(), 0u);
}

TEST(ZWTreeController, SortingWaitsWhileAnEditorWorks) {
    SmallOutline outline;
    Ref<NSObject> editor = make<NSObject>();
    outline.controller->objectDidBeginEditing(editor);
    outline.controller->objectDidBeginEditing(editor);
    outline.a2->setScoreValue(9);
    runLoopTurn();
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b a(a2 a1))");
    EXPECT_TRUE(outline.controller->hasDelayedSortingQueued());
    outline.controller->objectDidEndEditing(editor);
    EXPECT_FALSE(outline.controller->isEditing());
    runLoopTurn();
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b a(a1 a2))");
}

TEST(ZWTreeController, TogglesCheckBoxStatesFromTheFirstDecisiveNode) {
    SmallOutline outline;
    outline.controller->statusKeyPath = NS("done");
    ZWTreeNode* a1 = outline.node(outline.a1);
    ZWTreeNode* a2 = outline.node(outline.a2);
    ZWTreeNode* b = outline.node(outline.b);
    outline.a2->setDone(ZWOneOfOnePopulation::shared());
    // a2 comes first by index path, and it is all done: both become none.
    EXPECT_TRUE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::setWithObjects({a1, a2}), nullptr));
    EXPECT_EQ(outline.a1->done(), ZWZeroOfOnePopulation::shared());
    EXPECT_EQ(outline.a2->done(), ZWZeroOfOnePopulation::shared());
    // b comes first, and without a value its state is some: all become done.
    EXPECT_TRUE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::setWithObjects({a1, a2, b}), nullptr));
    for (OutlineItem* item : {outline.a1, outline.a2, outline.b})
        EXPECT_EQ(item->done(), ZWOneOfOnePopulation::shared());
    // Of a parent and its child, only the child counts.
    EXPECT_TRUE(outline.controller->toggleStatusOnNodes_forKeyPath(
        NSSet::setWithObjects({outline.node(outline.a), a1}), nullptr));
    EXPECT_EQ(outline.a1->done(), ZWZeroOfOnePopulation::shared());
    EXPECT_EQ(outline.a->done(), nullptr);

    outline.controller->statusKeyPath = nullptr;
    outline.b->setDone(nullptr);
    EXPECT_FALSE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::setWithObject(b), nullptr));
    EXPECT_EQ(outline.b->done(), nullptr);
    EXPECT_FALSE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::set(), NS("done")));
    for (NSInteger state : {0, 1, 2, 3})
        EXPECT_EQ(ZWTreeController::populationStateToToggleFromPopulationState(state), state == 0 || state == 3 ? 1 : 3);
}

TEST(ZWTreeController, EditHooksAnswerUserCancelledAndLeaveTheTreeAsItWas) {
    SmallOutline outline;
    ZWTreeNode* a1 = outline.node(outline.a1);
    Ref<NSError> error = KZMakeErrorWithUserInfoPairs(nullptr, NS("caller"), 1, nullptr, 0);
    EXPECT_FALSE(outline.controller->moveNodes_toLocation_error(NSArray::arrayWithObject(a1),
                                                                 ZWTreeLocation{outline.node(outline.b), 0}, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqual(NSCocoaErrorDomain));
    EXPECT_EQ(error->code(), NSUserCancelledError);
    EXPECT_TRUE(hasUnderlyingErrorDomain_code(error, NS("caller"), 1)) << "the caller's error stays underneath";
    EXPECT_FALSE(outline.controller->ungroupNodes_error(NSArray::arrayWithObject(outline.node(outline.a)), nullptr));
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b a(a2 a1))");
    EXPECT_EQ(outline.a->children()->count(), 2u);

    error = nullptr;
    EXPECT_FALSE(outline.controller->deleteNodes_selectingNode_error(NSArray::arrayWithObject(a1), nullptr, &error));
    EXPECT_EQ(error->code(), NSUserCancelledError);
    EXPECT_EQ(outline.controller->performSplitSelection_shouldCreateAsChild_error(nullptr, false, nullptr), nullptr);
}

namespace {

class UndeletableController : public TestTreeController {
    VORN_DECLARE_CLASS(UndeletableController)
public:
    bool canDeleteNode(ZWTreeNode*) override { return false; }
};

}  // namespace

VORN_DEFINE_CLASS(UndeletableController, TestTreeController)

TEST(ZWTreeController, DeletingWhenNothingMayBeDeletedFailsWithCode3) {
    Ref<OutlineItem> root = make<OutlineItem>("root");
    root->add("x");
    Ref<UndeletableController> controller = make<UndeletableController>();
    controller->setChildrenKeyPath(NS("children"));
    controller->setContent(root);
    Ref<NSArray> nodes = controller->rootNode()->childNodes();
    Ref<NSError> error;
    EXPECT_FALSE(controller->deleteNodes_selectingNode_error(nodes, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqual(ZWDataTypesErrorDomain));
    EXPECT_EQ(error->code(), 3);
    EXPECT_TRUE(error->localizedDescription()->isEqual(NS("No nodes were deletable.")));
    EXPECT_FALSE(controller->deleteNodes_selectingNode_error(nodes, nullptr, nullptr));
    controller->setContent(nullptr);
}
