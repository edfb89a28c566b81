// The tree controller over stored objects: tasks with a parent and a set of children in the
// object database. After random edits through the controller and random changes of the model,
// the visible tree a run-loop turn later must equal the tree read directly from the model with
// the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "object-database/TestSupport/VYVTestContext.h"
#include "outline-types/TestSupport/OutlineTestModel.h"

using namespace vorn_test;

namespace {

std::string nameOf(NSObject* task) { return cast<NSString>(task->valueForKey(NS("name")))->UTF8String(); }
int rankOf(NSObject* task) { return cast<NSNumber>(task->valueForKey(NS("rank")))->intValue(); }

// A concrete outline of tasks: a move gives the tasks the destination as parent and ranks them
// at the index among its children; a delete deletes them from the editing context.
class TestTaskOutlineController : public ZWTreeController {
    VORN_DECLARE_CLASS(TestTaskOutlineController)
public:
    // Borrowed, not owned. It must be set before any delete goes through the controller, because
    // the delete hook dereferences it unchecked.
    VYVEditingContext* context = nullptr;

    bool performMoveNodes_toLocation_error(NSArray* nodes, ZWTreeLocation location, Ref<NSError>*) override {
        Ref<NSArray> siblings = location.parent->childNodes();
        // Clamping makes any index past the last child, including the NSNotFound default, mean "at
        // the end".
        NSUInteger index = std::min(location.index, siblings->count());
        // One less than the rank of the node now at the index sorts the moved tasks ahead of it.
        // With children ranked 3, 7 and 12 and index 1, the result is 6. At the end, 1000 lies
        // beyond the 0 to 19 that the test hands out.
        int rank = index < siblings->count()
                       ? rankOf(static_cast<ZWTreeNode*>(siblings->objectAtIndex(index))->directlyRepresentedObject()) - 1
                       : 1000;
        // Only the model is written. The nodes have to follow from the change of parent and rank,
        // which is what the test checks. Tasks moved together share one rank, so their names order
        // them.
        for (const id& object : *nodes) {
            NSObject* task = static_cast<ZWTreeNode*>(object.get())->directlyRepresentedObject();
            task->setValue_forKey(location.parent->directlyRepresentedObject(), NS("parent"));
            task->setValue_forKey(NSNumber::numberWithInt(rank), NS("rank"));
        }
        return true;
    }

    bool performDeleteNodes_error(NSArray* nodes, Ref<NSError>* outError) override {
        // Stops at the first refusal with that call's error in outError. Deletions made earlier in
        // the loop are not undone here.
        for (const id& object : *nodes) {
            if (!context->deleteObject_error(static_cast<VYVObject*>(static_cast<ZWTreeNode*>(object.get())
                                                                         ->directlyRepresentedObject()),
                                             outError))
                return false;
        }
        return true;
    }
};

class ZWTreeControllerObjectDatabase : public VYVContextTest {
protected:
    // "name(child child(...))" with the children in rank, then name order.
    static std::string modelTree(NSObject* task) {
        // The relationship is an unordered set, so the children are copied out and sorted here,
        // independently of the controller's own sorting.
        std::vector<NSObject*> children;
        Ref<NSSet> set = cast<NSSet>(task->valueForKey(NS("children")));
        if (set)
            for (const id& child : *set)
                children.push_back(child);
        // Must stay the same order as the sort descriptors given to the controller, rank and then
        // name. At equal rank "t10" comes before "t2", since names compare character by character.
        std::sort(children.begin(), children.end(), [](NSObject* a, NSObject* b) {
            return std::make_pair(rankOf(a), nameOf(a)) < std::make_pair(rankOf(b), nameOf(b));
        });
        std::string text = nameOf(task);
        if (children.empty())
            return text;
        text += "(";
        for (size_t index = 0; index < children.size(); ++index)
            text += (index ? " " : "") + modelTree(children[index]);
        return text + ")";
    }

    // Writes the same format as modelTree but takes the children in the order the node gives them,
    // so a wrongly sorted tree yields a different string.
    static std::string nodeTree(ZWTreeNode* node) {
        std::string text = nameOf(node->directlyRepresentedObject());
        Ref<NSArray> children = node->childNodes();
        if (children->count() == 0)
            return text;
        text += "(";
        for (NSUInteger index = 0; index < children->count(); ++index)
            text += (index ? " " : "") + nodeTree(static_cast<ZWTreeNode*>(children->objectAtIndex(index)));
        return text + ")";
    }

    // A task counts as within itself. The walk ends only at a task with no parent, so the parent
    // links must never form a cycle.
    static bool isWithin(NSObject* task, NSObject* ancestor) {
        for (NSObject* step = task; step; step = step->valueForKey(NS("parent")))
            if (step == ancestor)
                return true;
        return false;
    }
};

}  // namespace

VORN_DEFINE_CLASS(TestTaskOutlineController, ZWTreeController)

TEST_F(ZWTreeControllerObjectDatabase, TheVisibleTreeFollowsRandomEditsAndModelChanges) {
    // The fixed seed repeats the same sequence of choices on each run, so a failing step can be
    // reproduced.
    std::mt19937 random(16);
    int made = 0;
    // Holds a reference to every task made, so that live() can still ask a deleted one whether it
    // is deleted.
    std::vector<Ref<VYVObject>> tasks;
    auto makeTask = [&](NSObject* parent) {
        // The counter never goes back, so names are unique even after deletions and always settle
        // a tie in rank.
        std::string key = "t" + std::to_string(made++);
        VYVObject* task = insert("Task", key.c_str(),
                                 {{"name", NSString::stringWithUTF8String(key)},
                                  {"rank", NSNumber::numberWithInt(static_cast<int>(random() % 20))}});
        task->setValue_forKey(parent, NS("parent"));
        tasks.push_back(task);
        return task;
    };
    Ref<VYVObject> root = insert("Task", "root", {{"name", NS("root")}});
    // The first five tasks hang from the root and the others from a random earlier task, which
    // gives uneven depth without cycles.
    for (int index = 0; index < 30; ++index)
        makeTask(index < 5 ? root.get() : tasks[random() % tasks.size()].get());

    Ref<TestTaskOutlineController> controller = make<TestTaskOutlineController>();
    controller->context = context;
    controller->setChildrenKeyPath(NS("children"));
    controller->setSortDescriptors(NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(NS("rank"), true),
                                                              NSSortDescriptor::sortDescriptorWithKey_ascending(NS("name"), true)}));
    controller->setContent(root);
    // No run-loop turn comes before this check, so setContent itself has to leave the tree built
    // and sorted.
    ASSERT_EQ(nodeTree(controller->rootNode()), modelTree(root));

    auto live = [&] {
        std::vector<Ref<VYVObject>> alive;
        // Tasks cut off from the root are skipped along with the deleted ones. The root is not in
        // the list, so no step moves or deletes it.
        for (const Ref<VYVObject>& task : tasks)
            if (!task->isDeleted() && isWithin(task, root))
                alive.push_back(task);
        return alive;
    };
    // Matches by object identity and answers null when the tree has no node for the task, hence
    // the checks before the controller edits below.
    auto nodeOf = [&](NSObject* task) {
        ZWTreeNode* found = nullptr;
        controller->rootNode()->applyBlock([&](ZWTreeNode* node) {
            if (node->directlyRepresentedObject() != task)
                return ZWTreeNodeTraversalContinue;
            found = node;
            return ZWTreeNodeTraversalStop;
        });
        return found;
    };
    for (int step = 0; step < 400; ++step) {
        std::vector<Ref<VYVObject>> alive = live();
        VYVObject* task = alive.empty() ? nullptr : alive[random() % alive.size()].get();
        VYVObject* other = alive.empty() ? root.get() : alive[random() % alive.size()].get();
        switch (random() % 6) {
        case 0:
            makeTask(random() % 3 == 0 ? root.get() : other);
            break;
        case 1:
            if (task)
                task->setValue_forKey(NSNumber::numberWithInt(static_cast<int>(random() % 20)), NS("rank"));
            break;
        case 2:
            // Moving a task under itself or its own descendant would close a cycle, and isWithin
            // and modelTree would then not end.
            if (task && !isWithin(other, task))
                task->setValue_forKey(other, NS("parent"));
            break;
        case 3:
            // The floor of ten keeps random deletes from emptying the tree.
            if (task && alive.size() > 10)
                ASSERT_TRUE(context->deleteObject_error(task, nullptr));
            break;
        case 4:
            // An edit through the controller: move a node under another node.
            if (task && !isWithin(other, task) && nodeOf(task) && nodeOf(other)) {
                // The index of 0 to 2 may exceed the number of children, which also exercises the
                // clamping in the move hook.
                ASSERT_TRUE(controller->moveNodes_toLocation_error(NSArray::arrayWithObject(nodeOf(task)),
                                                                    ZWTreeLocation{nodeOf(other), static_cast<NSUInteger>(random() % 3)}, nullptr));
            }
            break;
        case 5:
            if (task && alive.size() > 10 && nodeOf(task))
                ASSERT_TRUE(controller->deleteNodes_selectingNode_error(NSArray::arrayWithObject(nodeOf(task)), nullptr,
                                                                         nullptr));
            break;
        }
        // Up to seven steps pile up before one turn, so a single pass must absorb mixed edits.
        // Step 0 is checked alone.
        if (step % 7 == 0) {
            runLoopTurn();
            ASSERT_EQ(nodeTree(controller->rootNode()), modelTree(root)) << "after step " << step;
        }
        if (step % 50 == 49)
            ASSERT_TRUE(save());
    }
    // The last step, 399, saves after its check, so this comparison covers the tree after that
    // save. EXPECT lets the content be cleared even on a mismatch.
    runLoopTurn();
    EXPECT_EQ(nodeTree(controller->rootNode()), modelTree(root));
    controller->setContent(nullptr);
}
