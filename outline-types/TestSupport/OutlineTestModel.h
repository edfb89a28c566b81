#pragma once
// A small model for the tree tests: items with a name, a score, a completion population and a
// set of children, each change announced to key-value observers as model objects do; a
// controller whose visibility and status key path the tests choose; and a run-loop turn.
#include <functional>
#include <string>
#include <vector>

#include "outline-types/DataTypes/ZWTreeController.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace vorn_test {

class TestOutlineItem : public NSObject {
    VORN_DECLARE_CLASS(TestOutlineItem)
public:
    TestOutlineItem() = default;
    explicit TestOutlineItem(const char* name, int score = 0);
    ~TestOutlineItem() override;

    NSString* name() const { return _name; }
    void setName(NSString* name);
    NSNumber* score() const { return _score; }
    void setScore(NSNumber* score);
    void setScoreValue(int score) { setScore(NSNumber::numberWithInt(score)); }
    ZWPopulation* done() const { return _done; }
    void setDone(ZWPopulation* done);
    NSNumber* hours() const { return _hours; }
    void setHours(NSNumber* hours);
    NSSet* children() const { return _children; }
    void setChildren(NSSet* children);

    void addChild(TestOutlineItem* child);
    void removeChild(TestOutlineItem* child);
    // Makes a child of that name (and score) and answers it.
    TestOutlineItem* add(const char* name, int score = 0);

private:
    Ref<NSString> _name;
    Ref<NSNumber> _score;
    Ref<ZWPopulation> _done;
    Ref<NSNumber> _hours;
    Ref<NSMutableSet> _children;
};

// A controller whose rules the test sets.
class TestTreeController : public ZWTreeController {
    VORN_DECLARE_CLASS(TestTreeController)
public:
    std::function<NSInteger(ZWTreeNode*)> visibility;
    NSString* statusKeyPath = nullptr;
    std::function<Ref<NSArray>(NSObject*)> pathForObject;
    int passes = 0;

    NSInteger visibilityForNode(ZWTreeNode* node) override {
        return visibility ? visibility(node) : ZWTreeController::visibilityForNode(node);
    }
    NSString* statusKeyPathForNode(ZWTreeNode*) override { return statusKeyPath; }
    Ref<NSArray> representedObjectPathForObject(NSObject* object) override {
        return pathForObject ? pathForObject(object) : nullptr;
    }
    void node_willSortChildren(ZWTreeNode*, NSArray*) override { ++passes; }
};

// Runs one pass of the current run loop, so that queued arrangement runs.
void runLoopTurn();

// The names of the node's visible subtree: "a(b c(d))".
std::string visibleTree(ZWTreeNode* node);

Ref<NSArray> sortByScoreThenName();

TestOutlineItem* itemOf(ZWTreeNode* node);

}  // namespace vorn_test
