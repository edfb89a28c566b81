/*
 * Tests the structural edits of an outline (indent, outdent, move up and down, group), the places
 * where new rows go, and the editor preferences. The edits under test decide what moves where; a
 * test controller supplies the hooks that carry it out in the model, and a recording editor stands
 * in for the view, counting its calls and answering for the selection. Order lives in integer
 * scores, so each hook that places items renumbers the destination's children, and the sorted
 * nodes follow. Tests then compare the whole tree as a string and look at the expanded items, the
 * recorded calls and the returned error.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/Base/KZError.h"
#include "outline-types/DataTypes/ZWSelection.h"
#include "outline-types/DataTypes/ZWTreeController.h"
#include "outline-types/DataTypes/ZWTreeEditorPreferences.h"
#include "outline-types/DataTypes/ZWTreeErrors.h"
#include "outline-types/TestSupport/OutlineTestModel.h"

using namespace vorn_test;

namespace {

// A concrete outline over the test items: rows keep their order in integer scores, moves take
// items from their parents to the destination and number the destination's children again.
class TestRankedOutlineController : public TestTreeController, public ZWTreeExpansionState {
    VORN_DECLARE_CLASS(TestRankedOutlineController)
public:
    // When set, the move hook fails before it touches the model, so whatever is left changed
    // afterwards comes from the edit around it.
    bool failMoves = false;
    // When set, the group hook returns null, which stands for an outline that cannot make a group.
    bool refuseGroups = false;
    // Keyed by the item and not by its node, because a move may replace the node while the item
    // stays the same. The pointers do not keep the items alive.
    std::set<NSObject*> expanded;
    int deletes = 0;

    ZWTreeExpansionState* expansionState() override { return this; }
    bool nodeExpanded(ZWTreeNode* node) override { return expanded.count(node->directlyRepresentedObject()) > 0; }
    void setNode_expanded(ZWTreeNode* node, bool on) override {
        if (on)
            expanded.insert(node->directlyRepresentedObject());
        else
            expanded.erase(node->directlyRepresentedObject());
    }
    bool canNode_haveExpansion(ZWTreeNode*, bool) override { return true; }

    // Works in three steps: plan the new order of the destination's children, change parents in
    // the model, then write the order back as scores. The planning has to come first, because the
    // child nodes it reads follow the model as soon as items are added or removed.
    bool performMoveNodes_toLocation_error(NSArray* nodes, ZWTreeLocation location, Ref<NSError>* outError) override {
        if (failMoves) {
            KZFillError(outError, NS("test"), 7, {});
            return false;
        }
        std::vector<Ref<TestOutlineItem>> order;
        Ref<NSArray> siblings = location.parent->childNodes();
        for (const id& node : *siblings)
            order.push_back(itemOf(static_cast<ZWTreeNode*>(node.get())));
        // The index counts the children as they stand before the move. One past the end is cut
        // back, so the nodes then go last.
        NSUInteger position = std::min<NSUInteger>(location.index, NSUIntegerFromSize(order.size()));
        std::vector<Ref<TestOutlineItem>> moved;
        for (const id& object : *nodes) {
            auto* node = static_cast<ZWTreeNode*>(object.get());
            moved.push_back(itemOf(node));
            auto found = std::find(order.begin(), order.end(), itemOf(node));
            if (found != order.end()) {
                // Taking out an item that stood before the insertion point shifts that point left.
                // Moving b and c to index 4 of a b c d: b leaves from 1, position 3; c leaves from
                // 1, position 2; inserting into a d at 2 gives a d b c.
                if (NSUIntegerFromSize(found - order.begin()) < position)
                    --position;
                order.erase(found);
            }
        }
        // The moved items go in as one block, in the order of the nodes array and not of their old
        // places.
        order.insert(order.begin() + position, moved.begin(), moved.end());
        TestOutlineItem* destination = itemOf(location.parent);
        for (const id& object : *nodes) {
            auto* node = static_cast<ZWTreeNode*>(object.get());
            // Items already under the destination keep their parent and change place through their
            // score alone.
            if (itemOf(node->parentNode()) != destination) {
                // Held here so that the item survives the moment between its old parent and its
                // new one.
                Ref<TestOutlineItem> item = itemOf(node);
                itemOf(node->parentNode())->removeChild(item);
                destination->addChild(item);
            }
        }
        // All children of the destination are numbered from 0 without gaps, the unmoved ones too;
        // otherwise an old score could tie with a new one and the name would decide.
        for (size_t index = 0; index < order.size(); ++index)
            order[index]->setScoreValue(static_cast<int>(index));
        return true;
    }

    bool performDeleteNodes_error(NSArray* nodes, Ref<NSError>*) override {
        for (const id& object : *nodes) {
            auto* node = static_cast<ZWTreeNode*>(object.get());
            // The parent is reached through the node, so each node must still have its parent node
            // when its turn comes.
            itemOf(node->parentNode())->removeChild(itemOf(node));
            ++deletes;
        }
        return true;
    }

    id addGroupObjectAtLocation_addingBelow(ZWTreeLocation location, bool) override {
        // Refuses before any score is changed, so a failed group leaves the siblings as they were.
        if (refuseGroups)
            return nullptr;
        // The group takes the place at the index among the children there now.
        Ref<TestOutlineItem> group = make<TestOutlineItem>("group");
        Ref<NSArray> siblings = location.parent->childNodes();
        std::vector<Ref<TestOutlineItem>> order;
        for (const id& node : *siblings)
            order.push_back(itemOf(static_cast<ZWTreeNode*>(node.get())));
        // An index beyond the children is cut back to the end. For index 1 among a b c d the order
        // becomes a group b c d, and the scores 0 to 4 in that order.
        order.insert(order.begin() + std::min<NSUInteger>(location.index, NSUIntegerFromSize(order.size())), group);
        for (size_t index = 0; index < order.size(); ++index)
            order[index]->setScoreValue(static_cast<int>(index));
        // Added only after the scores are set, so the group enters the tree with its final score.
        itemOf(location.parent)->addChild(group);
        return group;
    }
};

class RecordingEditor : public ZWTreeEditor {
public:
    // The controller is borrowed and must outlive the editor.
    explicit RecordingEditor(ZWTreeController* controller) : _controller(controller) {}

    // Filled by the tests in the order the view would report: the front is the first selected
    // node, the back the last.
    std::vector<ZWTreeNode*> selection;
    int queued = 0, flushed = 0, selectionChanges = 0, selectionsDone = 0;
    ZWTreeNode* selected = nullptr;
    ZWTreeNode* edited = nullptr;

    void startQueuingNotifications() override { ++queued; }
    void flushQueuedNotifications() override { ++flushed; }
    void beginSelectionChanging() override { ++selectionChanges; }
    void doneSelectionChanging() override { ++selectionsDone; }
    void scrollSelectedNodesToVisible() override {}
    ZWTreeNode* lastSelectedNode() override { return selection.empty() ? nullptr : selection.back(); }
    ZWTreeNode* firstSelectedNode() override { return selection.empty() ? nullptr : selection.front(); }
    NSUInteger selectedNodeCount() override { return NSUIntegerFromSize(selection.size()); }
    // Goes by the item the node stands for, so it still finds the row when the move has built a
    // new node for it.
    ZWTreeNode* findExistingNodeForPossiblyMovedNode(ZWTreeNode* node) override {
        return nodeRepresenting(node->directlyRepresentedObject());
    }
    // Walks the tree from the root and stops at the first node that stands for the object; null
    // when there is none. The controller must have content.
    ZWTreeNode* nodeRepresenting(NSObject* object) {
        ZWTreeNode* found = nullptr;
        _controller->rootNode()->applyBlock([&](ZWTreeNode* candidate) {
            if (candidate->directlyRepresentedObject() != object)
                return ZWTreeNodeTraversalContinue;
            found = candidate;
            return ZWTreeNodeTraversalStop;
        });
        return found;
    }
    void selectNode(ZWTreeNode* node) override { selected = node; }
    void editNode(ZWTreeNode* node) override { edited = node; }

private:
    ZWTreeController* _controller;
};

// root(a b c d) with children under a and b.
struct EditedOutline {
    Ref<TestOutlineItem> root = make<TestOutlineItem>("root");
    Ref<TestRankedOutlineController> controller = make<TestRankedOutlineController>();
    // Declared after the controller, as it takes a pointer to it during initialisation.
    RecordingEditor editor{controller};

    EditedOutline() {
        // The count before each addition serves as the score, so a b c d get 0 1 2 3 and sort in
        // the order of adding.
        for (const char* name : {"a", "b", "c", "d"})
            root->add(name, static_cast<int>(root->children()->count()));
        // Only a has a child from the start, which gives root(a(a1) b c d).
        item("a")->add("a1", 0);
        controller->setChildrenKeyPath(NS("children"));
        controller->setSortDescriptors(sortByScoreThenName());
        controller->setContent(root);
        controller->rootNode()->populateDescendants();
    }
    ~EditedOutline() { controller->setContent(nullptr); }

    // Looks through the whole model without stopping at a match, so the last item of a name would
    // win and names have to be unique. An unknown name gives null.
    TestOutlineItem* item(const char* name) {
        TestOutlineItem* found = nullptr;
        std::function<void(TestOutlineItem*)> search = [&](TestOutlineItem* from) {
            if (from->name()->isEqual(NSString::stringWithUTF8String(name)))
                found = from;
            Ref<NSArray> children = from->children()->allObjects();
            for (const id& child : *children)
                search(static_cast<TestOutlineItem*>(child.get()));
        };
        search(root);
        return found;
    }
    ZWTreeNode* node(const char* name) { return editor.nodeRepresenting(item(name)); }
    // A set carries no order, so an edit given these nodes has to find their order in the tree by
    // itself.
    Ref<NSSet> nodes(std::initializer_list<const char*> names) {
        Ref<NSMutableSet> set = NSMutableSet::set();
        for (const char* name : names)
            set->addObject(node(name));
        return set;
    }
    std::string tree() { return visibleTree(controller->rootNode()); }
};

}  // namespace

VORN_DEFINE_CLASS(TestRankedOutlineController, TestTreeController)

TEST(ZWTreeEditing, IndentingMovesRunsUnderTheirPreviousSiblings) {
    EditedOutline outline;
    EXPECT_EQ(outline.tree(), "root(a(a1) b c d)");
    Ref<NSError> error;
    // A run starting at the first child has no previous sibling.
    EXPECT_FALSE(outline.controller->canPerformEdit_withNodes_editor("indentNodes:editor:error:",
                                                                      outline.nodes({"a", "b"}), &outline.editor));
    // The run a b starts at the first child, so the edit fails as a whole: b does not move either,
    // although a stands before it.
    EXPECT_FALSE(outline.controller->indentNodes_editor_error(outline.nodes({"a", "b"}), &outline.editor, &error));
    EXPECT_TRUE(error->domain()->isEqual(ZWDataTypesErrorDomain));
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(outline.tree(), "root(a(a1) b c d)");

    // Two runs under one parent: each goes under its own previous sibling.
    EXPECT_TRUE(outline.controller->indentNodes_editor_error(outline.nodes({"b", "d"}), &outline.editor, nullptr));
    // Here b goes behind a1 as the last child of a, and d becomes the only child of c.
    EXPECT_EQ(outline.tree(), "root(a(a1 b) c(d))");
    // Both new parents are opened, so the moved rows stay in view.
    EXPECT_TRUE(outline.controller->expanded.count(outline.item("a")));
    EXPECT_TRUE(outline.controller->expanded.count(outline.item("c")));
    EXPECT_EQ(outline.editor.queued, outline.editor.flushed - 2) << "the bracket closes on every path";
    // Of the refused and the successful indent, only one finishes a selection change.
    EXPECT_EQ(outline.editor.selectionsDone, 1);
}

TEST(ZWTreeEditing, OutdentingMakesTheFollowingSiblingsChildren) {
    EditedOutline outline;
    outline.item("a")->add("a2", 1);
    outline.item("a")->add("a3", 2);
    // The new items are sorted into place before the edit reads the tree.
    runLoopTurn();
    EXPECT_EQ(outline.tree(), "root(a(a1 a2 a3) b c d)");
    // The parent of b is the root, and there is no level above it to move to.
    EXPECT_FALSE(outline.controller->outdentNodes_editor_error(outline.nodes({"b"}), &outline.editor, nullptr));
    // a2 comes to stand right after its old parent a. The sibling behind it, a3, becomes its
    // child, while a1, which stood before it, stays under a.
    EXPECT_TRUE(outline.controller->outdentNodes_editor_error(outline.nodes({"a2"}), &outline.editor, nullptr));
    EXPECT_EQ(outline.tree(), "root(a(a1) a2(a3) b c d)");
}

TEST(ZWTreeEditing, MovingUpAndDownStopsAtTheEnds) {
    EditedOutline outline;
    // d is already the last child, so the run c d has nowhere to go.
    EXPECT_FALSE(outline.controller->canPerformEdit_withNodes_editor("reorganizeDown:editor:error:",
                                                                      outline.nodes({"c", "d"}), &outline.editor));
    Ref<NSError> error;
    EXPECT_FALSE(outline.controller->reorganizeDown_editor_error(outline.nodes({"c", "d"}), &outline.editor, &error));
    EXPECT_EQ(error->code(), 2);
    EXPECT_TRUE(outline.controller->canPerformEdit_withNodes_editor("reorganizeDown:editor:error:",
                                                                     outline.nodes({"b", "c"}), &outline.editor));
    EXPECT_TRUE(outline.controller->reorganizeDown_editor_error(outline.nodes({"b", "c"}), &outline.editor, nullptr));
    // The run b c moves as a block past d, one place down, and keeps its inner order.
    EXPECT_EQ(outline.tree(), "root(a(a1) d b c)");
    EXPECT_TRUE(outline.controller->reorganizeUp_editor_error(outline.nodes({"b"}), &outline.editor, nullptr));
    // b passes only the row directly above it, which is now d.
    EXPECT_EQ(outline.tree(), "root(a(a1) b d c)");
    EXPECT_FALSE(outline.controller->canPerformEdit_withNodes_editor("groupNodes:editor:error:", outline.nodes({"b"}),
                                                                      &outline.editor));
}

TEST(ZWTreeEditing, AFailingMoveLeavesTreeAndModelAndReportsItsError) {
    EditedOutline outline;
    // c has a previous sibling, so the edit gets as far as the move and fails there, not in the
    // check before it.
    outline.controller->failMoves = true;
    Ref<NSError> error;
    EXPECT_FALSE(outline.controller->indentNodes_editor_error(outline.nodes({"c"}), &outline.editor, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqual(NS("test")));
    EXPECT_EQ(outline.tree(), "root(a(a1) b c d)");
    EXPECT_EQ(outline.editor.selectionsDone, 0);

    // A group that cannot take its nodes goes again.
    error = nullptr;
    EXPECT_FALSE(outline.controller->groupNodes_editor_error(outline.nodes({"b", "c"}), &outline.editor, &error));
    EXPECT_TRUE(error->domain()->isEqual(NS("test")));
    // The turn lets the removal of the group reach the tree before it is compared.
    runLoopTurn();
    EXPECT_EQ(outline.tree(), "root(a(a1) b c d)");
    // Counts the model's children as well: four means that the group item itself is gone and not
    // merely hidden.
    EXPECT_EQ(outline.root->children()->count(), 4u);
}

TEST(ZWTreeEditing, GroupingMakesAGroupAtThePlaceOfTheFirstNode) {
    EditedOutline outline;
    // The nodes are named as c, b, yet the group holds b c: order and place come from the tree.
    // The group takes index 1, where b stood.
    EXPECT_TRUE(outline.controller->groupNodes_editor_error(outline.nodes({"c", "b"}), &outline.editor, nullptr));
    EXPECT_EQ(outline.tree(), "root(a(a1) group(b c) d)");
    // The new group is handed to the editor for editing, so its name can be typed at once.
    EXPECT_EQ(outline.editor.edited, outline.node("group"));
    EXPECT_TRUE(outline.controller->expanded.count(outline.item("group")));

    Ref<NSError> error;
    // No nodes at all is an error with a code of its own, found before any group is made.
    EXPECT_FALSE(outline.controller->groupNodes_editor_error(NSSet::set(), &outline.editor, &error));
    EXPECT_EQ(error->code(), 4);
    EXPECT_TRUE(error->localizedDescription()->isEqual(NS("No nodes supplied for group.")));
    outline.controller->refuseGroups = true;
    error = nullptr;
    EXPECT_FALSE(outline.controller->groupNodes_editor_error(outline.nodes({"d"}), &outline.editor, &error));
    EXPECT_TRUE(error->localizedDescription()->isEqual(NS("Cannot create group.")));
}

TEST(ZWTreeEditing, NewRowsGoWhereTheCommandSays) {
    EditedOutline outline;
    // The setting lives in a shared object and outlasts a test, so a test that depends on it sets
    // it first.
    ZWTreeEditorPreferences::setReturnShouldPossiblyIndent(true);
    // Turns a location into text such as "root 4", the parent's name and the index, or "none" when
    // the command has no place for a row.
    auto where = [&](SEL command) {
        ZWTreeLocation location = outline.controller->editor_nodeInsertionLocationForSelector(&outline.editor, command);
        if (!location.isLocation())
            return std::string("none");
        return std::string(itemOf(location.parent)->name()->UTF8String()) + " " + std::to_string(location.index);
    };
    // With nothing selected, a new row goes to the end of the root's four children, or to the
    // start for the command that adds above.
    EXPECT_EQ(where("addItem:"), "root 4");
    EXPECT_EQ(where("addItemAbove:"), "root 0");
    outline.editor.selection = {outline.node("a1")};
    // Index 1 is the place after a1 under a; indenting makes the row the first child of a1,
    // outdenting puts it after a.
    EXPECT_EQ(where("addItem:"), "a 1");
    EXPECT_EQ(where("addItemAndIndent:"), "a1 0");
    EXPECT_EQ(where("addItemAndOutdent:"), "root 1");
    outline.editor.selection = {outline.node("b"), outline.node("a")};
    // Adding above goes by the first selected node, b at index 1. Adding below goes by the last, a
    // at index 0, and so lands on 1 as well.
    EXPECT_EQ(where("addItemAbove:"), "root 1");
    EXPECT_EQ(where("addItem:"), "root 1");
    // An expanded last node changes the answer: the new row goes inside it as the first child and
    // no longer after it.
    outline.controller->expanded.insert(outline.item("a"));
    EXPECT_EQ(where("addEmptyGroup:"), "a 0");
    ZWTreeEditorPreferences::setReturnShouldPossiblyIndent(false);
    // a is still expanded, but with the preference off the row stays on its level and goes after
    // it.
    EXPECT_EQ(where("addItem:"), "root 1");
    // a already lies at the top level, so outdenting falls back to the end of the root.
    EXPECT_EQ(where("addItemAndOutdent:"), "root 4");
    EXPECT_EQ(where("paste:"), "none");
}

TEST(ZWTreeEditorPreferences, KeysInvertAsTheModifiersSay) {
    ZWTreeEditorPreferences::setReturnInRowInsertsNewline(true);
    EXPECT_TRUE(ZWTreeEditorPreferences::returnInRowInsertsNewlineWithOptionKeyDown(false));
    EXPECT_FALSE(ZWTreeEditorPreferences::returnInRowInsertsNewlineWithOptionKeyDown(true));
    EXPECT_TRUE(ZWTreeEditorPreferences::returnInNoteInsertsNewlineWithOptionKeyDown(false));
    // The option key turns the answer around for notes just as it does for rows.
    EXPECT_FALSE(ZWTreeEditorPreferences::returnInNoteInsertsNewlineWithOptionKeyDown(true));

    ZWTreeEditorPreferences::setSplitWhenCreatingItem(true);
    EXPECT_TRUE(ZWTreeEditorPreferences::splitWhenCreatingItemWithControlKeyDown_wasEmacsForwardDelete(false, false));
    // Control alone would turn the setting around; when the key was an Emacs forward delete, the
    // setting stands as it is.
    EXPECT_TRUE(ZWTreeEditorPreferences::splitWhenCreatingItemWithControlKeyDown_wasEmacsForwardDelete(true, true));
    EXPECT_FALSE(ZWTreeEditorPreferences::splitWhenCreatingItemWithControlKeyDown_wasEmacsForwardDelete(true, false));

    ZWTreeEditorPreferences::setTabShouldNavigateCells(true);
    EXPECT_TRUE(ZWTreeEditorPreferences::tabShouldNavigateCells());
    ZWTreeEditorPreferences::setTabShouldNavigateCells(false);
    EXPECT_FALSE(ZWTreeEditorPreferences::tabShouldNavigateCells());
    // The class offers only static functions, and making an object of it throws.
    EXPECT_THROW((void)make<ZWTreeEditorPreferences>(), NSException);
}
