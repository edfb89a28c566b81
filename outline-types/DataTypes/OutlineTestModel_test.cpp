/*
 * Implements a small observable outline item and helpers for tree tests. The mutators bracket
 * their change with key-value notifications, and adding or removing one child is announced as a
 * set mutation, not as a replacement of the whole set. The helpers turn the run loop once and
 * render a tree of nodes as text that a test can compare.
 */
#include "outline-types/TestSupport/OutlineTestModel.h"

namespace vorn_test {

VORN_DEFINE_CLASS(TestOutlineItem, NSObject)
VORN_PROPERTIES(TestOutlineItem, VORN_PROPERTY(name, &TestOutlineItem::name, &TestOutlineItem::setName),
                VORN_PROPERTY(score, &TestOutlineItem::score, &TestOutlineItem::setScore),
                VORN_PROPERTY(done, &TestOutlineItem::done, &TestOutlineItem::setDone),
                VORN_PROPERTY(hours, &TestOutlineItem::hours, &TestOutlineItem::setHours),
                VORN_PROPERTY(children, &TestOutlineItem::children, &TestOutlineItem::setChildren))
VORN_DEFINE_CLASS(TestTreeController, ZWTreeController)

TestOutlineItem::TestOutlineItem(const char* name, int score)
    : _name(NSString::stringWithUTF8String(name)), _score(NSNumber::numberWithInt(score)),
      _children(NSMutableSet::set()) {}

TestOutlineItem::~TestOutlineItem() {
    // A long chain of items goes one by one rather than by recursion as deep as the chain.
    std::vector<Ref<NSMutableSet>> pending{std::move(_children)};
    // For a chain a > b > c, b's child set is moved to pending before b goes, so b is destroyed
    // with nothing left to recurse into, and c follows in the next pass.
    while (!pending.empty()) {
        Ref<NSMutableSet> children = std::move(pending.back());
        pending.pop_back();
        // setChildren can leave an item with a null set.
        if (!children)
            continue;
        Ref<NSArray> members = children->allObjects();
        for (const id& child : *members) {
            auto* item = static_cast<TestOutlineItem*>(child.get());
            // Two references are the set's and the members array's. With only those the item dies
            // at the end of this pass, so its children are taken out first; a higher count means
            // that something else holds the item, and its subtree must stay whole.
            if (item->retainCount() == 2)
                pending.push_back(std::move(item->_children));
        }
    }
}

// The will call has to come before the assignment, because observers that ask for the old value
// get it read at that point. Setting an equal name still notifies.
void TestOutlineItem::setName(NSString* name) {
    willChangeValueForKey(NS("name"));
    _name = name;
    didChangeValueForKey(NS("name"));
}

void TestOutlineItem::setScore(NSNumber* score) {
    willChangeValueForKey(NS("score"));
    _score = score;
    didChangeValueForKey(NS("score"));
}

void TestOutlineItem::setDone(ZWPopulation* done) {
    willChangeValueForKey(NS("done"));
    _done = done;
    didChangeValueForKey(NS("done"));
}

void TestOutlineItem::setHours(NSNumber* hours) {
    willChangeValueForKey(NS("hours"));
    _hours = hours;
    didChangeValueForKey(NS("hours"));
}

void TestOutlineItem::setChildren(NSSet* children) {
    willChangeValueForKey(NS("children"));
    // Copied, so that later edits of the caller's set do not reach the item.
    _children = children ? NSMutableSet::setWithSet(children) : nullptr;
    didChangeValueForKey(NS("children"));
}

void TestOutlineItem::addChild(TestOutlineItem* child) {
    Ref<NSSet> added = NSSet::setWithObject(child);
    willChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueUnionSetMutation, added);
    _children->addObject(child);
    didChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueUnionSetMutation, added);
}

void TestOutlineItem::removeChild(TestOutlineItem* child) {
    // This set also keeps the child alive until the did call is over, even if the parent held the
    // last other reference.
    Ref<NSSet> removed = NSSet::setWithObject(child);
    willChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueMinusSetMutation, removed);
    _children->removeObject(child);
    didChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueMinusSetMutation, removed);
}

// The returned pointer is borrowed: it is valid only while the parent or another holder keeps the
// child.
TestOutlineItem* TestOutlineItem::add(const char* name, int score) {
    Ref<TestOutlineItem> child = make<TestOutlineItem>(name, score);
    addChild(child);
    TestOutlineItem* held = child;  // the parent holds it now
    return held;
}

void runLoopTurn() {
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    // The empty block gives the loop something to run, and the date in the past makes it return
    // without waiting.
    loop->performBlock([] {});
    loop->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
}

// Recurses in child order: a node "a" with leaves "b" and "c" gives "a(b c)", and a leaf gives its
// bare name.
std::string visibleTree(ZWTreeNode* node) {
    std::string text = itemOf(node)->name()->UTF8String();
    Ref<NSArray> children = node->childNodes();
    if (children->count() == 0)
        return text;
    text += "(";
    for (NSUInteger index = 0; index < children->count(); ++index)
        text += (index ? " " : "") + visibleTree(static_cast<ZWTreeNode*>(children->objectAtIndex(index)));
    return text + ")";
}

// Name breaks ties of score, so children from an unordered set get a fixed order unless siblings
// share both.
Ref<NSArray> sortByScoreThenName() {
    return NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(NS("score"), true),
                                      NSSortDescriptor::sortDescriptorWithKey_ascending(NS("name"), true)});
}

// The cast is unchecked: the node must represent a TestOutlineItem.
TestOutlineItem* itemOf(ZWTreeNode* node) { return static_cast<TestOutlineItem*>(node->directlyRepresentedObject()); }

}  // namespace vorn_test
