/*
 * Checks how database objects hold their values: defaults, relationships and their inverses,
 * validation, committed state, reads by key, and the notices observers get. The tests share one
 * pattern: insert objects into the fixture's context, save to fix a committed state, change
 * something, then look at the object, the context's updated set or the stored column. Where a test
 * needs objects that come from the database and not from memory, it fetches them again through a
 * reopened context. Changes are gathered until the context processes them, so a test has to run
 * that step before it reads the updated set.
 */
#include "object-database/VYVObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "object-database/TestSupport/VYVTestContext.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"

using namespace vorn_test;

namespace {

class VYVObjectTest : public VYVContextTest {
protected:
    // The pending changes are processed first, since the updated set is complete only after that
    // pass. A call therefore is not a plain read: it ends the current pass of changes.
    Keys updatedKeys() {
        context->processPendingChanges();
        return keysOf(context->updatedObjects().get());
    }
    // Reads what the object stores and not what valueForKey answers, so looking at a set turns no
    // stored key into an object. The cast gives null when something other than a set is stored.
    NSSet* setOf(VYVObject* object, const char* key) {
        return cast<NSSet>(VYVObjectStoredValue(object, object->entity()->propertyNamed(NSString::stringWithUTF8String(key))));
    }
};

// A task whose note its class's accessor answers, in place of the slot: a new string each time,
// which a read that borrowed it would use after it died.
class NoteGetterTask : public VYVObject {
    VORN_DECLARE_CLASS(NoteGetterTask)
public:
    // The returned id is the string's owner here, because no slot of the object keeps it. A caller
    // that holds on to the bare pointer alone is left with a dead string.
    id noteThroughGetter() { return NSString::stringWithUTF8String("from the getter"); }
};
// The property list ties the name note to the getter, so reads of note by key reach
// noteThroughGetter. The entity finds the class by the name given in SetUp, which must stay the
// same as the one here.
VORN_DEFINE_CLASS(NoteGetterTask, VYVObject)
VORN_PROPERTIES(NoteGetterTask, VORN_READONLY_PROPERTY(note, &NoteGetterTask::noteThroughGetter))

class VYVObjectGetterTest : public VYVObjectTest {
protected:
    // Replaces the inherited set-up without calling it, so that the store is opened once, with the
    // specifications that name the getter class.
    void SetUp() override { open(editingSpecs("NoteGetterTask")); }
};

// A value as text: an object by its key, a set by its size.
std::string textOf(NSObject* value) {
    // Null is answered before the casts, and description is left for plain values such as strings
    // and numbers. A number 7 thus becomes "7", and a task's folder becomes "object f".
    if (!value)
        return "null";
    if (auto* object = cast<VYVObject>(value))
        return "object " + keyOf(object);
    if (auto* set = cast<NSSet>(value))
        return "set of " + std::to_string(set->count());
    return value->description()->UTF8String();
}

}  // namespace

TEST_F(VYVObjectTest, NewObjectsStartWithDefaultsAndEmptyToManySets) {
    VYVObject* task = insert("Task", "t");
    EXPECT_TRUE(task->valueForKey(NS("rank"))->isEqual(NSNumber::numberWithInt(0)));
    EXPECT_TRUE(task->valueForKey(NS("flagged"))->isEqual(NSNumber::numberWithBool(false)));
    // Attributes without a default and to-one relationships both start as a plain null, so a
    // reader can't tell an unset attribute from an empty relationship by the value.
    for (const char* key : {"name", "added", "estimate", "note", "folder", "parent", "context"})
        EXPECT_EQ(task->valueForKey(NSString::stringWithUTF8String(key)), nullptr) << key;
    // The set of a new object counts as loaded from the start, before anything reads it.
    EXPECT_FALSE(task->hasFaultForRelationshipNamed(NS("children")));
    Ref<NSMutableSet> children = cast<NSMutableSet>(task->valueForKey(NS("children")));
    ASSERT_TRUE(children);
    EXPECT_EQ(children->count(), 0u);
    EXPECT_TRUE(task->isInserted());
    // Compared by pointer: the primary key attribute answers the very key that the object's
    // identity holds, not an equal copy.
    EXPECT_EQ(task->primitiveValueForKey(NS("persistentIdentifier")), task->objectID()->primaryKey());
    EXPECT_THROW(task->setValue_forKey(NSMutableSet::set(), NS("children")), NSException) << "to-many sets are edited in place";
}

TEST_F(VYVObjectTest, AToOneChangeMovesTheObjectBetweenLoadedInverseSets) {
    VYVObject* b = insert("Folder", "b");
    VYVObject* c = insert("Folder", "c");
    // Giving the folder at insertion already maintains the inverse, which is why b's set holds a
    // without anyone having touched b.
    VYVObject* a = insert("Task", "a", {{"folder", b}});
    ASSERT_TRUE(save());
    EXPECT_EQ(keysOf(setOf(b, "projects")), Keys{"a"});

    // The log starts after the save, so the insertions above leave no entry in it and the count of
    // one below covers the move alone.
    ChangeLog log(context, VYVEditingContextObjectsDidChangeNotification);
    a->setValue_forKey(c, NS("folder"));
    EXPECT_EQ(keysOf(setOf(b, "projects")), Keys{});
    EXPECT_EQ(keysOf(setOf(c, "projects")), Keys{"a"});
    // One assignment on a updates three objects: a itself, b that lost a member and c that gained
    // one. Only a counts as materially updated, because the to-many side follows from a's value.
    EXPECT_EQ(updatedKeys(), (Keys{"a", "b", "c"}));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].materiallyUpdated, Keys{"a"}) << "to-many relationships are derived";
    // A folder that merely lost or gained a member must not look edited, so its modification date
    // is to stay as it was.
    EXPECT_FALSE(b->shouldChangeDateModified());
    ASSERT_TRUE(save());

    // The same destination again sends the destinations nothing.
    a->setValue_forKey(c, NS("folder"));
    // Writing an equal value still puts a among the updated objects, though nothing differs from
    // the last save. The updated set records writes, and changedValues records differences.
    EXPECT_EQ(updatedKeys(), Keys{"a"});
    // An empty dictionary, where an object not written since the save answers null.
    EXPECT_EQ(a->changedValues()->count(), 0u);
    ASSERT_TRUE(save());

    // An inverse set that is not loaded is left alone, but its owner still counts as updated.
    Ref<VYVEditingContext> other = reopened();
    // The arrays own the fetched objects while the bare pointers below are in use, so they have to
    // live to the end of the test.
    Ref<NSMutableArray> folders = fetch(other, "Folder", VYVKeyPathEqualToValue(NS("persistentIdentifier"), NS("b")));
    Ref<NSMutableArray> tasks = fetch(other, "Task");
    auto* otherB = static_cast<VYVObject*>(folders->objectAtIndex(0));
    auto* otherA = static_cast<VYVObject*>(tasks->objectAtIndex(0));
    otherA->setValue_forKey(otherB, NS("folder"));
    // The assignment must not load b's projects just to add a member. The set stays a fault.
    EXPECT_TRUE(otherB->hasFaultForRelationshipNamed(NS("projects")));
    other->processPendingChanges();
    // The folder stored for a was c, so c counts as the former owner even though this test never
    // fetched it.
    EXPECT_EQ(keysOf(other->updatedObjects().get()), (Keys{"a", "b", "c"}));
}

TEST_F(VYVObjectTest, AToOneChangeWithAToOneInverseUnhooksBothFormerPartners) {
    VYVObject* a = insert("Context", "A", {{"name", NS("a")}});
    VYVObject* b = insert("Folder", "B");
    VYVObject* c = insert("Folder", "C");
    VYVObject* d = insert("Context", "D", {{"name", NS("d")}});
    // Each pair is joined from one side only, the first from the context and the second from the
    // folder, so the two checks after them show that either side fills the other.
    a->setValue_forKey(b, NS("defaultFolder"));
    c->setValue_forKey(d, NS("defaultContext"));
    ASSERT_EQ(b->valueForKey(NS("defaultContext")), a);
    ASSERT_EQ(d->valueForKey(NS("defaultFolder")), c);

    // Before this line the pairs are A-B and D-C. Joining A to C has to clear both ends left over,
    // B's context and D's folder, or one of them would still point at a partner that no longer
    // points back.
    a->setValue_forKey(c, NS("defaultFolder"));
    EXPECT_EQ(d->valueForKey(NS("defaultFolder")), nullptr);
    EXPECT_EQ(c->valueForKey(NS("defaultContext")), a);
    EXPECT_EQ(b->valueForKey(NS("defaultContext")), nullptr);
    EXPECT_EQ(a->valueForKey(NS("defaultFolder")), c);
}

TEST_F(VYVObjectTest, ValidationChecksRequiredValuesAndTheirClasses) {
    VYVObject* task = insert("Task", "t");
    VYVObject* folder = insert("Folder", "f");
    VYVObject* attachment = insert("Attachment", "x");
    // The property is looked up once because the rows below write the folder slot directly, which
    // takes a property and not a key.
    auto* folderOfTask = static_cast<VYVProperty*>(task->entity()->propertyNamed(NS("folder")));
    struct Row {
        const char* what;
        std::function<void()> change;
        NSInteger code;
        const char* reason;
    };
    // A code of 0 marks a row that must pass, and its reason is then null. In the other rows the
    // %@ is filled with the task's short description, which is known only when the row runs. A
    // folder slot may hold an object or the destination's primary key, so both forms have a row
    // with the wrong kind.
    const Row rows[] = {
        {"valid as made", [] {}, 0, nullptr},
        {"an optional empty to-one", [&] { task->setValue_forKey(nullptr, NS("folder")); }, 0, nullptr},
        {"a required attribute left empty", [&] { task->setValue_forKey(nullptr, NS("rank")); },
         VYVRequiredPropertyError, "Required property 'rank' not set on '%@'."},
        {"a string in a number attribute", [&] { task->setPrimitiveValue_forKey(NS("3"), NS("rank")); },
         VYVPropertyValueError, "Attribute 'rank' of '%@' has value of class 'NSString' instead of 'NSNumber'."},
        {"an object of another entity", [&] { task->_setSlot(folderOfTask, attachment); }, VYVPropertyValueError,
         "Relationship 'folder' of '%@' lead to object of entity 'Attachment', but it should have been a 'Folder'"},
        {"a stored key of the wrong class", [&] { task->_setSlot(folderOfTask, NSNumber::numberWithInt(4)); },
         VYVPropertyValueError, "Relationship 'folder' of '%@' has primary key value of class 'NSNumber' instead of 'NSString'."},
    };
    for (const Row& row : rows) {
        // Each row starts from a valid rank and folder, since the row before may have left a bad
        // value that would fail first and hide the one under test.
        task->setValue_forKey(NSNumber::numberWithInt(0), NS("rank"));
        task->_setSlot(folderOfTask, folder);
        row.change();
        Ref<NSError> error;
        bool valid = task->validateForSave(&error);
        EXPECT_EQ(valid, row.code == 0) << row.what;
        // Valid rows end here, because they give no error to examine.
        if (row.code == 0)
            continue;
        ASSERT_TRUE(error) << row.what;
        EXPECT_EQ(error->code(), row.code) << row.what;
        EXPECT_TRUE(error->domain()->isEqual(VYVErrorDomain));
        EXPECT_TRUE(error->localizedDescription()->isEqual(NS("Cannot save.")));
        EXPECT_EQ(error->localizedFailureReason()->UTF8String(),
                  NSString::stringWithFormat(NSString::stringWithUTF8String(row.reason), task->shortDescription())->UTF8String())
            << row.what;
    }
    // The last row left a number in the folder slot. Without clearing it the save below would fail
    // validation.
    task->_setSlot(folderOfTask, nullptr);

    // A to-many relationship never loaded passes; a loaded one checks its members.
    ASSERT_TRUE(save());
    // Turning the object into a fault drops its loaded children, which gives the never-loaded
    // state that the next check needs. The error pointer may be null when only the answer matters.
    task->turnIntoFault();
    EXPECT_TRUE(task->validateForSave(nullptr));
    // Validation must not load the relationship: the set is still a fault afterwards.
    EXPECT_TRUE(task->hasFaultForRelationshipNamed(NS("children")));
}

// A save must store every value as it is: what the column would narrow fails validation.
TEST_F(VYVObjectTest, ValuesThatASaveWouldChangeFailValidation) {
    VYVObject* task = insert("Task", "t", {{"name", NS("kept")}});
    ASSERT_TRUE(save());
    // The table owns its numbers, so they outlive the loop. Rank takes whole numbers of 32 bits:
    // 2147483648 is one past the top, and (1 << 40) + 1 would be cut down to 1. A double passes
    // when it is whole, so -7.0 fits and 2.7 does not. Estimate is a double, which holds 1 << 53
    // exactly but would round (1 << 53) + 1 back to 1 << 53.
    struct Row {
        const char* key;
        Ref<NSNumber> value;
        bool fits;
    } rows[] = {
        {"rank", NSNumber::numberWithInt(INT32_MAX), true},
        {"rank", NSNumber::numberWithInt(INT32_MIN), true},
        {"rank", NSNumber::numberWithDouble(-7.0), true},
        {"rank", NSNumber::numberWithBool(true), true},
        {"rank", NSNumber::numberWithLongLong(2147483648LL), false},
        {"rank", NSNumber::numberWithLongLong(-2147483649LL), false},
        {"rank", NSNumber::numberWithLongLong((1LL << 40) + 1), false},
        {"rank", NSNumber::numberWithUnsignedLongLong(UINT64_MAX), false},
        {"rank", NSNumber::numberWithDouble(1e20), false},
        {"rank", NSNumber::numberWithDouble(2.7), false},
        {"rank", NSNumber::numberWithDouble(NAN), false},
        {"flagged", NSNumber::numberWithInt(1), true},
        {"flagged", NSNumber::numberWithInt(2), false},
        {"flagged", NSNumber::numberWithDouble(0.5), false},
        {"estimate", NSNumber::numberWithDouble(1e300), true},
        {"estimate", NSNumber::numberWithLongLong(1LL << 53), true},
        {"estimate", NSNumber::numberWithLongLong((1LL << 53) + 1), false},
        {"estimate", NSNumber::numberWithDouble(NAN), false},
    };
    for (const Row& row : rows) {
        Ref<NSString> key = NSString::stringWithUTF8String(row.key);
        // Setting accepts a value that does not fit. The refusal comes from validation, so an
        // object can hold such a value until a save is tried.
        task->setValue_forKey(row.value, key);
        Ref<NSError> error;
        EXPECT_EQ(task->validateForSave(&error), row.fits) << row.key << " " << row.value->description()->UTF8String();
        if (!row.fits) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), VYVPropertyValueError);
            // Only the start of the reason is compared, as the rest depends on the value of the
            // row.
            EXPECT_TRUE(error->localizedFailureReason()->hasPrefix(
                NSString::stringWithFormat(NS("Attribute '%@' of '%@' has value "), key, task->shortDescription())));
        }
        // Puts the attribute back to a valid value, so that a later row on another key fails or
        // passes on its own account. Rank must not be left empty and goes to 0, estimate goes to
        // null, and flagged goes on to false in the next step.
        task->setValue_forKey(row.key == std::string("rank") ? NSNumber::numberWithInt(0) : nullptr, key);
        if (row.key == std::string("flagged"))
            task->setValue_forKey(NSNumber::numberWithBool(false), key);
    }

    // The failed save changes nothing and keeps the change for the caller to mend.
    task->setValue_forKey(NSNumber::numberWithLongLong(2147483648LL), NS("rank"));
    Ref<NSError> error;
    EXPECT_FALSE(save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VYVPropertyValueError);
    // The column keeps the 0 saved at the start while the object keeps the refused number, so the
    // caller can see and replace it.
    EXPECT_EQ(column("Task", "rank"), std::vector<std::string>{"0"});
    EXPECT_TRUE(task->valueForKey(NS("rank"))->isEqual(NSNumber::numberWithLongLong(2147483648LL)));
    task->setValue_forKey(NSNumber::numberWithInt(INT32_MAX), NS("rank"));
    // The same object saves once its value fits, which shows that the failed attempt left the
    // context usable.
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(column("Task", "rank"), std::vector<std::string>{"2147483647"});
}

TEST_F(VYVObjectTest, ChangesAreMeasuredAgainstTheLastSave) {
    VYVObject* folder = insert("Folder", "f");
    VYVObject* other = insert("Folder", "g");
    VYVObject* task = insert("Task", "t", {{"name", NS("old")}, {"folder", folder}});
    // The two questions treat a new object differently: asking about one key answers false, while
    // asking for all changed values throws.
    EXPECT_FALSE(task->hasChangedKeySinceLastSave(NS("name"))) << "new objects have no committed state";
    EXPECT_THROW(task->changedValues(), NSException);
    ASSERT_TRUE(save());
    // Null, not an empty dictionary, means that nothing was written since the save.
    EXPECT_EQ(task->changedValues(), nullptr);

    task->setValue_forKey(NS("new"), NS("name"));
    Ref<NSDictionary> changes = task->changedValues();
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->count(), 1u);
    EXPECT_TRUE(changes->objectForKey(NS("name"))->isEqual(NS("new")));
    // The old value is still at hand because the committed state was taken when name was first
    // changed.
    EXPECT_TRUE(task->committedValueForKey(NS("name"))->isEqual(NS("old")));
    EXPECT_TRUE(task->changedNonDerivedChangedValue());
    EXPECT_FALSE(task->hasChangedKeySinceLastSave(NS("folder")));
    task->setValue_forKey(other, NS("folder"));
    EXPECT_TRUE(task->hasChangedKeySinceLastSave(NS("folder")));
    // The committed side of a relationship answers as the object, so it can be compared with
    // folder itself.
    EXPECT_EQ(task->committedValueForKey(NS("folder")), folder);
    // A to-many relationship has no committed value to compare with, so the question is refused
    // instead of answered with false.
    EXPECT_THROW(task->hasChangedKeySinceLastSave(NS("children")), NSException);
    // A value stored below the notices, after the change that took the committed state, counts
    // as changed all the same.
    task->setPrimitiveValue_forKey(NSNumber::numberWithInt(5), NS("rank"));
    EXPECT_TRUE(task->hasChangedKeySinceLastSave(NS("rank")));
    EXPECT_TRUE(task->changedValues()->objectForKey(NS("rank"))->isEqual(NSNumber::numberWithInt(5)));

    ASSERT_TRUE(context->deleteObject_error(task, nullptr));
    EXPECT_TRUE(task->hasChangedKeySinceLastSave(NS("rank"))) << "everything of a deleted object changed";
}

TEST_F(VYVObjectTest, SettingIfChangedLeavesEqualValuesAlone) {
    VYVObject* task = insert("Task", "t");
    ASSERT_TRUE(save());
    id old;
    EXPECT_FALSE(VYVSetValueIfChanged(task, NS("name"), NSNull::null(), &old)) << "null and the null object are both empty";
    // A call that finds nothing to change must not mark the context as changed, or a later save
    // would have work without cause.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(VYVSetValueIfChanged(task, NS("name"), NS("n"), &old));
    EXPECT_EQ(old, nullptr);
    // 99 is neither the old nor the new rank, so the 0 found below must have been written by the
    // calls.
    uint32_t oldRank = 99;
    EXPECT_FALSE(VYVSetUnsignedIfChanged(task, NS("rank"), 0, &oldRank));
    EXPECT_TRUE(VYVSetUnsignedIfChanged(task, NS("rank"), 7, &oldRank));
    EXPECT_EQ(oldRank, 0u);
    EXPECT_TRUE(VYVObjectSetPrimitiveValueIfChanged(task, NS("estimate"), NSNumber::numberWithDouble(1.5), &old));
    // The former value is handed out even when nothing changes. The first call would have left
    // null in old, and this one leaves 1.5.
    EXPECT_FALSE(VYVObjectSetPrimitiveValueIfChanged(task, NS("estimate"), NSNumber::numberWithDouble(1.5), &old));
    EXPECT_TRUE(old->isEqual(NSNumber::numberWithDouble(1.5)));
    EXPECT_EQ(updatedKeys(), Keys{"t"});
}

TEST_F(VYVObjectTest, ADestinationKeyFromTheDatabaseBecomesOneRegisteredFault) {
    VYVObject* folder = insert("Folder", "f", {{"name", NS("Home")}});
    insert("Task", "t", {{"folder", folder}});
    ASSERT_TRUE(save());
    Ref<VYVEditingContext> other = reopened();
    Ref<NSMutableArray> tasks = fetch(other, "Task");
    ASSERT_EQ(tasks->count(), 1u);
    auto* task = static_cast<VYVObject*>(tasks->objectAtIndex(0));
    VYVProperty* folderProperty = task->entity()->propertyNamed(NS("folder"));
    // Fetching stores the destination's bare key in the slot. No folder object is made until
    // someone reads the relationship.
    EXPECT_TRUE(VYVObjectStoredValue(task, folderProperty)->isEqual(NS("f")));
    EXPECT_TRUE(task->hasFaultForRelationship(folderProperty));
    // The folder given here belongs to the first context, so a comparison by pointer could not
    // succeed. The keys are equal, and that decides it.
    EXPECT_TRUE(task->toOneRelationship_isToObject(folderProperty, folder)) << "compared by key, loading nothing";

    // The first read turns the key into an object registered with the context. The second read
    // below must answer the same object, or one row would have two objects in one context.
    Ref<VYVObject> fault = cast<VYVObject>(task->valueForKey(NS("folder")));
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->isFault());
    EXPECT_EQ(other->objectRegisteredForID(fault->objectID()), fault);
    EXPECT_EQ(task->valueForKey(NS("folder")), fault);
    EXPECT_TRUE(fault->isFault()) << "reading the relationship does not fill its destination";
    // Reading an attribute is what fills the fault, in contrast to reading the relationship that
    // leads to it.
    EXPECT_TRUE(fault->valueForKey(NS("name"))->isEqual(NS("Home")));
    EXPECT_FALSE(fault->isFault());
}

// Interned names take a shorter way to plain attributes; it must answer what the general one does,
// also on a second read, once the property's accessors are known, and so must the borrowing read,
// which owns what no slot holds.
TEST_F(VYVObjectGetterTest, AReadByAnInternedNameAnswersAsByAnyOtherName) {
    VYVObject* folder = insert("Folder", "f", {{"name", NS("Home")}});
    insert("Task", "t", {{"name", NS("Write")}, {"rank", NSNumber::numberWithInt(7)}, {"folder", folder}});
    ASSERT_TRUE(save());
    Ref<VYVEditingContext> other = reopened();
    Ref<NSMutableArray> tasks = fetch(other, "Task");
    ASSERT_EQ(tasks->count(), 1u);
    auto* task = static_cast<VYVObject*>(tasks->objectAtIndex(0));

    // One row for each kind of property: plain attributes, the primary key, an attribute with a
    // getter, a to-one and a to-many relationship. The to-one row prints the key, so it leaves the
    // folder a fault for the checks further down.
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"name", "Write"},           {"rank", "7"},      {"persistentIdentifier", "t"},
        {"note", "from the getter"}, {"folder", "object f"}, {"children", "set of 0"},
    };
    for (const auto& c : cases) {
        NSString* interned = VYVModel::internName(NSString::stringWithUTF8String(c.key));
        EXPECT_EQ(textOf(task->valueForKey(interned)), c.expected) << c.key;
        EXPECT_EQ(textOf(task->valueForKey(interned)), c.expected) << c.key << ", read again";
        EXPECT_EQ(textOf(task->valueForKey(NSString::stringWithUTF8String(c.key))), c.expected) << c.key << ", not interned";
        EXPECT_EQ(textOf(task->readValueForKey(interned)), c.expected) << c.key << ", borrowed";
        EXPECT_EQ(textOf(task->readValueForKey(NSString::stringWithUTF8String(c.key))), c.expected)
            << c.key << ", borrowed, not interned";
    }
    NSObject* name = VYVObjectStoredValue(task, task->entity()->propertyNamed(NS("name")));
    // The count is taken after the stored value is found and before the borrowing read, and
    // compared while that read's result is still alive. An owning read would show one more.
    int32_t owners = name->retainCount();
    VYVReadValue borrowed = task->readValueForKey(VYVModel::internName(NS("name")));
    EXPECT_EQ(borrowed.get(), name);
    EXPECT_EQ(name->retainCount(), owners) << "a value read from its slot is borrowed";

    Ref<VYVObject> home = cast<VYVObject>(task->valueForKey(VYVModel::internName(NS("folder"))));
    NSString* nameKey = VYVModel::internName(NS("name"));
    EXPECT_EQ(textOf(home->valueForKey(nameKey)), "Home");
    // The reads so far have filled the folder, so it is emptied again before each check that a
    // read fills it.
    home->turnIntoFault();
    EXPECT_EQ(textOf(home->valueForKey(nameKey)), "Home") << "a fault is filled first";
    EXPECT_FALSE(home->isFault());
    home->turnIntoFault();
    EXPECT_EQ(textOf(home->readValueForKey(nameKey)), "Home") << "a fault is filled first, borrowed";
    EXPECT_FALSE(home->isFault());
}

TEST_F(VYVObjectTest, DescriptionsShowStateAndValues) {
    VYVObject* folder = insert("Folder", "f", {{"name", NS("Home")}});
    VYVObject* task = insert("Task", "t", {{"folder", folder}});
    // The description ends with the entity's name and the key. Only the ending is compared,
    // because what comes before it is not fixed by this test.
    EXPECT_TRUE(task->shortDescription()->hasSuffix(NS(" Task t>")));
    Ref<NSMutableDictionary> debug = task->debugDictionary();
    auto* values = cast<NSDictionary>(debug->objectForKey(NS("values")));
    ASSERT_TRUE(values);
    // A destination appears as its short description and not as the object, so describing a task
    // does not go on to describe its folder's values.
    EXPECT_TRUE(values->objectForKey(NS("folder"))->isEqual(folder->shortDescription()));
    // Empty values are listed as the null object, since a dictionary cannot hold null.
    EXPECT_EQ(values->objectForKey(NS("name")), NSNull::null());
    EXPECT_TRUE(cast<NSSet>(values->objectForKey(NS("children"))));

    // The reference keeps the object alive through the reset, which would otherwise leave nothing
    // to ask. An invalid object can still be described, but no longer has an identity to show.
    Ref<VYVObject> kept = task;
    context->reset();
    EXPECT_TRUE(kept->isInvalid());
    EXPECT_TRUE(kept->shortDescription()->hasSuffix(NS(" INVALID>")));
    EXPECT_FALSE(kept->debugDictionary()->objectForKey(NS("objectID")));
}

namespace {

// Writes each notice as "key kind old>new" with objects by key and sets as sorted keys.
class NoticeRecorder : public NSObject {
public:
    std::vector<std::string> notices;
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary* change,
                                                        void*) override {
        // A dash stands for an entry that the change dictionary lacks. Sets go through keysOf so
        // that their order does not depend on the set's own.
        auto text = [](NSObject* value) -> std::string {
            if (!value)
                return "-";
            if (auto* set = cast<NSSet>(value)) {
                std::string joined;
                for (const std::string& key : keysOf(set))
                    joined += (joined.empty() ? "" : ",") + key;
                return "{" + joined + "}";
            }
            if (cast<VYVObject>(value))
                return keyOf(value);
            return value->description()->UTF8String();
        };
        // A rank going from 5 to 0 becomes "rank 1 5>0". Kind 1 is a value being set and kind 2 an
        // insertion into a collection.
        notices.push_back(std::string(keyPath->UTF8String()) + " " + text(change->objectForKey(NSKeyValueChangeKindKey)) +
                          " " + text(change->objectForKey(NSKeyValueChangeOldKey)) + ">" +
                          text(change->objectForKey(NSKeyValueChangeNewKey)));
    }
};

}  // namespace

TEST_F(VYVObjectTest, ObserversHearModelledChangesAndInverseSetMutations) {
    VYVObject* home = insert("Folder", "home", {{"name", NS("Home")}});
    VYVObject* work = insert("Folder", "work", {{"name", NS("Work")}});
    VYVObject* task = insert("Task", "t", {{"folder", home}});
    Ref<NoticeRecorder> recorder = make<NoticeRecorder>();
    auto options = NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew;
    // This path crosses a relationship, so the observation has to follow the task from one folder
    // to the next.
    task->addObserver_forKeyPath_options_context(recorder, NS("folder.name"), options, nullptr);
    work->addObserver_forKeyPath_options_context(recorder, NS("projects"), options, nullptr);

    // One assignment gives two notices: t is inserted into work's projects, with no old value, and
    // then the name seen through the folder goes from Home to Work.
    task->setValue_forKey(work, NS("folder"));
    work->setValue_forKey(NS("Office"), NS("name"));
    // Leaves no notice: the task has moved to work, so home's name is no longer on the observed
    // path.
    home->setValue_forKey(NS("House"), NS("name"));
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"projects 2 ->{t}", "folder.name 1 Home>Work",
                                                           "folder.name 1 Work>Office"}));
    // Observers are taken off before the recorder goes away. Once the last is gone, the task keeps
    // no observation info.
    task->removeObserver_forKeyPath(recorder, NS("folder.name"));
    work->removeObserver_forKeyPath(recorder, NS("projects"));
    EXPECT_EQ(task->observationInfo(), nullptr);
}

TEST_F(VYVObjectTest, DefaultsGivenAgainAfterInsertionAreAnnouncedAndCounted) {
    // A new object takes its defaults unannounced; later returns to them are changes like any,
    // whether or not someone observes the object.
    VYVObject* task = insert("Task", "t", {{"rank", NSNumber::numberWithInt(5)}});
    ASSERT_TRUE(save());
    task->setDefaultAttributeValues();
    EXPECT_EQ(updatedKeys(), Keys{"t"});
    // Sets the rank back to 5 and saves, so that the second return to the default is again a real
    // change from 5 to 0.
    task->setValue_forKey(NSNumber::numberWithInt(5), NS("rank"));
    ASSERT_TRUE(save());

    Ref<NoticeRecorder> recorder = make<NoticeRecorder>();
    task->addObserver_forKeyPath_options_context(
        recorder, NS("rank"), NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew, nullptr);
    task->setDefaultAttributeValues();
    EXPECT_EQ(recorder->notices, std::vector<std::string>{"rank 1 5>0"});
    task->removeObserver_forKeyPath(recorder, NS("rank"));
}

// The committed state is taken at the first change after a save and kept through later passes of
// changes, whether or not an undo manager also keeps the state of each pass.
TEST_F(VYVObjectTest, CommittedStateOutlivesPassesOfChangesWithOrWithoutUndo) {
    for (bool withUndo : {false, true}) {
        SCOPED_TRACE(withUndo ? "with undo" : "without undo");
        context->setUndoManager(withUndo ? make<NSUndoManager>().get() : nullptr);
        // Both turns use the same context and database, so each needs keys of its own.
        std::string key = withUndo ? "u" : "n";
        VYVObject* task = insert("Task", key.c_str(), {{"name", NS("saved")}});
        VYVObject* gone = insert("Task", (key + "-gone").c_str(), {{"name", NS("saved")}});
        ASSERT_TRUE(save());

        // Three separate passes of changes. If a later pass took the committed state anew, the
        // checks below would find "first" or "second" in place of "saved".
        for (const char* name : {"first", "second", "third"}) {
            task->setValue_forKey(NSString::stringWithUTF8String(name), NS("name"));
            gone->setValue_forKey(NSString::stringWithUTF8String(name), NS("name"));
            context->processPendingChanges();
        }
        EXPECT_TRUE(task->committedValueForKey(NS("name"))->isEqual(NS("saved")));
        EXPECT_TRUE(task->changedValues()->objectForKey(NS("name"))->isEqual(NS("third")));
        ASSERT_TRUE(context->deleteObject_error(gone, nullptr));
        // Deleting the object must not discard its committed state.
        EXPECT_TRUE(gone->committedValueForKey(NS("name"))->isEqual(NS("saved"))) << "deleted after its changes";

        task->setValue_forKey(NS("saved"), NS("name"));
        context->processPendingChanges();
        // The object was written since the save, so the answer is an empty dictionary and not
        // null, even though the name is equal again.
        EXPECT_EQ(task->changedValues()->count(), 0u) << "back to the saved value";
        task->setValue_forKey(NS("last"), NS("name"));
        // This save also carries out the deletion and ends the committed state, so the next change
        // is measured from "last".
        ASSERT_TRUE(save());
        EXPECT_EQ(task->changedValues(), nullptr);
        EXPECT_FALSE(task->hasChangedKeySinceLastSave(NS("name")));
    }
    context->setUndoManager(nullptr);
    // One task remains from each turn. The two deleted ones have left the table.
    EXPECT_EQ(column("Task", "name"), (std::vector<std::string>{"last", "last"}));
}
