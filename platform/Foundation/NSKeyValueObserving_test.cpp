/*
 * Tests explicit change notices end to end: a model object's setters announce changes, a recording
 * observer turns each change dictionary into one line of text, and each test compares the
 * collected lines with the expected ones. The lines keep delivery order, so a missing, extra or
 * misplaced notice fails the comparison. Tests cover the registration options, a two-key path, set
 * mutations, and nesting with removal. Since observers are not held, a test that is done with an
 * observation removes it while both objects are still alive.
 */
#include "platform/Foundation/NSKeyValueObserving.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"

namespace {

// A model object whose setters announce their changes, as the system's model objects do.
class TestKVOPerson : public NSObject {
    VORN_DECLARE_CLASS(TestKVOPerson)
public:
    NSString* name() const { return _name; }
    // The notices must enclose the assignment: the old value is read at the first one and the new
    // value at the second. Null is accepted and clears the name.
    void setName(NSString* name) {
        willChangeValueForKey(NS("name"));
        _name = name;
        didChangeValueForKey(NS("name"));
    }
    Ref<TestKVOPerson> buddy() const { return _buddy; }
    void setBuddy(TestKVOPerson* buddy) {
        willChangeValueForKey(NS("buddy"));
        _buddy = buddy;
        didChangeValueForKey(NS("buddy"));
    }
    NSSet* tags() const { return _tags; }
    // Both notices carry the same kind and objects as the mutation between them. The first must
    // come before the set is touched, since what will be added or removed depends on the members
    // still there.
    void mutateTags(NSKeyValueSetMutationKind kind, NSSet* objects) {
        willChangeValueForKey_withSetMutation_usingObjects(NS("tags"), kind, objects);
        switch (kind) {
        case NSKeyValueUnionSetMutation: _tags->unionSet(objects); break;
        case NSKeyValueMinusSetMutation: _tags->minusSet(objects); break;
        case NSKeyValueIntersectSetMutation: _tags->intersectSet(objects); break;
        // This case puts a new set in the field, while the other three alter the existing one in
        // place.
        case NSKeyValueSetSetMutation: _tags = NSMutableSet::setWithSet(objects); break;
        }
        didChangeValueForKey_withSetMutation_usingObjects(NS("tags"), kind, objects);
    }

private:
    Ref<NSString> _name;
    Ref<TestKVOPerson> _buddy;
    Ref<NSMutableSet> _tags = NSMutableSet::set();
};
// The names listed here are the keys the tests observe. The tags have no setter and change through
// mutateTags.
VORN_DEFINE_CLASS(TestKVOPerson, NSObject)
VORN_PROPERTIES(TestKVOPerson,
    VORN_PROPERTY(name, &TestKVOPerson::name, &TestKVOPerson::setName),
    VORN_PROPERTY(buddy, &TestKVOPerson::buddy, &TestKVOPerson::setBuddy),
    VORN_READONLY_PROPERTY(tags, &TestKVOPerson::tags))

Ref<TestKVOPerson> person(const char* name) {
    // The name is set before anyone can observe the object, so this first change never shows up in
    // a recorder.
    Ref<TestKVOPerson> p = make<TestKVOPerson>();
    p->setName(NSString::stringWithUTF8String(name));
    return p;
}

// Writes each notice as "keyPath kind old>new [prior]", sets sorted by description.
class KVORecorder : public NSObject {
public:
    // The three vectors grow together, one entry per notice, so the same index in each belongs to
    // the same notice.
    std::vector<std::string> notices;
    std::vector<void*> contexts;
    std::vector<NSObject*> objects;

    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override {
        // A key missing from the dictionary becomes "-", which keeps it apart from a null object
        // stored under the key, shown as "<null>".
        auto text = [](NSObject* value) -> std::string {
            if (!value)
                return "-";
            if (auto* set = cast<NSSet>(value)) {
                // A set has no order of its own, so the members are sorted to give the same text
                // on each run. An empty set becomes "{}", not "-".
                Ref<NSArray> sorted = set->allObjects();
                std::vector<std::string> members;
                for (const id& member : *sorted)
                    members.push_back(member->description()->UTF8String());
                std::sort(members.begin(), members.end());
                std::string joined;
                for (const auto& member : members)
                    joined += (joined.empty() ? "" : ",") + member;
                return "{" + joined + "}";
            }
            return value->description()->UTF8String();
        };
        // A change from Al to Bo with both values asked for reads "name 1 Al>Bo", where 1 is
        // NSKeyValueChangeSetting.
        std::string notice = std::string(keyPath->UTF8String()) + " " +
                             text(change->objectForKey(NSKeyValueChangeKindKey)) + " " +
                             text(change->objectForKey(NSKeyValueChangeOldKey)) + ">" +
                             text(change->objectForKey(NSKeyValueChangeNewKey));
        // The presence of the key alone marks the notice as prior; its value is not looked at.
        if (change->objectForKey(NSKeyValueChangeNotificationIsPriorKey))
            notice += " prior";
        notices.push_back(notice);
        contexts.push_back(context);
        objects.push_back(object);
    }
};

using Notices = std::vector<std::string>;

}  // namespace

TEST(NSKeyValueObserving, ChangeDictionariesFollowTheOptions) {
    struct Row {
        NSKeyValueObservingOptions options;
        Notices expected;
    };
    // Without options a notice still comes, but carries neither value. Prior with old gives two
    // notices for one change, and the old value is in both. Initial with new reports Al at
    // registration, then Bo at the change.
    const Row rows[] = {
        {NSKeyValueObservingOptions(0), {"name 1 ->-"}},
        {NSKeyValueObservingOptionNew, {"name 1 ->Bo"}},
        {NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, {"name 1 Al>Bo"}},
        {NSKeyValueObservingOptionPrior | NSKeyValueObservingOptionOld, {"name 1 Al>- prior", "name 1 Al>-"}},
        {NSKeyValueObservingOptionInitial | NSKeyValueObservingOptionNew, {"name 1 ->Al", "name 1 ->Bo"}},
    };
    for (const Row& row : rows) {
        Ref<TestKVOPerson> al = person("Al");
        Ref<KVORecorder> recorder = make<KVORecorder>();
        al->addObserver_forKeyPath_options_context(recorder, NS("name"), row.options, nullptr);
        al->setName(NS("Bo"));
        // Clearing the buddy again also undoes the reference of the object to itself.
        al->setBuddy(al);  // another key: not reported
        al->setBuddy(nullptr);
        EXPECT_EQ(recorder->notices, row.expected) << row.options;
        al->removeObserver_forKeyPath(recorder, NS("name"));
    }

    Ref<TestKVOPerson> al = person("Al");
    Ref<KVORecorder> recorder = make<KVORecorder>();
    al->addObserver_forKeyPath_options_context(recorder, NS("name"),
                                               NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
    al->setName(nullptr);
    EXPECT_EQ(recorder->notices, Notices{"name 1 Al><null>"}) << "an absent value is the null object";
    al->removeObserver_forKeyPath(recorder, NS("name"));
    // The information is gone once the last observation has been removed, not merely empty.
    EXPECT_EQ(al->observationInfo(), nullptr);
}

TEST(NSKeyValueObserving, KeyPathsFollowTheObjectsAlongThem) {
    Ref<TestKVOPerson> al = person("Al");
    Ref<TestKVOPerson> bo = person("Bo");
    Ref<TestKVOPerson> cy = person("Cy");
    al->setBuddy(bo);
    Ref<KVORecorder> recorder = make<KVORecorder>();
    // Only the address matters: it identifies this registration in the notices and in the removal
    // below.
    int context = 0;
    al->addObserver_forKeyPath_options_context(recorder, NS("buddy.name"),
                                               NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, &context);
    // The path value moves from Bo to Bob by a rename, then from Bob to Cy by swapping the buddy,
    // though neither buddy changes its name in that step. Observation must move to the new buddy
    // with it.
    bo->setName(NS("Bob"));
    al->setBuddy(cy);
    bo->setName(NS("Bobby"));  // no longer on the path
    cy->setName(NS("Cyd"));
    al->setBuddy(nullptr);
    // The path now ends at a null buddy, so this rename must not add a fifth notice.
    cy->setName(NS("Cydney"));
    EXPECT_EQ(recorder->notices,
              (Notices{"buddy.name 1 Bo>Bob", "buddy.name 1 Bob>Cy", "buddy.name 1 Cy>Cyd", "buddy.name 1 Cyd><null>"}));
    // The reported object is the one observed, even when the change happened on a buddy.
    for (size_t i = 0; i < recorder->objects.size(); ++i) {
        EXPECT_EQ(recorder->objects[i], al.get());
        EXPECT_EQ(recorder->contexts[i], &context);
    }

    // Setting the buddy is the fifth notice, from null to Bobby. The rename after the removal must
    // not make a sixth.
    al->setBuddy(bo);
    al->removeObserver_forKeyPath_context(recorder, NS("buddy.name"), &context);
    bo->setName(NS("Robert"));
    EXPECT_EQ(recorder->notices.size(), 5u);
    EXPECT_EQ(al->observationInfo(), nullptr);
    EXPECT_EQ(bo->observationInfo(), nullptr) << "the objects along the path are left unobserved";
}

TEST(NSKeyValueObserving, SetMutationsReportWhatTheyAddAndRemove) {
    Ref<TestKVOPerson> al = person("Al");
    // The set starts as {a,b} before the observer is added, so this union is not recorded.
    al->mutateTags(NSKeyValueUnionSetMutation, NSSet::setWithObjects({NS("a"), NS("b")}));
    Ref<KVORecorder> recorder = make<KVORecorder>();
    al->addObserver_forKeyPath_options_context(
        recorder, NS("tags"),
        NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew | NSKeyValueObservingOptionPrior, nullptr);
    struct Row {
        NSKeyValueSetMutationKind kind;
        std::initializer_list<id> objects;
        Notices notices;
    };
    // Each row starts from the set the row before left: {a,b}, {a,b,c}, {b,c}, {b}, {b,z}. Only
    // real differences are reported: adding b and c to {a,b} gives {c}, and removing a and x from
    // {a,b,c} gives {a}. Replacing {b} by {b,z} has an empty old side and z as the new one. The
    // order of the rows therefore matters.
    const Row rows[] = {
        {NSKeyValueUnionSetMutation, {NS("b"), NS("c")}, {"tags 2 ->- prior", "tags 2 ->{c}"}},
        {NSKeyValueMinusSetMutation, {NS("a"), NS("x")}, {"tags 3 {a}>- prior", "tags 3 {a}>-"}},
        {NSKeyValueIntersectSetMutation, {NS("b"), NS("y")}, {"tags 3 {c}>- prior", "tags 3 {c}>-"}},
        {NSKeyValueSetSetMutation, {NS("b"), NS("z")}, {"tags 4 {}>- prior", "tags 4 {}>{z}"}},
        {NSKeyValueSetSetMutation, {NS("q")}, {"tags 4 {b,z}>- prior", "tags 4 {b,z}>{q}"}},
    };
    for (const Row& row : rows) {
        // Only the notices are reset between rows; the tags carry over.
        recorder->notices.clear();
        al->mutateTags(row.kind, NSSet::setWithObjects(row.objects));
        EXPECT_EQ(recorder->notices, row.notices);
    }
    al->removeObserver_forKeyPath(recorder, NS("tags"));
}

TEST(NSKeyValueObserving, NoticesNestAndRemovalStopsDelivery) {
    Ref<TestKVOPerson> al = person("Al");
    Ref<KVORecorder> recorder = make<KVORecorder>();
    auto options = NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew;
    al->addObserver_forKeyPath_options_context(recorder, NS("name"), options, nullptr);
    al->addObserver_forKeyPath_options_context(recorder, NS("buddy"), options, nullptr);

    // A did-change notice answers the latest will-change notice of its key.
    al->willChangeValueForKey(NS("name"));
    // The open outer change keeps Al as its old value, while the setter's own pair reports Al to
    // mid.
    al->setName(NS("mid"));
    al->willChangeValueForKey(NS("buddy"));
    al->willChangeValueForKey(NS("name"));
    al->setName(NS("inner"));
    // This closes the inner change opened at mid, so it repeats the setter's mid to inner.
    al->didChangeValueForKey(NS("name"));
    // The buddy never changed, yet the pair is reported: values are not compared before a notice
    // goes out.
    al->didChangeValueForKey(NS("buddy"));
    // Last comes the outer change, with the old value Al taken before all the others.
    al->didChangeValueForKey(NS("name"));
    EXPECT_EQ(recorder->notices, (Notices{"name 1 Al>mid", "name 1 mid>inner", "name 1 mid>inner",
                                          "buddy 1 <null>><null>", "name 1 Al>inner"}));

    recorder->notices.clear();
    al->willChangeValueForKey(NS("name"));
    al->removeObserver_forKeyPath(recorder, NS("name"));
    al->didChangeValueForKey(NS("name"));
    EXPECT_TRUE(recorder->notices.empty()) << "an observer removed during a change hears nothing more";

    EXPECT_THROW(al->removeObserver_forKeyPath(recorder, NS("name")), NSException);
    // The buddy is observed with a null context, so a removal that names another context finds no
    // match and raises.
    EXPECT_THROW(al->removeObserver_forKeyPath_context(recorder, NS("buddy"), &options), NSException);
    // A plain object does not override the observing method. With no initial or prior notice asked
    // for, registration passes and the raise comes from inside the setter.
    Ref<NSObject> deaf = make<NSObject>();
    al->addObserver_forKeyPath_options_context(deaf, NS("name"), NSKeyValueObservingOptions(0), nullptr);
    EXPECT_THROW(al->setName(NS("raises")), NSException) << "an observer must handle what it asked for";
    // An object that goes away while observed takes its observation records with it.
}
