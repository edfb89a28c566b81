/*
 * Exercises the three kinds of binding and the set-replacing functions on BoundModel objects,
 * which serve as source and as destination. The mirroring tests change a source by a route that
 * sends key-value notices, such as the name setter, a mutable proxy or explicit will and did
 * calls, and then read the destination back. Values are compared as text through boundText, which
 * gives sets a fixed order. The set-replacing test has no binding: a Notices observer writes down
 * what is announced, so the kind and order of the notices are checked along with the contents.
 */
#include "foundation/Bindings/TQBinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Bindings/TQSetMutableSet.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSIndexSet.h"

namespace {

// A model object: a name whose setter announces itself, an ordered and an unordered to-many
// value held in mutable fields, and the notices of invalidated bindings.
class BoundModel : public NSObject, public TQBindingSource {
    VORN_DECLARE_CLASS(BoundModel)
public:
    NSObject* name() const { return _name; }
    void setName(NSObject* name) {
        // The will call has to precede the store, because an observer that asked for the old value
        // has it read at this point.
        willChangeValueForKey(NS("name"));
        _name = name;
        didChangeValueForKey(NS("name"));
    }
    NSMutableArray* items() const { return _items; }
    NSMutableSet* tags() const { return _tags; }
    // Hands out the field itself, since TQSetMutableSet needs its address to put another set in
    // it.
    Ref<NSMutableSet>& tagsField() { return _tags; }

    // Held as bare pointers, for comparing addresses only; a binding in the list may already be
    // gone.
    void bindingWillInvalidate(TQBinding* binding) override { invalidated.push_back(binding); }
    void reset() override { ++resets; }
    Ref<NSString> humanReadableDescriptionForKeyPath(NSString* keyPath) override {
        return NSString::stringWithFormat(NS("the %@"), keyPath);
    }

    std::vector<TQBinding*> invalidated;
    int resets = 0;

private:
    id _name;
    Ref<NSMutableArray> _items = NSMutableArray::array();
    Ref<NSMutableSet> _tags = NSMutableSet::set();
};
VORN_DEFINE_CLASS(BoundModel, NSObject)
VORN_PROPERTIES(BoundModel,
    VORN_PROPERTY(name, &BoundModel::name, &BoundModel::setName),
    VORN_READONLY_PROPERTY(items, &BoundModel::items),
    VORN_READONLY_PROPERTY(tags, &BoundModel::tags))

std::string boundText(NSObject* value) {
    // An absent value reads as a dash, so a notice without an old or new entry still shows it in
    // the expected string.
    if (!value)
        return "-";
    if (auto* array = cast<NSArray>(value))
        return array->componentsJoinedByString(NS(","))->UTF8String();
    if (auto* set = cast<NSSet>(value)) {
        // Sets have no order, so the members are sorted to give one text, as {b,c} for c and b.
        // The comparator casts without a check, so the members must be strings.
        Ref<NSArray> sorted = set->allObjects()->sortedArrayUsingComparator(
            [](NSObject* a, NSObject* b) { return static_cast<NSString*>(a)->compare(static_cast<NSString*>(b)); });
        return "{" + boundText(sorted) + "}";
    }
    return value->description()->UTF8String();
}

Ref<NSArray> strings(std::initializer_list<const char*> texts) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (const char* t : texts)
        array->addObject(NSString::stringWithUTF8String(t));
    return array;
}

Ref<NSSet> set(std::initializer_list<const char*> texts) { return NSSet::setWithArray(strings(texts)); }

Ref<NSIndexSet> indexes(std::initializer_list<NSUInteger> list) {
    Ref<NSMutableIndexSet> result = NSMutableIndexSet::indexSet();
    for (NSUInteger index : list)
        result->addIndex(index);
    return result;
}

// Records the notices of one key as "kind old>new".
class Notices : public NSObject {
public:
    std::vector<std::string> seen;
    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary* change, void*) override {
        seen.push_back(boundText(change->objectForKey(NSKeyValueChangeKindKey)) + " " +
                       boundText(change->objectForKey(NSKeyValueChangeOldKey)) + ">" +
                       boundText(change->objectForKey(NSKeyValueChangeNewKey)));
    }
};

}  // namespace

TEST(TQBinding, MirrorsValuesOnceTheSourceChanges) {
    Ref<BoundModel> source = make<BoundModel>();
    Ref<BoundModel> destination = make<BoundModel>();
    source->setName(NS("first"));
    Ref<TQBinding> binding = TQBinding::initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
        source, NS("name"), destination, NS("name"));
    EXPECT_TRUE(binding->isMemberOfClass(TQObjectBinding::classObject()));
    EXPECT_TRUE(binding->isEnabled());
    EXPECT_EQ(boundText(destination->name()), "-") << "nothing written before a change";
    binding->propagateCurrentValue();
    EXPECT_EQ(boundText(destination->name()), "first");

    source->setName(NS("second"));
    EXPECT_EQ(boundText(destination->name()), "second");
    source->setName(NSNull::null());
    EXPECT_FALSE(destination->name()) << "the null marker arrives as none";
    // This also leaves the null marker in the destination, the value by which the step below sees
    // that nothing was written while the binding was off.
    binding->propagateCurrentValue();
    EXPECT_EQ(destination->name(), NSNull::null()) << "propagating writes the value unchanged";

    // A new binding already counts one enable, so a single disable takes it from 1 to 0 and stops
    // the observation.
    binding->disable();
    EXPECT_FALSE(binding->isEnabled());
    source->setName(NS("while off"));
    binding->enable();
    EXPECT_EQ(destination->name(), NSNull::null()) << "changes made while off are not replayed";
    // The nested pair goes from 1 to 2 and back to 1, so the observation goes on and the next
    // change must arrive.
    binding->enable();
    binding->disable();
    source->setName(NS("back on"));
    EXPECT_EQ(boundText(destination->name()), "back on");
    // Back to 0, so the second disable has no enable to answer. The enable after it is there so
    // that invalidate, further down, meets an enabled binding.
    binding->disable();
    EXPECT_THROW(binding->disable(), NSException);
    binding->enable();

    EXPECT_EQ(boundText(binding->humanReadableDescription()), "the name");
    // BoundModel overrides only the long description, so the short one comes from the null default
    // of TQBindingSource.
    EXPECT_FALSE(binding->shortHumanReadableDescription());
    binding->reset();
    EXPECT_EQ(source->resets, 1);
    Ref<NSMutableDictionary> debug = binding->debugDictionary();
    EXPECT_EQ(boundText(debug->objectForKey(NS("destinationKeyPath"))), "name");
    EXPECT_EQ(debug->objectForKey(NS("sourceObject")), source.get());

    binding->invalidate();
    EXPECT_EQ(source->invalidated, std::vector<TQBinding*>{binding.get()});
    EXPECT_FALSE(binding->sourceObject());
    source->setName(NS("after"));
    EXPECT_EQ(boundText(destination->name()), "back on");
    // Not only must the change go unmirrored, the observer must be off the source: the observation
    // info is null once none is left.
    EXPECT_EQ(source->observationInfo(), nullptr);
}

TEST(TQBinding, MirrorsInsertionsAndRemovalsOfArraysAtTheirIndexes) {
    Ref<BoundModel> source = make<BoundModel>();
    Ref<BoundModel> destination = make<BoundModel>();
    // Both arrays start alike because the binding carries over changes and not contents; the
    // source's indexes mean the same in the destination only while the two agree.
    source->items()->setArray(strings({"a", "b", "c"}));
    destination->items()->setArray(strings({"a", "b", "c"}));
    Ref<TQArrayBinding> binding = make<TQArrayBinding>(source, NS("items"), destination, NS("items"));

    // The indexes are places in the finished array: x at 0 gives x,a,b,c, then y at 3 gives
    // x,a,b,y,c. The edit goes through the proxy because changing items directly would send no
    // notice.
    binding->mutableValue()->insertObjects_atIndexes(strings({"x", "y"}), indexes({0, 3}));
    EXPECT_EQ(boundText(destination->items()), "x,a,b,y,c");
    // Removal indexes count in the array as it stands before the call: in x,a,b,y,c, 1 is a and 4
    // is c.
    binding->mutableValue()->removeObjectsAtIndexes(indexes({1, 4}));
    EXPECT_EQ(boundText(destination->items()), "x,b,y");
    EXPECT_EQ(boundText(source->items()), boundText(destination->items()));
}

TEST(TQBinding, MirrorsUnionsRemovalsAndReplacementsOfSets) {
    Ref<BoundModel> source = make<BoundModel>();
    Ref<BoundModel> destination = make<BoundModel>();
    source->tags()->unionSet(set({"a"}));
    // The member named kept is in the destination alone, to show that mirroring a replacement
    // takes out only the source's old members and leaves the others.
    destination->tags()->unionSet(set({"a", "kept"}));
    Ref<TQSetBinding> binding = make<TQSetBinding>(source, NS("tags"), destination, NS("tags"));

    // The direct edits below send no notices, so these calls must enclose them, the first while
    // the old members are still there to be read. The source goes from {a} to {b}, so the
    // destination {a,kept} loses a and gains b.
    source->willChangeValueForKey_withSetMutation_usingObjects(NS("tags"), NSKeyValueSetSetMutation, set({"b"}));
    source->tags()->minusSet(set({"a"}));
    source->tags()->unionSet(set({"b"}));
    source->didChangeValueForKey_withSetMutation_usingObjects(NS("tags"), NSKeyValueSetSetMutation, set({"b"}));
    EXPECT_EQ(boundText(destination->tags()), "{b,kept}");

    // From {b,kept}, the union gives {b,c,d,kept} and the removal then leaves {d,kept}.
    binding->mutableValue()->unionSet(set({"c", "d"}));
    binding->mutableValue()->minusSet(set({"b", "c"}));
    EXPECT_EQ(boundText(destination->tags()), "{d,kept}");
}

TEST(TQBinding, RefusesChangesItsKindCannotMirror) {
    Ref<BoundModel> source = make<BoundModel>();
    Ref<BoundModel> destination = make<BoundModel>();
    // Joins an ordered value to a single-value binding; making it raises nothing, only the first
    // insertion does.
    Ref<TQBinding> single = TQBinding::initWithSourcePoint_destinationPoint(
        make<TQBindingPoint>(source, NS("items")), make<TQBindingPoint>(destination, NS("name")));
    try {
        // The exception is raised in the binding's observer method and travels out through the
        // proxy call that caused the notice.
        mutableArrayValueForKeyPath(source, NS("items"))->insertObjects_atIndexes(strings({"a"}), indexes({0}));
        FAIL() << "an insertion reached a single-value binding";
    } catch (const NSException& exception) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the printed change open.
        EXPECT_EQ(boundText(exception.reason()).rfind("Don't know how to handle change {", 0), 0u);
    }
    EXPECT_FALSE(destination->name());
    // This binding watches the same key, so it has to go first; otherwise the exception expected
    // below might come from it and not from the array binding.
    single->invalidate();

    Ref<TQArrayBinding> array = make<TQArrayBinding>(source, NS("items"), destination, NS("items"));
    // Nothing is really replaced, only announced. The observer hears of it at the did call, so the
    // will call stands outside the expectation.
    source->willChange_valuesAtIndexes_forKey(NSKeyValueChangeReplacement, indexes({0}), NS("items"));
    EXPECT_THROW(source->didChange_valuesAtIndexes_forKey(NSKeyValueChangeReplacement, indexes({0}), NS("items")),
                 NSException);
}

TEST(TQBinding, ComparesBySourceAndKeyPathOnlyWhenAsked) {
    Ref<BoundModel> source = make<BoundModel>();
    Ref<BoundModel> one = make<BoundModel>();
    Ref<BoundModel> other = make<BoundModel>();
    Ref<TQBinding> first = TQBinding::initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
        source, NS("name"), one, NS("name"));
    Ref<TQBinding> second = TQBinding::initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
        source, NS("name"), other, NS("name"));
    EXPECT_TRUE(first->isEqualConsideringSourceAndKeyPath(second));
    EXPECT_FALSE(first->isEqual(second));
    // Unequal bindings may share a hash; here they must, as it comes from the source key path
    // alone.
    EXPECT_EQ(first->hash(), second->hash());
    EXPECT_TRUE(first->sourcePoint()->isEqual(second->sourcePoint()));
    EXPECT_FALSE(first->destinationPoint()->isEqual(second->destinationPoint()));
    EXPECT_EQ(first->sourcePoint()->hash(), second->sourcePoint()->hash());
    EXPECT_FALSE(make<TQBindingPoint>(make<BoundModel>(), NS("name"))->isEqual(first->sourcePoint()))
        << "points need the same object, not an equal one";
}

TEST(TQBinding, ADestinationMayDropItsBindingWhileBeingUpdated) {
    // The destination drops the binding when its name is set.
    class DroppingDestination : public BoundModel {
    public:
        Ref<TQBinding> binding;
        // Clears the only reference to the binding while the binding is still delivering the
        // change, so its handler must not depend on that reference to stay alive. The name itself
        // is not stored.
        void setValue_forKey(NSObject*, NSString*) override { binding = nullptr; }
    };
    Ref<BoundModel> source = make<BoundModel>();
    Ref<DroppingDestination> destination = make<DroppingDestination>();
    destination->binding = TQBinding::initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
        source, NS("name"), destination, NS("name"));
    source->setName(NS("changed"));
    EXPECT_FALSE(destination->binding);
    // Dropping the binding must also end its observation, since the source does not keep its
    // observers alive and would notify a dead one.
    EXPECT_EQ(source->observationInfo(), nullptr);
}

TEST(TQSetMutableSet, AnnouncesWhatChangesAndKeepsTheFieldWhenMembersStay) {
    Ref<BoundModel> model = make<BoundModel>();
    Ref<Notices> notices = make<Notices>();
    model->addObserver_forKeyPath_options_context(notices, NS("tags"),
                                                  NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
    model->tags()->unionSet(set({"a", "b"}));
    NSMutableSet* field = model->tags();
    // {a,b} and {b,c} share b, so the set is edited in place: the union of c arrives as kind 2,
    // then the removal of a as kind 3.
    TQSetMutableSet(model, NS("tags"), &model->tagsField(), set({"b", "c"}));
    EXPECT_EQ(notices->seen, (std::vector<std::string>{"2 ->{c}", "3 {a}>-"}));
    EXPECT_EQ(model->tags(), field);

    notices->seen.clear();
    // {b,c} and {x} share nothing, so one notice of kind 1 carries the whole old and new sets.
    TQSetMutableSet(model, NS("tags"), &model->tagsField(), set({"x"}));
    EXPECT_EQ(notices->seen, (std::vector<std::string>{"1 {b,c}>{x}"}));
    // The addresses cannot coincide by reuse, because the new set is made before the field lets go
    // of the old one.
    EXPECT_NE(model->tags(), field) << "a new set when nothing stays";

    notices->seen.clear();
    // These sets share nothing either, yet two notices come and not one of kind 1, because this
    // function works by union and removal alone.
    TQUpdateMutableSetValueForKey(model, NS("tags"), set({"x"}), set({"y"}));
    EXPECT_EQ(notices->seen, (std::vector<std::string>{"2 ->{y}", "3 {x}>-"}));
    model->removeObserver_forKeyPath(notices, NS("tags"));

    try {
        TQSetMutableSet(model, NS("tags"), nullptr, set({}));
        FAIL();
    } catch (const NSException& exception) {
        EXPECT_EQ(boundText(exception.reason()),
                  "Must pass a non-NULL ivar pointer to void TQSetMutableSet(id, NSString *, NSMutableSet **, NSSet *).");
    }
}
