/*
 * Checks tree nodes built by a controller over a small outline model: visibility, transient
 * children, ordering, traversal, change notices, check box states, summaries and very large trees.
 * A test adds items to the model, calls show() to set the content and load the visible subtree,
 * then changes the model or a node and reads the other side. Summary values, notices and
 * arrangement marks are read directly after a change. Re-sorting and re-splitting wait for the
 * next turn of the run loop, so tests that look at their result call runLoopTurn() first. The
 * nodes belong to the controller's content and are used here through plain pointers, so they serve
 * only while that content is set.
 */
#include "outline-types/DataTypes/ZWTreeNode.h"

#include <gtest/gtest.h>

#include "outline-types/DataTypes/ZWStateSummary.h"
#include "outline-types/DataTypes/ZWTotalSummary.h"
#include "outline-types/TestSupport/OutlineTestModel.h"
#include "platform/Foundation/NSIndexPath.h"

using namespace vorn_test;

namespace {

// Names choose the level: "-" hidden, "~" neutral, anything else visible.
NSInteger levelByName(ZWTreeNode* node) {
    // An empty name is allowed: its first character then reads as the terminating null, which
    // matches neither mark and so counts as visible.
    std::string name = itemOf(node)->name()->UTF8String();
    if (name[0] == '-')
        return ZWTreeNodeVisibilityHidden;
    return name[0] == '~' ? ZWTreeNodeVisibilityNeutral : ZWTreeNodeVisibilityVisible;
}

// Holds the root model object and the controller for one test. Nothing is shown until show() is
// called, which lets a test fill the model and choose the visibility function first.
struct Outline {
    Ref<TestOutlineItem> root = make<TestOutlineItem>("root");
    Ref<TestTreeController> controller = make<TestTreeController>();

    // The key path and the sort order are in place before any content, so the first load already
    // finds and sorts the children by them.
    Outline() {
        controller->setChildrenKeyPath(NS("children"));
        controller->setSortDescriptors(sortByScoreThenName());
    }
    // The body of a destructor runs before the members are destroyed, so the nodes are torn down
    // while the controller and the root object still exist.
    ~Outline() { controller->setContent(nullptr); }
    // Children load on demand, so the whole visible subtree is loaded here; afterwards the tests
    // can read hidden children, whose getter loads nothing itself.
    ZWTreeNode* show() {
        controller->setContent(root);
        controller->rootNode()->populateDescendants();
        return controller->rootNode();
    }
    // Finds the node in two steps: the name picks a model object among the current children of the
    // node's item, and the object picks the node. An item that was renamed must therefore be asked
    // for by its new name. Both groups are searched, so a hidden child is found as well; null
    // means neither group has it.
    ZWTreeNode* child(ZWTreeNode* node, const char* name) {
        for (ZWTreeNode* found : {node->childNodeRepresentingObject(byName(node, name)),
                                  node->hiddenChildNodeRepresentingObject(byName(node, name))})
            if (found)
                return found;
        return nullptr;
    }
    // With two children of the same name, the first in the array wins, so siblings need distinct
    // names.
    static NSObject* byName(ZWTreeNode* node, const char* name) {
        Ref<NSArray> items = itemOf(node)->children()->allObjects();
        for (const id& item : *items)
            if (static_cast<TestOutlineItem*>(item.get())->name()->isEqual(NSString::stringWithUTF8String(name)))
                return item;
        return nullptr;
    }
};

// Counts the notices an observer receives, by key and by whether they came before the change.
class NoticeCounter : public NSObject {
public:
    int before = 0, after = 0;
    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary* change, void*) override {
        // The prior entry is present only in a notice sent ahead of the change, so a missing entry
        // counts as after.
        auto* prior = cast<NSNumber>(change->objectForKey(NSKeyValueChangeNotificationIsPriorKey));
        (prior && prior->boolValue() ? before : after)++;
    }
};

}  // namespace

TEST(ZWTreeNode, VisibilityFollowsTheLevelsOfAncestorsAndDescendants) {
    Outline outline;
    // Set before show(), so the first load already splits the children by these levels.
    outline.controller->visibility = levelByName;
    TestOutlineItem* quiet = outline.root->add("~quiet", 1);
    quiet->add("-secret");
    TestOutlineItem* busy = outline.root->add("~busy", 2);
    busy->add("-private");
    TestOutlineItem* shown = busy->add("shown");
    outline.root->add("-hidden", 3);
    ZWTreeNode* root = outline.show();

    // ~quiet has only a hidden child, so its neutral level does not make it show; ~busy is carried
    // by its visible child.
    EXPECT_EQ(visibleTree(root), "root(~busy(shown))");
    ZWTreeNode* hidden = outline.child(root, "-hidden");
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(root->hiddenChildNodes()->containsObject(hidden));
    EXPECT_EQ(hidden->indexPath(), nullptr);
    EXPECT_FALSE(hidden->isVisibleFromRoot());
    ZWTreeNode* busyNode = outline.child(root, "~busy");
    EXPECT_TRUE(outline.child(busyNode, "shown")->isVisibleFromRoot());
    // Only visible children are counted: ~quiet and -hidden take no index, so ~busy is child 0 of
    // the root although its score is 2, and its own child is again 0.
    EXPECT_TRUE(outline.child(busyNode, "shown")->indexPath()->isEqual(make<NSIndexPath>(std::vector<NSUInteger>{0, 0})));

    // The visible descendant goes: its neutral parent goes with it on the same pass.
    shown->setName(NS("-shown"));
    // The rename does not move nodes at once. The pass it queues runs on this turn, and only then
    // can the tree be compared.
    runLoopTurn();
    EXPECT_EQ(visibleTree(root), "root");
    EXPECT_TRUE(root->hiddenChildNodes()->containsObject(busyNode));

    // Under a visible ancestor a neutral node shows.
    outline.root->setName(NS("root"));
    // ~quiet itself now gets level 2, while ~busy stays neutral over hidden children, so ~quiet
    // alone is left to show.
    outline.controller->visibility = [](ZWTreeNode* node) {
        return itemOf(node)->name()->isEqual(NS("~quiet")) ? ZWTreeNodeVisibilityVisible : levelByName(node);
    };
    ZWTreeNode* quietNode = outline.child(root, "~quiet");
    // No model value has changed that would mark the node, so it is marked by hand; without this
    // the new level would not be asked for.
    quietNode->setNeedsArrangement();
    runLoopTurn();
    EXPECT_EQ(visibleTree(root), "root(~quiet)");
    EXPECT_EQ(quietNode->_localVisibility(), ZWTreeNodeVisibilityVisible);
}

TEST(ZWTreeNode, ATransientChildShowsWhateverTheControllerSays) {
    Outline outline;
    // Hidden is the answer for every node, so a child that still shows can owe it only to its
    // transient level, 3.
    outline.controller->visibility = [](ZWTreeNode*) { return ZWTreeNodeVisibilityHidden; };
    ZWTreeNode* root = outline.show();
    Ref<TestOutlineItem> group = make<TestOutlineItem>("new group");
    ZWTreeNode* transient = root->addTransientChildObject(group);
    ASSERT_TRUE(transient);
    EXPECT_TRUE(transient->isTransientlyAdded());
    EXPECT_EQ(transient->_localVisibility(), ZWTreeNodeVisibilityTransient);
    EXPECT_EQ(visibleTree(root), "root(new group)");
    EXPECT_TRUE(outline.controller->transientlyAddedNodes()->containsObject(transient));

    // Once the model holds the object, the node is a real one.
    outline.controller->visibility = nullptr;
    outline.root->addChild(group);
    // Read without a run loop turn: the mark and the controller's record of the node go as soon as
    // the model's add arrives.
    EXPECT_FALSE(transient->isTransientlyAdded());
    EXPECT_EQ(outline.controller->transientlyAddedNodes()->count(), 0u);
    // One child, not two: the transient node is taken over for the object instead of a second node
    // being made beside it.
    EXPECT_EQ(root->countOfChildNodes(), 1u);

    // This object never enters the model, so removing its node leaves nothing to bring it back on
    // the next pass.
    Ref<TestOutlineItem> other = make<TestOutlineItem>("other");
    ZWTreeNode* second = root->addTransientChildObject(other);
    root->removeTransientChildNode(second);
    runLoopTurn();
    EXPECT_EQ(visibleTree(root), "root(new group)");
}

TEST(ZWTreeNode, ChildrenAreASetOrNothing) {
    Outline outline;
    outline.root->add("a");
    ZWTreeNode* root = outline.show();
    // An array is neither a set nor nothing, so it is refused with an exception.
    EXPECT_THROW(root->setModelChildren(NSArray::arrayWithObject(outline.root)), NSException);
    root->setModelChildren(nullptr);
    EXPECT_EQ(root->countOfChildNodes(), 0u);
    EXPECT_TRUE(root->isLeaf());
    EXPECT_THROW(root->insertObject_inModelChildrenAtIndex(outline.root, 0), NSException);
}

TEST(ZWTreeNode, TopAndBottomNodesAndOrderByIndexPath) {
    Outline outline;
    TestOutlineItem* a = outline.root->add("a", 1);
    a->add("a1");
    outline.root->add("b", 2);
    ZWTreeNode* root = outline.show();
    ZWTreeNode* aNode = outline.child(root, "a");
    ZWTreeNode* a1Node = outline.child(aNode, "a1");
    ZWTreeNode* bNode = outline.child(root, "b");

    // The descendant stands first, so the top node cannot be found by simply taking the first
    // element.
    Ref<NSArray> both = NSArray::arrayWithObjects({a1Node, aNode});
    EXPECT_EQ(ZWTreeNode::topNodesForNodes(both)->objectAtIndex(0), aNode);
    EXPECT_EQ(ZWTreeNode::topNodesForNodes(both)->count(), 1u);
    EXPECT_EQ(ZWTreeNode::bottomNodesForNodes(both)->objectAtIndex(0), a1Node);
    EXPECT_EQ(ZWTreeNode::bottomNodesForNodes(both)->count(), 1u);
    Ref<NSArray> single = NSArray::arrayWithObject(aNode);
    // Compared by address: a single node needs no filtering, and the same array comes back.
    EXPECT_EQ(ZWTreeNode::topNodesForNodes(single).get(), single.get());
    EXPECT_EQ(ZWTreeNode::bottomNodesForNodes(single).get(), single.get());

    // The index paths are a = {0}, a1 = {0, 0} and b = {1}. So a1 comes before b, since 0 < 1
    // decides at the first step, and b comes after a.
    EXPECT_EQ(aNode->compareByIndexPath(aNode), NSOrderedSame);
    EXPECT_EQ(a1Node->compareByIndexPath(bNode), NSOrderedAscending);
    EXPECT_EQ(bNode->compareByIndexPath(aNode), NSOrderedDescending);
    // Depth counts first here: a1 at depth 2 comes after b at depth 1, the opposite of the order
    // by index path.
    EXPECT_EQ(a1Node->compareByDepthAndIndexAmongSiblings(bNode), NSOrderedDescending);
    // Both are at depth 1, so the index decides, backwards: index 0 comes after index 1.
    EXPECT_EQ(aNode->compareByAscendingDepthAndDescendingIndexAmongSiblings(bNode), NSOrderedDescending);
    EXPECT_EQ(a1Node->depth(), 2u);
    EXPECT_EQ(a1Node->rootNode(), root);
    EXPECT_TRUE(a1Node->isDescendantOfNode(aNode));
    EXPECT_FALSE(bNode->isDescendantOfNode(aNode));
    EXPECT_EQ(root->nodeRepresentingObjectPath(a1Node->representedObjectPath()), a1Node);
}

TEST(ZWTreeNode, TraversalsSkipStopAndWalkInDocumentOrder) {
    Outline outline;
    TestOutlineItem* a = outline.root->add("a", 1);
    a->add("a1", 1);
    a->add("a2", 2);
    outline.root->add("b", 2)->add("b1");
    ZWTreeNode* root = outline.show();

    std::string seen;
    // Answers true so that it can also serve directly as a visitor, where false would stop the
    // walk.
    auto record = [&seen](ZWTreeNode* node) {
        seen += itemOf(node)->name()->UTF8String() + std::string(" ");
        return true;
    };
    // Skipping at a leaves out a1 and a2 only; the walk goes on with b and, not having been
    // stopped, answers true.
    EXPECT_TRUE(root->applyBlock([&](ZWTreeNode* node) {
        record(node);
        return itemOf(node)->name()->isEqual(NS("a")) ? ZWTreeNodeTraversalSkipChildren : ZWTreeNodeTraversalContinue;
    }));
    EXPECT_EQ(seen, "root a b b1 ");
    seen.clear();
    // Reversed turns round the order of siblings, but a parent still comes before its children.
    // The stop at a2 means a1 is never reached.
    EXPECT_FALSE(root->applyBlock_reversed(
        [&](ZWTreeNode* node) {
            record(node);
            return itemOf(node)->name()->isEqual(NS("a2")) ? ZWTreeNodeTraversalStop : ZWTreeNodeTraversalContinue;
        },
        true));
    EXPECT_EQ(seen, "root b b1 a a2 ");

    ZWTreeNode* aNode = outline.child(root, "a");
    ZWTreeNode* a2Node = outline.child(aNode, "a2");
    seen.clear();
    // Unlike applyBlock, this walk leaves the subtree it starts in and goes on to b and b1.
    EXPECT_TRUE(aNode->visitTreeReversed_visitor_shouldEnter(false, record));
    EXPECT_EQ(seen, "a a1 a2 b b1 ");
    seen.clear();
    // Here reversed means document order read backwards, so children come before their parent: a2
    // and a1 before a.
    EXPECT_TRUE(outline.child(outline.child(root, "b"), "b1")->visitTreeReversed_visitor_shouldEnter(true, record));
    EXPECT_EQ(seen, "b1 b a2 a1 a root ");
    seen.clear();
    // b and b1 come after a2 in document order, so a backward walk from a2 does not meet them.
    EXPECT_TRUE(a2Node->visitTreeReversed_visitor_shouldEnter(true, record));
    EXPECT_EQ(seen, "a2 a1 a root ");
    seen.clear();
    auto notIntoA = [](ZWTreeNode* node) { return !itemOf(node)->name()->isEqual(NS("a")); };
    // A node that is not entered is still visited itself: a is recorded, its children are not.
    EXPECT_TRUE(root->visitTreeReversed_visitor_shouldEnter(false, record, notIntoA));
    EXPECT_EQ(seen, "root a b b1 ");
    seen.clear();
    int visits = 0;
    // The visitor answers true for visits 1 and 2 and false for the third, which ends the walk at
    // exactly three.
    EXPECT_FALSE(root->visitTreeReversed_visitor_shouldEnter(false, [&visits](ZWTreeNode*) { return ++visits < 3; }));
    EXPECT_EQ(visits, 3);
}

TEST(ZWTreeNode, ChildNoticesGoOnlyToObserversAndNotForHiddenChildren) {
    Outline outline;
    outline.controller->visibility = levelByName;
    outline.root->add("a");
    TestOutlineItem* hidden = outline.root->add("-h");
    ZWTreeNode* root = outline.show();
    Ref<NoticeCounter> counter = make<NoticeCounter>();
    root->addObserver_forKeyPath_options_context(counter, NS("childNodes"), NSKeyValueObservingOptionNew, nullptr);

    outline.root->removeChild(hidden);
    EXPECT_EQ(counter->after, 0);
    // The set is dropped with its last member, so callers get null here and not an empty set.
    EXPECT_EQ(root->hiddenChildNodes(), nullptr);
    outline.root->add("b");
    EXPECT_EQ(counter->after, 1);
    // The counter is destroyed before the outline, so it must stop observing while both are alive.
    root->removeObserver_forKeyPath(counter, NS("childNodes"));
}

TEST(ZWTreeNode, ForwardsModelValuesAndTheirNotices) {
    Outline outline;
    TestOutlineItem* a = outline.root->add("a", 1);
    ZWTreeNode* root = outline.show();
    ZWTreeNode* node = outline.child(root, "a");
    EXPECT_TRUE(node->valueForKey(NS("name"))->isEqual(NS("a")));
    node->setValue_forKey(NS("renamed"), NS("name"));
    EXPECT_TRUE(a->name()->isEqual(NS("renamed")));
    // The name is a sort key, so the rename queued a pass. It has to run now, or the later check
    // that nothing is queued would see it.
    runLoopTurn();
    // The search ignores case and matches inside the text: NAME is found in renamed.
    EXPECT_TRUE(node->matchesStringSearchTerm_forKey(NS("NAME"), NS("name")));
    EXPECT_FALSE(node->matchesStringSearchTerm_forKey(NS("x"), NS("name")));
    // The score is 1, yet the term 1 does not match: the search does not look at the digits of a
    // number.
    EXPECT_FALSE(node->matchesStringSearchTerm_forKey(NS("1"), NS("score")));

    Ref<NoticeCounter> counter = make<NoticeCounter>();
    node->addObserver_forKeyPath_options_context(counter, NS("hours"),
                                                 NSKeyValueObservingOptionNew | NSKeyValueObservingOptionPrior, nullptr);
    a->setHours(NSNumber::numberWithInt(3));
    // The prior option asks for a notice ahead of the change besides the usual one, so a single
    // change counts once on each side.
    EXPECT_EQ(counter->before, 1);
    EXPECT_EQ(counter->after, 1);
    // A key that nothing sorts or summarizes by is only passed on.
    EXPECT_FALSE(outline.controller->arrangeTreeQueued());
    // A sort key marks the node and its parent.
    a->setScoreValue(7);
    EXPECT_TRUE(node->needsArrangement());
    EXPECT_TRUE(root->needsArrangement());
    EXPECT_TRUE(outline.controller->arrangeTreeQueued());
    node->removeObserver_forKeyPath(counter, NS("hours"));
    a->setHours(nullptr);
    EXPECT_EQ(counter->after, 1);
    // The new score left a pass queued; it runs here, while the tree still stands.
    runLoopTurn();
}

TEST(ZWTreeNode, CheckBoxStatesGoThroughPopulations) {
    Outline outline;
    TestOutlineItem* a = outline.root->add("a");
    TestOutlineItem* a1 = a->add("a1");
    TestOutlineItem* a2 = a->add("a2");
    TestOutlineItem* a3 = a->add("a3");
    // Zero of zero is the empty state, which the later write from the parent must leave alone.
    a3->setDone(ZWZeroOfZeroPopulation::shared());
    ZWTreeNode* root = outline.show();
    ZWTreeNode* aNode = outline.child(root, "a");
    ZWTreeNode* a1Node = outline.child(aNode, "a1");

    // No value is set yet, and a missing value reads as some.
    EXPECT_EQ(a1Node->stateForKeyPath(NS("done")), ZWPopulationStateSome);
    a1Node->setState_forKeyPath(ZWPopulationStateAll, NS("done"));
    EXPECT_EQ(a1->done(), ZWOneOfOnePopulation::shared());
    // Some has no population of its own for a single item, so the value is cleared, which reads as
    // some again.
    a1Node->setState_forKeyPath(ZWPopulationStateSome, NS("done"));
    EXPECT_EQ(a1->done(), nullptr);

    // With a summary on the key path, a parent's state goes to every leaf below whose state
    // is not empty.
    Ref<NSString> key = outline.controller->addSummaryKeyWithClass_modelKeyPath(ZWStateSummary::kind(), NS("done"));
    aNode->setState_forKeyPath(ZWPopulationStateAll, NS("done"));
    EXPECT_EQ(a1->done(), ZWOneOfOnePopulation::shared());
    EXPECT_EQ(a2->done(), ZWOneOfOnePopulation::shared());
    EXPECT_EQ(a3->done(), ZWZeroOfZeroPopulation::shared());
    // a has children, so it is passed over: its state comes from the leaves, not from a value of
    // its own.
    EXPECT_EQ(a->done(), nullptr);
    Ref<ZWPopulation> summary = cast<ZWPopulation>(aNode->valueForKey(key));
    // 1 of 1, 1 of 1 and 0 of 0 add up to 2 of 2, so the empty leaf does not keep the parent from
    // reading all.
    EXPECT_TRUE(summary->isEqual(ZWPopulation::newPopulation_ofTotal(2, 2)));
    EXPECT_EQ(aNode->stateForKeyPath(key), ZWPopulationStateAll);
    a2->setDone(ZWZeroOfOnePopulation::shared());
    // a2 is now 0 of 1, which makes the parent 1 of 2.
    EXPECT_EQ(aNode->stateForKeyPath(key), ZWPopulationStateSome);
    outline.controller->removeSummaryKey(key);
}

TEST(ZWTreeNode, SummariesAreCachedAndInvalidatedUpTheTree) {
    Outline outline;
    TestOutlineItem* a = outline.root->add("a");
    TestOutlineItem* a1 = a->add("a1");
    TestOutlineItem* a2 = a->add("a2");
    TestOutlineItem* b = outline.root->add("b");
    a1->setHours(NSNumber::numberWithInt(2));
    a2->setHours(NSNumber::numberWithDouble(1.5));
    b->setHours(NSNumber::numberWithInt(4));
    ZWTreeNode* root = outline.show();
    Ref<NSString> total = outline.controller->addSummaryKeyWithClass_modelKeyPath(ZWTotalSummary::kind(), NS("hours"));
    // A second summary on the same key path, so that removing one of them can be seen to leave the
    // other working.
    Ref<NSString> other = outline.controller->addSummaryKeyWithClass_modelKeyPath(ZWTotalSummary::kind(), NS("hours"));
    ZWTreeNode* aNode = outline.child(root, "a");
    ZWTreeNode* a1Node = outline.child(aNode, "a1");
    auto text = [](NSObject* value) { return std::string(value ? value->description()->UTF8String() : "nothing"); };

    // 2 + 1.5 + 4; the parent a has no hours and adds only what its children hold.
    EXPECT_EQ(text(root->valueForKey(total)), "7.5");
    EXPECT_EQ(text(a1Node->valueForKey(total)), "2");
    Ref<NoticeCounter> counter = make<NoticeCounter>();
    root->addObserver_forKeyPath_options_context(counter, total, NSKeyValueObservingOptionNew, nullptr);
    id cached = root->valueForKey(total);
    // Compared by address, because a total computed again would be equal in value too.
    EXPECT_EQ(root->valueForKey(total).get(), cached.get()) << "the value is cached";

    a1->setHours(NSNumber::numberWithInt(10));
    EXPECT_EQ(counter->after, 1) << "the root hears of a change far below";
    // 10 + 1.5 + 4 for the root and 10 + 1.5 for a: the cached values of both were dropped on the
    // way up.
    EXPECT_EQ(text(root->valueForKey(total)), "15.5");
    EXPECT_EQ(text(aNode->valueForKey(total)), "11.5");

    // A parent's summary cannot be written; a leaf's writes its model value.
    aNode->setValue_forKey(NSNumber::numberWithInt(100), total);
    EXPECT_EQ(a->hours(), nullptr);
    a1Node->setValue_forKey(NSNumber::numberWithInt(1), total);
    EXPECT_EQ(a1->hours()->intValue(), 1);
    // 1 + 1.5 + 4.
    EXPECT_EQ(text(root->valueForKey(total)), "6.5");

    // One of two summaries on the key path goes: the other still follows the model.
    outline.controller->removeSummaryKey(other);
    a2->setHours(NSNumber::numberWithInt(0));
    // 1 + 0 + 4; the model's hours must stay observed until the last summary that reads them is
    // gone.
    EXPECT_EQ(text(root->valueForKey(total)), "5");
    // The observer goes first, while the key it observes is still a summary key.
    root->removeObserver_forKeyPath(counter, total);
    outline.controller->removeSummaryKey(total);
    EXPECT_EQ(root->valueForKey(total), nullptr);
    EXPECT_FALSE(outline.controller->_hasSummaries());
}

// A tree 100,000 nodes wide and a chain 100,000 deep are built, arranged, summarized and torn
// down without recursion as deep as the tree.
static void buildArrangeSummarizeAndTearDown(bool deep) {
    constexpr int kNodes = 100000;
    Outline outline;
    outline.controller->setSortDescriptors(
        NSArray::arrayWithObject(NSSortDescriptor::sortDescriptorWithKey_ascending(NS("score"), true)));
    TestOutlineItem* parent = outline.root;
    for (int index = 0; index < kNodes; ++index) {
        // Scores fall from 100,000 to 1, so sorting by score has to turn round the order in which
        // the items were added.
        Ref<TestOutlineItem> item = make<TestOutlineItem>("n", kNodes - index);
        item->setHours(NSNumber::numberWithInt(1));
        parent->addChild(item);
        if (deep)
            parent = item;
    }
    Ref<NSString> total = outline.controller->addSummaryKeyWithClass_modelKeyPath(ZWTotalSummary::kind(), NS("hours"));
    ZWTreeNode* root = outline.show();
    runLoopTurn();
    // Only nodes without children count their own hours. In the chain that is the last node alone,
    // so the total is 1; in the wide tree it is all 100,000 children.
    EXPECT_EQ(root->valueForKey(total)->description()->UTF8String(), std::to_string(deep ? 1 : kNodes));
    NSUInteger count = 0;
    root->applyBlock([&count](ZWTreeNode*) {
        ++count;
        return ZWTreeNodeTraversalContinue;
    });
    // One more than the items added, for the root.
    EXPECT_EQ(count, NSUInteger(kNodes + 1));
    // Teardown is part of what is tested, so it happens here rather than being left to the
    // destructor.
    outline.controller->setContent(nullptr);
}

// Each large tree is a suite of its own, so that the test runner can run the two side by side.
TEST(ZWTreeNodeWideTree, NeedsNoDeepRecursion) { buildArrangeSummarizeAndTearDown(false); }

// At this depth a walk that used one call frame per level could run out of stack.
TEST(ZWTreeNodeDeepChain, NeedsNoDeepRecursion) { buildArrangeSummarizeAndTearDown(true); }
