/*
 * Tests how a tree controller keeps a sorted tree of nodes in step with a model of scored items,
 * and how selection, editing, check box states and associated trees act on it. The cases change
 * model items directly, then let the run loop turn or call arrangeTree, and compare the result
 * with a compact string such as "root(b a(a2 a1))", where brackets hold children in display order.
 * Between the change and the pass they also check what is still queued, since much of the
 * behaviour lies in when work happens. Content is set to null at the end so that model and
 * controller part while both exist.
 */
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
    // Declared first because the initialisers of a and b call add on it, and members are
    // initialised in the order of their declaration.
    Ref<TestOutlineItem> root = make<TestOutlineItem>("root");
    // The scores run against the order of adding: b (1) sorts before a (2), and a2 (4) before a1
    // (5), so an unsorted tree cannot pass for a sorted one.
    TestOutlineItem* a = root->add("a", 2);
    TestOutlineItem* b = root->add("b", 1);
    TestOutlineItem* a1 = a->add("a1", 5);
    TestOutlineItem* a2 = a->add("a2", 4);
    Ref<TestTreeController> controller = make<TestTreeController>();

    SmallOutline() {
        // Key path and sort descriptors are in place before the content arrives.
        // populateDescendants comes last because it starts from the root node that the content
        // brings.
        controller->setChildrenKeyPath(NS("children"));
        controller->setSortDescriptors(sortByScoreThenName());
        controller->setContent(root);
        controller->rootNode()->populateDescendants();
    }
    // A destructor body runs before the members are destroyed, so the content is taken away while
    // root and controller are both still alive.
    ~SmallOutline() { controller->setContent(nullptr); }
    // Searches depth first, a parent before its children, and compares the item behind each node.
    // The answer is null when no node stands for the item; the controller must have content,
    // because the search starts at its root node.
    ZWTreeNode* node(TestOutlineItem* item) {
        // A std::function gives the lambda a name by which it can call itself.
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
    // With a1 at 0 and a2 at 4 the sorted order under a becomes a1 a2, so this test has one change
    // of order and one new child waiting together.
    outline.b->add("b1", 3);
    EXPECT_TRUE(outline.controller->arrangeTreeQueued());
    // The new child b1 shows at once, but a1 still stands behind a2: only the sorting waits for
    // the pass.
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b(b1) a(a2 a1))");
    runLoopTurn();
    EXPECT_FALSE(outline.controller->arrangeTreeQueued()) << "one pass took both changes";
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b(b1) a(a1 a2))");
    // Nothing queued: a call only arranges the associated trees and cleans the selection.
    int passes = outline.controller->passes;
    outline.controller->arrangeTree();
    EXPECT_EQ(outline.controller->passes, passes);

    // One removal below the root and one directly under it. Taking out b takes its child b1 along,
    // which leaves root(a(a1)).
    outline.a->removeChild(outline.a2);
    outline.root->removeChild(outline.b);
    runLoopTurn();
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(a(a1))");
}

TEST(ZWTreeController, SameContentChangesNothingAndNoContentClearsTreeAndSelection) {
    SmallOutline outline;
    // The address of the root node serves as proof: setting the same content again must not build
    // a new tree, so the pointer has to stay equal.
    ZWTreeNode* root = outline.controller->rootNode();
    outline.controller->setContent(outline.root);
    EXPECT_EQ(outline.controller->rootNode(), root);

    outline.controller->setSelectedNodes(NSSet::setWithObject(outline.node(outline.a)));
    outline.controller->setContent(nullptr);
    EXPECT_EQ(outline.controller->rootNode(), nullptr);
    // Dropping the content removes the root node at once but leaves the selected node in the
    // selection. The arrangeTree call below cleans it out, even with no tree to arrange.
    EXPECT_EQ(outline.controller->selectedNodes()->count(), 1u);
    outline.controller->arrangeTree();
    EXPECT_EQ(outline.controller->selectedNodes()->count(), 0u);
}

TEST(ZWTreeController, SortingWaitsWhileAnEditorWorks) {
    SmallOutline outline;
    Ref<NSObject> editor = make<NSObject>();
    outline.controller->objectDidBeginEditing(editor);
    // The same editor begins twice but ends only once below, and editing is over then: an editor
    // is registered, not counted.
    outline.controller->objectDidBeginEditing(editor);
    // A score of 9 puts a2 behind a1 (5), so the delayed sort has a visible effect to wait for.
    outline.a2->setScoreValue(9);
    runLoopTurn();
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b a(a2 a1))");
    // The turn of the run loop has passed without sorting, and the request is kept for the end of
    // editing instead of being lost.
    EXPECT_TRUE(outline.controller->hasDelayedSortingQueued());
    outline.controller->objectDidEndEditing(editor);
    EXPECT_FALSE(outline.controller->isEditing());
    // Ending the edit does not sort on the spot in this test's terms; the order is checked after
    // one more turn.
    runLoopTurn();
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b a(a1 a2))");
}

TEST(ZWTreeController, TogglesCheckBoxStatesFromTheFirstDecisiveNode) {
    SmallOutline outline;
    // The toggles below pass a null key path, which makes the controller fall back on this one.
    outline.controller->statusKeyPath = NS("done");
    ZWTreeNode* a1 = outline.node(outline.a1);
    ZWTreeNode* a2 = outline.node(outline.a2);
    ZWTreeNode* b = outline.node(outline.b);
    // Only a2 gets a value. If a1, which has none, decided instead, both would become done, so the
    // outcome shows which node was asked.
    outline.a2->setDone(ZWOneOfOnePopulation::shared());
    // a2 comes first by index path, and it is all done: both become none.
    EXPECT_TRUE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::setWithObjects({a1, a2}), nullptr));
    EXPECT_EQ(outline.a1->done(), ZWZeroOfOnePopulation::shared());
    EXPECT_EQ(outline.a2->done(), ZWZeroOfOnePopulation::shared());
    // b comes first, and without a value its state is some: all become done.
    EXPECT_TRUE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::setWithObjects({a1, a2, b}), nullptr));
    for (TestOutlineItem* item : {outline.a1, outline.a2, outline.b})
        EXPECT_EQ(item->done(), ZWOneOfOnePopulation::shared());
    // Of a parent and its child, only the child counts.
    EXPECT_TRUE(outline.controller->toggleStatusOnNodes_forKeyPath(
        NSSet::setWithObjects({outline.node(outline.a), a1}), nullptr));
    EXPECT_EQ(outline.a1->done(), ZWZeroOfOnePopulation::shared());
    // The parent a was in the set but is left without a value, while a1 went from done to none.
    EXPECT_EQ(outline.a->done(), nullptr);

    // With neither a status key path nor one in the call there is nothing to toggle: the answer is
    // false and b stays without a value.
    outline.controller->statusKeyPath = nullptr;
    outline.b->setDone(nullptr);
    EXPECT_FALSE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::setWithObject(b), nullptr));
    EXPECT_EQ(outline.b->done(), nullptr);
    // An empty set also answers false, even though the key path is given.
    EXPECT_FALSE(outline.controller->toggleStatusOnNodes_forKeyPath(NSSet::set(), NS("done")));
    // States 0 and 3 lead to 1, states 1 and 2 lead to 3. Toggling again and again therefore swaps
    // between 1 and 3.
    for (NSInteger state : {0, 1, 2, 3})
        EXPECT_EQ(ZWTreeController::populationStateToToggleFromPopulationState(state), state == 0 || state == 3 ? 1 : 3);
}

TEST(ZWTreeController, EditHooksAnswerUserCancelledAndLeaveTheTreeAsItWas) {
    SmallOutline outline;
    ZWTreeNode* a1 = outline.node(outline.a1);
    // The error variable goes in already filled, so the test can tell whether the controller
    // replaces the earlier error or chains it beneath its own.
    Ref<NSError> error = KZMakeErrorWithUserInfoPairs(nullptr, NS("caller"), 1, nullptr, 0);
    EXPECT_FALSE(outline.controller->moveNodes_toLocation_error(NSArray::arrayWithObject(a1),
                                                                 ZWTreeLocation{outline.node(outline.b), 0}, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqual(NSCocoaErrorDomain));
    EXPECT_EQ(error->code(), NSUserCancelledError);
    EXPECT_TRUE(hasUnderlyingErrorDomain_code(error, NS("caller"), 1)) << "the caller's error stays underneath";
    // The error pointer may be null; the refusal is then known by the return value alone.
    EXPECT_FALSE(outline.controller->ungroupNodes_error(NSArray::arrayWithObject(outline.node(outline.a)), nullptr));
    EXPECT_EQ(visibleTree(outline.controller->rootNode()), "root(b a(a2 a1))");
    // The string above shows the nodes, this count the model: a refused edit must leave both
    // alone.
    EXPECT_EQ(outline.a->children()->count(), 2u);

    // Reset so that the code checked next can only come from the deletion.
    error = nullptr;
    EXPECT_FALSE(outline.controller->deleteNodes_selectingNode_error(NSArray::arrayWithObject(a1), nullptr, &error));
    EXPECT_EQ(error->code(), NSUserCancelledError);
    EXPECT_EQ(outline.controller->performSplitSelection_shouldCreateAsChild_error(nullptr, false, nullptr), nullptr);
}

namespace {

class TestUndeletableController : public TestTreeController {
    VORN_DECLARE_CLASS(TestUndeletableController)
public:
    // Refuses every node, so a deletion is left with nothing to delete. That failure carries its
    // own domain and code, unlike the cancelled answer of the edit hooks.
    bool canDeleteNode(ZWTreeNode*) override { return false; }
};

}  // namespace

VORN_DEFINE_CLASS(TestUndeletableController, TestTreeController)

TEST(ZWTreeController, DeletingWhenNothingMayBeDeletedFailsWithCode3) {
    // SmallOutline fixes the class of its controller, so this outline is built by hand and has to
    // clear its content by hand at the end.
    Ref<TestOutlineItem> root = make<TestOutlineItem>("root");
    root->add("x");
    Ref<TestUndeletableController> controller = make<TestUndeletableController>();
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

TEST(ZWTreeController, ASelectedNodeWhoseObjectMovedIsReplacedAfterThePass) {
    SmallOutline outline;
    // The path of an item is found by searching the model from the root.
    outline.controller->pathForObject = [&outline](NSObject* object) -> Ref<NSArray> {
        // Depth-first search that keeps the chain from below the root to the current item in path.
        // After the move it tries a, then a2, drops both, and ends with [b, a1]. The root itself
        // is not part of a path, and asking for it finds nothing.
        std::function<bool(TestOutlineItem*, NSMutableArray*)> search = [&](TestOutlineItem* from, NSMutableArray* path) {
            Ref<NSArray> children = from->children()->allObjects();
            for (const id& child : *children) {
                path->addObject(child);
                if (child.get() == object || search(static_cast<TestOutlineItem*>(child.get()), path))
                    return true;
                // Without this step the siblings tried in vain would stay in the path ahead of the
                // right one.
                path->removeLastObject();
            }
            return false;
        };
        Ref<NSMutableArray> path = NSMutableArray::array();
        // An item that is no longer in the model gives null, not an empty path.
        return search(outline.root, path) ? Ref<NSArray>(path) : nullptr;
    };
    ZWTreeNode* before = outline.node(outline.a1);
    outline.controller->setSelectedNodes(NSSet::setWithObject(before));
    // This Ref keeps the item alive between removeChild and addChild, when no parent holds it.
    Ref<TestOutlineItem> moving = outline.a1;
    outline.a->removeChild(moving);
    outline.b->addChild(moving);
    runLoopTurn();
    ASSERT_EQ(outline.controller->selectedNodes()->count(), 1u);
    auto* after = static_cast<ZWTreeNode*>(outline.controller->selectedNodes()->anyObject());
    // The item is the same but its node is not, so a node pointer kept from before the move no
    // longer names the selected row.
    EXPECT_NE(after, before);
    EXPECT_EQ(itemOf(after), moving.get());
    EXPECT_EQ(itemOf(after->parentNode()), outline.b);
    EXPECT_TRUE(outline.controller->selectedObjects()->containsObject(moving));
    EXPECT_EQ(outline.controller->nodeForObject(moving), after);
}

TEST(ZWTreeController, SelectionChangesAreAnnouncedWithTheirDependents) {
    SmallOutline outline;
    struct TestCounter : NSObject {
        std::vector<std::string> keys;
        // Only the key path is kept, so the size of keys counts notices across the three observed
        // keys.
        void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary*, void*) override {
            keys.push_back(keyPath->UTF8String());
        }
    };
    Ref<TestCounter> counter = make<TestCounter>();
    for (NSString* key : {NS("selectedNodes"), NS("topSelectedNodes"), NS("selectedObjects")})
        outline.controller->addObserver_forKeyPath_options_context(counter, key, NSKeyValueObservingOptionNew, nullptr);
    ZWTreeNode* a = outline.node(outline.a);
    ZWTreeNode* a1 = outline.node(outline.a1);
    outline.controller->addSelectedNodesObject(a);
    // Adding a second time changes nothing, so the count below stays at three, one for each key.
    outline.controller->addSelectedNodesObject(a);
    EXPECT_EQ(counter->keys.size(), 3u) << "one change of the selection and its two observed dependents";
    outline.controller->addSelectedNodes(NSSet::setWithObjects({a, a1}));
    // Both a and a1 are selected, but a1 lies under a, so only a counts as a top node.
    EXPECT_EQ(outline.controller->topSelectedNodes()->count(), 1u);
    EXPECT_TRUE(outline.controller->canDeleteSelectedNodes());
    outline.controller->removeSelectedNodes(NSSet::setWithObject(outline.node(outline.b)));
    EXPECT_EQ(counter->keys.size(), 6u) << "removing what is not selected announces nothing";
    outline.controller->setSelectedNodes(NSSet::setWithObjects({a, a1}));
    EXPECT_EQ(counter->keys.size(), 6u) << "the same selection again announces nothing";
    // A null set is taken as an empty selection.
    outline.controller->setSelectedNodes(nullptr);
    EXPECT_EQ(outline.controller->selectedNodes()->count(), 0u);
    EXPECT_TRUE(ZWTreeController::keyPathsForValuesAffectingValueForKey(NS("selectedObjects"))->containsObject(NS("selectedNodes")));
    // The counter is declared after the outline and so is released first; its observations are
    // taken off before that.
    for (NSString* key : {NS("selectedNodes"), NS("topSelectedNodes"), NS("selectedObjects")})
        outline.controller->removeObserver_forKeyPath(counter, key);
}

TEST(ZWTreeController, AssociatedTreesAreCountedAndArrangedFirst) {
    SmallOutline first, second;
    first.controller->addAssociatedTree(second.controller);
    first.controller->addAssociatedTree(second.controller);
    // Two additions need two removals: after this one the trees are still associated, and the
    // removal further down ends it.
    first.controller->removeAssociatedTree(second.controller);
    EXPECT_TRUE(first.controller->isAssociatedWithTree(second.controller));
    // Trees associated with each other do not arrange each other without end.
    second.controller->addAssociatedTree(first.controller);
    second.a2->setScoreValue(9);
    first.controller->arrangeTree();
    // No turn of the run loop lies between: arranging the first tree has done the second tree's
    // queued work at once.
    EXPECT_FALSE(second.controller->arrangeTreeQueued());
    EXPECT_EQ(visibleTree(second.controller->rootNode()), "root(b a(a1 a2))");
    first.controller->removeAssociatedTree(second.controller);
    EXPECT_FALSE(first.controller->isAssociatedWithTree(second.controller));
    second.controller->removeAssociatedTree(first.controller);
    EXPECT_EQ(second.controller->associatedTrees()->count(), 0u);
}
