/*
 * Checks the two live sets against a small holder whose items carry a date. Edits to the holder go
 * through a key-value proxy and edits to an item announce themselves, so the sets under test
 * receive the same kinds of notification as from real model objects. A recorder on "values" turns
 * each announcement into a string, and the tests compare these strings with the current contents.
 * The key path set follows changes of its objects' dates, while the expression set reacts only to
 * objects entering and leaving.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Bindings/TQBindingPoint.h"
#include "model/TQMLiveExpressionSet.h"
#include "model/TQMLiveKeyValueSet.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSKeyValueMutableCollections.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// An object with a date that announces its changes, standing for a task.
class Item : public NSObject {
    VORN_DECLARE_CLASS(Item)
public:
    NSObject* date() const { return _date; }
    // The assignment sits between the will and did calls so that observers of "date" are notified.
    // The parameter is a plain object so that a test can pass NSNull as well as a number or null.
    void setDate(NSObject* date) {
        willChangeValueForKey(NS("date"));
        _date = date;
        didChangeValueForKey(NS("date"));
    }
    // Answers the key path "modelObject", under which a live set collects the items themselves.
    Item* modelObject() { return this; }

private:
    id _date;
};

// The set of items that the live sets follow.
class Holder : public NSObject {
    VORN_DECLARE_CLASS(Holder)
public:
    NSMutableSet* items() const { return _items; }
    void setItems(NSMutableSet* items) { _items = items; }

    void add(std::initializer_list<NSObject*> items) { change(items, true); }
    void remove(std::initializer_list<NSObject*> items) { change(items, false); }

private:
    // The whole list goes through the proxy as one union or difference, so observers of "items"
    // hear of a single mutation. Changing _items directly would notify no one.
    void change(std::initializer_list<NSObject*> items, bool adding) {
        Ref<NSMutableSet> set = NSMutableSet::set();
        for (NSObject* item : items)
            set->addObject(item);
        Ref<NSKeyValueMutableSet> proxy = mutableSetValueForKeyPath(this, NS("items"));
        if (adding)
            proxy->unionSet(set);
        else
            proxy->minusSet(set);
    }

    Ref<NSMutableSet> _items = NSMutableSet::set();
};

VORN_DEFINE_CLASS(Item, NSObject)
VORN_DEFINE_CLASS(Holder, NSObject)
VORN_PROPERTIES(Item, VORN_PROPERTY(date, &Item::date, &Item::setDate),
                VORN_READONLY_PROPERTY(modelObject, &Item::modelObject))
VORN_PROPERTIES(Holder, VORN_PROPERTY(items, &Holder::items, &Holder::setItems))

Ref<Item> itemWithDate(NSObject* date) {
    Ref<Item> item = make<Item>();
    item->setDate(date);
    return item;
}

Ref<NSNumber> number(int value) { return NSNumber::numberWithInt(value); }

// Sorting makes the unordered contents comparable. Anything that is not a number becomes -1, which
// stays distinct because the tests use positive numbers only: NSNull, 2 and 1 give {-1, 1, 2}.
std::vector<int> sorted(NSSet* values) {
    std::vector<int> numbers;
    for (const id& value : *values)
        numbers.push_back(cast<NSNumber>(value) ? cast<NSNumber>(value)->intValue() : -1);  // NSNull
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The value changes announced for "values": "+1 2" for values appearing, "-3" for vanishing.
class ValueChanges : public NSObject {
public:
    // The observed object is held by a plain pointer and must outlive the recorder, whose
    // destructor unregisters from it. The tests declare the recorder after the set, so it is
    // destroyed first.
    explicit ValueChanges(NSObject* observed) : _observed(observed) {
        observed->addObserver_forKeyPath_options_context(this, NS("values"),
                                                         NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                                                         nullptr);
    }
    ~ValueChanges() override { _observed->removeObserver_forKeyPath(this, NS("values")); }

    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary* change, void*) override {
        auto kind = cast<NSNumber>(change->objectForKey(NSKeyValueChangeKindKey))->intValue();
        // Only insertions read the new values; any other kind is written with a minus sign from
        // the old values.
        bool insertion = kind == NSKeyValueChangeInsertion;
        std::string text = insertion ? "+" : "-";
        for (int value : sorted(cast<NSSet>(change->objectForKey(insertion ? NSKeyValueChangeNewKey : NSKeyValueChangeOldKey))))
            text += (text.size() > 1 ? " " : "") + (value < 0 ? std::string("null") : std::to_string(value));
        changes.push_back(text);
    }

    std::vector<std::string> changes;

private:
    NSObject* _observed;
};

}  // namespace

TEST(TQMLiveKeyValueSet, CountsEachValueOncePerObject) {
    Ref<Holder> holder = make<Holder>();
    Ref<Item> a = itemWithDate(number(1)), b = itemWithDate(number(1)), c = itemWithDate(number(2));
    // Value 1 comes from a and value 2 from c; b, which also has 1, stays out until the recorder
    // is running.
    holder->add({a, c});
    Ref<TQMLiveKeyValueSet> set = make<TQMLiveKeyValueSet>()->initWithSourceBindingPoint_keyPath(
        make<TQBindingPoint>(holder, NS("items")), NS("date"));
    EXPECT_EQ(sorted(set->values()), (std::vector<int>{1, 2}));
    ValueChanges changes(set);

    holder->add({b});
    EXPECT_EQ(changes.changes, std::vector<std::string>{}) << "1 was there already";
    // The count of 1 had risen to 2 with b and now falls back to 1, so the value stays.
    holder->remove({a});
    EXPECT_EQ(sorted(set->values()), (std::vector<int>{1, 2}));
    // Both last holders leave in one mutation, so the two values vanish in one announcement.
    holder->remove({b, c});
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"-1 2"}));
    EXPECT_EQ(sorted(set->values()), std::vector<int>{});
}

TEST(TQMLiveKeyValueSet, FollowsTheValuesOfItsObjects) {
    Ref<Holder> holder = make<Holder>();
    Ref<Item> a = itemWithDate(nullptr), b = itemWithDate(number(5));
    holder->add({a, b});
    Ref<TQMLiveKeyValueSet> set = make<TQMLiveKeyValueSet>()->initWithSourceBindingPoint_keyPath(
        make<TQBindingPoint>(holder, NS("items")), NS("date"));
    ValueChanges changes(set);
    // The old value was missing and was never counted, so only the arrival of 3 is announced.
    a->setDate(number(3));
    EXPECT_EQ(changes.changes, std::vector<std::string>{"+3"}) << "a missing value vanishes silently";
    // With b also at 5, the count of 5 goes from 1 to 2 silently, while 3 falls from 1 to 0 and is
    // announced.
    a->setDate(number(5));
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"+3", "-3"}));
    // NSNull is treated like a missing value, so b simply gives up its share of 5 and no null
    // appears.
    b->setDate(NSNull::null());
    EXPECT_EQ(changes.changes.size(), 2u) << "5 is still a's";
    // This takes away the last 5, so the value finally vanishes.
    a->setDate(nullptr);
    EXPECT_EQ(changes.changes.back(), "-5");
    EXPECT_EQ(sorted(set->values()), std::vector<int>{});

    // Once invalidated the set follows nothing: changes reach no one.
    set->invalidate();
    a->setDate(number(9));
    holder->add({itemWithDate(number(4))});
    // The three entries are "+3", "-3" and "-5"; neither the new date nor the added item brings a
    // fourth.
    EXPECT_EQ(changes.changes.size(), 3u);
}

TEST(TQMLiveKeyValueSet, TheObjectsThemselvesAreNotObserved) {
    Ref<Holder> holder = make<Holder>();
    Ref<Item> a = itemWithDate(number(1));
    holder->add({a});
    Ref<TQMLiveKeyValueSet> set = make<TQMLiveKeyValueSet>()->initWithSourceBindingPoint_keyPath(
        make<TQBindingPoint>(holder, NS("items")), NS("modelObject"));
    EXPECT_TRUE(set->values()->containsObject(a));
    // Having no observation info shows that no observer was registered on the item, although its
    // membership is still tracked.
    EXPECT_FALSE(a->observationInfo());
    holder->remove({a});
    EXPECT_EQ(set->values()->count(), 0u);
}

TEST(TQMLiveExpressionSet, CountsValuesByMembershipOnly) {
    Ref<Holder> holder = make<Holder>();
    Ref<Item> a = itemWithDate(number(1)), b = itemWithDate(number(1)), none = itemWithDate(nullptr);
    holder->add({a, none});
    Ref<TQMLiveExpressionSet> set = make<TQMLiveExpressionSet>()->initWithSourceObject_key_expression(
        holder, NS("items"), NSExpression::expressionForKeyPath(NS("date")));
    EXPECT_EQ(set->values()->countForObject(number(1)), 1u);
    // Unlike the key path set, the expression set counts a missing value, under NSNull.
    EXPECT_EQ(set->values()->countForObject(NSNull::null()), 1u);
    ValueChanges changes(set);
    holder->add({b});
    // The second 1 only raises a count, so the recorder stays empty.
    EXPECT_EQ(set->values()->countForObject(number(1)), 2u);
    EXPECT_EQ(changes.changes, std::vector<std::string>{});
    // Values are not followed, and an object's value is computed again when it leaves.
    a->setDate(number(2));
    // The change of a's date goes unnoticed: 1 still counts twice, once for a and once for b.
    EXPECT_EQ(set->values()->countForObject(number(1)), 2u);
    EXPECT_EQ(set->values()->countForObject(number(2)), 0u);
    // Here b gives 1 again, so that count falls from 2 to 1 and stays silent, while the only null
    // leaves and is announced. The edited item a remains in the holder.
    holder->remove({b, none});
    EXPECT_EQ(set->values()->countForObject(number(1)), 1u);
    EXPECT_EQ(changes.changes, std::vector<std::string>{"-null"});
}
