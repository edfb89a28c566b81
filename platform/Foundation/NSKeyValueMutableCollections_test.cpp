/*
 * Checks the collection proxies together with the notices that observers receive from them.
 * KVCHolder offers both kinds of storage, mutable fields edited in place and immutable ones
 * replaced through setters, while AccessorHolder registers accessors that take over set changes.
 * Recorder turns each change dictionary into a line of text, so a test can compare the whole
 * sequence of notices at once. The tests remove their observers before the holder and the recorder
 * go out of scope.
 */
#include "platform/Foundation/NSKeyValueMutableCollections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSIndexSet.h"

namespace {

// Holds its collections in mutable fields ("items", "tags") and in immutable ones whose setters
// announce a new value ("frozenItems", "frozenTags"), with a child reached by key.
class KVCHolder : public NSObject {
    VORN_DECLARE_CLASS(KVCHolder)
public:
    // Hands out the field itself, not a copy, so the proxy finds a mutable array and edits it in
    // place.
    NSMutableArray* items() const { return _items; }
    NSMutableSet* tags() const { return _tags; }
    NSArray* frozenItems() const { return _frozenItems; }
    void setFrozenItems(NSArray* items) {
        // Has to come before the assignment, since the old value is read during this call; the
        // partner below reads the new one.
        willChangeValueForKey(NS("frozenItems"));
        _frozenItems = items;
        didChangeValueForKey(NS("frozenItems"));
    }
    NSSet* frozenTags() const { return _frozenTags; }
    void setFrozenTags(NSSet* tags) {
        willChangeValueForKey(NS("frozenTags"));
        _frozenTags = tags;
        didChangeValueForKey(NS("frozenTags"));
    }
    KVCHolder* child() const { return _child; }
    void setChild(KVCHolder* child) { _child = child; }
    NSString* name() const { return _name; }
    void setName(NSString* name) { _name = name; }

private:
    // These two start as empty collections rather than null, which is what puts them on the
    // in-place route from the first change.
    Ref<NSMutableArray> _items = NSMutableArray::array();
    Ref<NSMutableSet> _tags = NSMutableSet::set();
    // These start as null, so the first change through a proxy also covers building a collection
    // from nothing.
    Ref<NSArray> _frozenItems;
    Ref<NSSet> _frozenTags;
    Ref<KVCHolder> _child;
    Ref<NSString> _name;
};
// The keys used in the tests are the property names given here. "items" and "tags" have no setter,
// so they cannot be replaced by key and must be changed in place.
VORN_DEFINE_CLASS(KVCHolder, NSObject)
VORN_PROPERTIES(KVCHolder,
    VORN_READONLY_PROPERTY(items, &KVCHolder::items),
    VORN_READONLY_PROPERTY(tags, &KVCHolder::tags),
    VORN_PROPERTY(frozenItems, &KVCHolder::frozenItems, &KVCHolder::setFrozenItems),
    VORN_PROPERTY(frozenTags, &KVCHolder::frozenTags, &KVCHolder::setFrozenTags),
    VORN_PROPERTY(child, &KVCHolder::child, &KVCHolder::setChild),
    VORN_PROPERTY(name, &KVCHolder::name, &KVCHolder::setName))

std::string text(NSObject* value) {
    // A missing dictionary entry becomes "-", which keeps it apart from an empty collection, whose
    // joined text is empty, and from NSNull, which the expected notices show as "<null>".
    if (!value)
        return "-";
    if (auto* array = cast<NSArray>(value))
        return array->componentsJoinedByString(NS(","))->UTF8String();
    if (auto* set = cast<NSSet>(value))
        return set->allObjects()->componentsJoinedByString(NS(","))->UTF8String();
    return value->description()->UTF8String();
}

// Writes each notice as "kind indexes old>new".
class Recorder : public NSObject {
public:
    std::vector<std::string> notices;
    // Four lookups make up one line; in the expected texts kind 1 is a setting, 2 an insertion and
    // 3 a removal.
    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary* change, void*) override {
        notices.push_back(text(change->objectForKey(NSKeyValueChangeKindKey)) + " " +
                          text(change->objectForKey(NSKeyValueChangeIndexesKey)) + " " +
                          text(change->objectForKey(NSKeyValueChangeOldKey)) + ">" +
                          text(change->objectForKey(NSKeyValueChangeNewKey)));
    }
};

using Notices = std::vector<std::string>;

Ref<NSArray> strings(std::initializer_list<const char*> texts) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (const char* t : texts)
        array->addObject(NSString::stringWithUTF8String(t));
    return array;
}

Ref<NSIndexSet> indexes(std::initializer_list<NSUInteger> list) {
    Ref<NSMutableIndexSet> set = NSMutableIndexSet::indexSet();
    for (NSUInteger index : list)
        set->addIndex(index);
    return set;
}

// Without the initial and prior options, a change yields a single notice and registering yields
// none, so the expected lists hold one entry per change.
const auto OldAndNew = NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew;

}  // namespace

TEST(NSKeyValueMutableCollections, ArrayChangesInPlaceAreAnnouncedWithTheirIndexes) {
    Ref<KVCHolder> holder = make<KVCHolder>();
    holder->items()->setArray(strings({"a", "b", "c"}));
    Ref<Recorder> recorder = make<Recorder>();
    holder->addObserver_forKeyPath_options_context(recorder, NS("items"), OldAndNew, nullptr);
    // Kept to compare identity later: equal contents alone would not show that the array was
    // edited rather than replaced.
    NSMutableArray* field = holder->items();

    Ref<NSKeyValueMutableArray> proxy = mutableArrayValueForKeyPath(holder, NS("items"));
    proxy->insertObjects_atIndexes(strings({"x", "y"}), indexes({0, 3}));
    EXPECT_EQ(text(holder->items()), "x,a,b,y,c");
    // The indexes refer to x,a,b,y,c, the state after the insertion, so a, b and c go.
    proxy->removeObjectsAtIndexes(indexes({1, 2, 4}));
    EXPECT_EQ(text(holder->items()), "x,y");
    EXPECT_EQ(holder->items(), field) << "the field keeps its array";
    // An insertion has no old entry and a removal no new one, hence "-" on one side of each. The
    // removed objects a, b and c were read before the edit.
    EXPECT_EQ(recorder->notices, (Notices{"2 (0, 3) ->x,y", "3 (1-2, 4) a,b,c>-"}));
    // One object for two indexes is refused before the array is touched.
    EXPECT_THROW(proxy->insertObjects_atIndexes(strings({"z"}), indexes({0, 1})), NSException);
    holder->removeObserver_forKeyPath(recorder, NS("items"));
}

TEST(NSKeyValueMutableCollections, SetChangesInPlaceAreAnnouncedAsMutations) {
    Ref<KVCHolder> holder = make<KVCHolder>();
    holder->tags()->unionSet(NSSet::setWithObjects({NS("a"), NS("b")}));
    Ref<Recorder> recorder = make<Recorder>();
    holder->addObserver_forKeyPath_options_context(recorder, NS("tags"), OldAndNew, nullptr);

    Ref<NSKeyValueMutableSet> proxy = mutableSetValueForKeyPath(holder, NS("tags"));
    // The set already holds b, so the notice lists c alone; likewise the removal below reports a
    // and leaves out q, which was not held.
    proxy->unionSet(NSSet::setWithObjects({NS("b"), NS("c")}));
    proxy->minusSet(NSSet::setWithObjects({NS("a"), NS("q")}));
    EXPECT_EQ(text(proxy->set()), "b,c");
    // The second field is "-" because set mutations carry no indexes.
    EXPECT_EQ(recorder->notices, (Notices{"2 - ->c", "3 - a>-"}));
    holder->removeObserver_forKeyPath(recorder, NS("tags"));
}

TEST(NSKeyValueMutableCollections, ImmutableValuesAreReplacedThroughTheirSetters) {
    Ref<KVCHolder> holder = make<KVCHolder>();
    Ref<Recorder> recorder = make<Recorder>();
    holder->addObserver_forKeyPath_options_context(recorder, NS("frozenItems"), OldAndNew, nullptr);
    holder->addObserver_forKeyPath_options_context(recorder, NS("frozenTags"), OldAndNew, nullptr);

    // The field is null here, so the proxy inserts into a copy of an empty array and hands the
    // result to setFrozenItems.
    mutableArrayValueForKeyPath(holder, NS("frozenItems"))->insertObjects_atIndexes(strings({"a"}), indexes({0}));
    mutableArrayValueForKeyPath(holder, NS("frozenItems"))->removeObjectsAtIndexes(indexes({0}));
    mutableSetValueForKeyPath(holder, NS("frozenTags"))->unionSet(NSSet::setWithObject(NS("t")));
    // Replacing through a setter is reported as kind 1 without indexes, even though the call was
    // an insertion or a removal. In "1 - a>" the new value is an empty array, not a missing one.
    EXPECT_EQ(recorder->notices, (Notices{"1 - <null>>a", "1 - a>", "1 - <null>>t"}));
    holder->removeObserver_forKeyPath(recorder, NS("frozenItems"));
    holder->removeObserver_forKeyPath(recorder, NS("frozenTags"));
}

TEST(NSKeyValueMutableCollections, KeyPathsReachTheLastObjectOnThePath) {
    Ref<KVCHolder> holder = make<KVCHolder>();
    // With no child, the part of the path before the last key leads to null, so there is no owner
    // to build a proxy for.
    EXPECT_FALSE(mutableArrayValueForKeyPath(holder, NS("child.items")));
    EXPECT_FALSE(mutableSetValueForKeyPath(holder, NS("child.tags")));
    // Setting through a null child must pass without raising.
    holder->setValue_forKeyPath(NS("lost"), NS("child.name"));

    holder->setChild(make<KVCHolder>());
    holder->setValue_forKeyPath(NS("kept"), NS("child.name"));
    EXPECT_EQ(text(holder->child()->name()), "kept");
    // The proxy belongs to the child, so the change shows up in the child's own field.
    mutableArrayValueForKeyPath(holder, NS("child.items"))->insertObjects_atIndexes(strings({"a"}), indexes({0}));
    mutableSetValueForKeyPath(holder, NS("child.tags"))->unionSet(NSSet::setWithObject(NS("t")));
    EXPECT_EQ(text(holder->child()->items()), "a");
    EXPECT_EQ(text(holder->child()->tags()), "t");
}

namespace {

// Changes its set only through its own accessors, counting the calls.
class AccessorHolder : public NSObject {
    VORN_DECLARE_CLASS(AccessorHolder)
public:
    NSSet* members() const { return _members; }
    // Takes one member, while removeMembers takes a whole set, so the two directions cover both
    // accessor forms.
    void addMembersObject(NSObject* member) {
        _members->addObject(member);
        ++memberCalls;
    }
    void removeMembers(NSSet* members) {
        _members->minusSet(members);
        ++setCalls;
    }
    int memberCalls = 0, setCalls = 0;

private:
    Ref<NSMutableSet> _members = NSMutableSet::set();
};
VORN_DEFINE_CLASS(AccessorHolder, NSObject)
VORN_PROPERTIES(AccessorHolder, VORN_READONLY_PROPERTY(members, &AccessorHolder::members))
[[maybe_unused]] const bool accessorsRegistered = [] {
    // The names must match those built from the key "members". As "addMembers:" is not registered,
    // a union falls back to "addMembersObject:". The initializer runs this during static
    // initialization, ahead of the tests.
    registerMethod<&AccessorHolder::addMembersObject>(AccessorHolder::classObject(), "addMembersObject:");
    registerMethod<&AccessorHolder::removeMembers>(AccessorHolder::classObject(), "removeMembers:");
    return true;
}();

}  // namespace

TEST(NSKeyValueMutableCollections, SetsChangeThroughTheClassAccessorsWhenItHasThem) {
    Ref<AccessorHolder> holder = make<AccessorHolder>();
    Ref<NSKeyValueMutableSet> proxy = mutableSetValueForKeyPath(holder, NS("members"));
    // Two members mean two calls of the member accessor; the removal below reaches its set
    // accessor once, however many members it is given.
    proxy->unionSet(NSSet::setWithObjects({NS("a"), NS("b")}));
    EXPECT_EQ(holder->memberCalls, 2) << "one call per member";
    proxy->minusSet(NSSet::setWithObject(NS("a")));
    EXPECT_EQ(holder->setCalls, 1) << "the set accessor is preferred";
    EXPECT_EQ(text(holder->members()), "b");
}
