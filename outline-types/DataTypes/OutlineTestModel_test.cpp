#include "outline-types/TestSupport/OutlineTestModel.h"

namespace vorn_test {

VORN_DEFINE_CLASS(OutlineItem, NSObject)
VORN_PROPERTIES(OutlineItem, VORN_PROPERTY(name, &OutlineItem::name, &OutlineItem::setName),
                VORN_PROPERTY(score, &OutlineItem::score, &OutlineItem::setScore),
                VORN_PROPERTY(done, &OutlineItem::done, &OutlineItem::setDone),
                VORN_PROPERTY(hours, &OutlineItem::hours, &OutlineItem::setHours),
                VORN_PROPERTY(children, &OutlineItem::children, &OutlineItem::setChildren))
VORN_DEFINE_CLASS(TestTreeController, ZWTreeController)

OutlineItem::OutlineItem(const char* name, int score)
    : _name(NSString::stringWithUTF8String(name)), _score(NSNumber::numberWithInt(score)),
      _children(NSMutableSet::set()) {}

OutlineItem::~OutlineItem() {
    // A long chain of items goes one by one rather than by recursion as deep as the chain.
    std::vector<Ref<NSMutableSet>> pending{std::move(_children)};
    while (!pending.empty()) {
        Ref<NSMutableSet> children = std::move(pending.back());
        pending.pop_back();
        if (!children)
            continue;
        Ref<NSArray> members = children->allObjects();
        for (const id& child : *members) {
            auto* item = static_cast<OutlineItem*>(child.get());
            if (item->retainCount() == 2)
                pending.push_back(std::move(item->_children));
        }
    }
}

void OutlineItem::setName(NSString* name) {
    willChangeValueForKey(NS("name"));
    _name = name;
    didChangeValueForKey(NS("name"));
}

void OutlineItem::setScore(NSNumber* score) {
    willChangeValueForKey(NS("score"));
    _score = score;
    didChangeValueForKey(NS("score"));
}

void OutlineItem::setDone(ZWPopulation* done) {
    willChangeValueForKey(NS("done"));
    _done = done;
    didChangeValueForKey(NS("done"));
}

void OutlineItem::setHours(NSNumber* hours) {
    willChangeValueForKey(NS("hours"));
    _hours = hours;
    didChangeValueForKey(NS("hours"));
}

void OutlineItem::setChildren(NSSet* children) {
    willChangeValueForKey(NS("children"));
    _children = children ? NSMutableSet::setWithSet(children) : nullptr;
    didChangeValueForKey(NS("children"));
}

void OutlineItem::addChild(OutlineItem* child) {
    Ref<NSSet> added = NSSet::setWithObject(child);
    willChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueUnionSetMutation, added);
    _children->addObject(child);
    didChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueUnionSetMutation, added);
}

void OutlineItem::removeChild(OutlineItem* child) {
    Ref<NSSet> removed = NSSet::setWithObject(child);
    willChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueMinusSetMutation, removed);
    _children->removeObject(child);
    didChangeValueForKey_withSetMutation_usingObjects(NS("children"), NSKeyValueMinusSetMutation, removed);
}

OutlineItem* OutlineItem::add(const char* name, int score) {
    Ref<OutlineItem> child = make<OutlineItem>(name, score);
    addChild(child);
    return child;
}

void runLoopTurn() {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    loop->performBlock([] {});
    loop->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
}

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

Ref<NSArray> sortByScoreThenName() {
    return NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(NS("score"), true),
                                      NSSortDescriptor::sortDescriptorWithKey_ascending(NS("name"), true)});
}

OutlineItem* itemOf(ZWTreeNode* node) { return static_cast<OutlineItem*>(node->directlyRepresentedObject()); }

}  // namespace vorn_test
