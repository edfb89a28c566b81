/*
 * Compares the borrowed primitive read with the object database's own access on a saved parent and
 * child task. Each case first puts a slot into a state that needs loading, resolving or fetching,
 * or leaves it empty, and then reads it both ways. A separate test covers an object whose
 * awakening is still due.
 */
#include "model/TQMLoadedSlot.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/NSSet.h"

using namespace tqm_test;

namespace {

class TQMPrimitiveValueTest : public TQMStoreTest {
protected:
    void SetUp() override {
        TQMStoreTest::SetUp();
        parent = task("parent");
        child = task("child");
        child->setValue_forKey(parent, TQMParentKey);
        // Saving gives both tasks rows, so that a fault can load its name again and the children
        // can be fetched.
        ASSERT_TRUE(save());
    }

    static VYVProperty* property(VYVObject* object, NSString* key) { return object->entity()->propertyNamed(key); }

    Ref<TQMTask> parent;
    Ref<TQMTask> child;
};

// Each case leaves a slot in a state that only the object database's own access may answer, and
// the borrowed read must answer as that access would.
TEST_F(TQMPrimitiveValueTest, AnswersThroughTheObjectDatabaseWhatTheSlotCannotAnswer) {
    struct Case {
        const char* state;
        std::function<void()> prepare;
        VYVObject* object;
        NSString* key;
        std::function<bool(NSObject*)> expected;
    };
    // The cases run in this order on the same two tasks, so each starts from what the earlier
    // reads left behind.
    const Case cases[] = {
        {"a fault's attribute", [this] { child->turnIntoFault(); }, child, TQMNameKey,
         [](NSObject* value) { return value && value->isEqual(NS("child")); }},
        {"a to-one holding its destination's key",
         [this] { child->_setSlot(property(child, TQMParentKey), parent->objectID()->primaryKey()); }, child,
         TQMParentKey, [this](NSObject* value) { return value == parent.get(); }},
        {"a to-many not fetched yet", [this] { parent->_setSlot(property(parent, TQMChildrenKey), nullptr); }, parent,
         TQMChildrenKey,
         [this](NSObject* value) {
             auto* children = cast<NSSet>(value);
             return children && children->count() == 1 && children->containsObject(child);
         }},
        {"an empty to-one", [] {}, parent, TQMParentKey, [](NSObject* value) { return value == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.prepare();
        // The borrowed read must come first: the database's access would load or resolve the value
        // itself and leave nothing to test.
        NSObject* value = TQMPrimitiveValue(c.object, c.key);
        EXPECT_TRUE(c.expected(value));
        // Comparing pointers demands the very same object, not just an equal one.
        EXPECT_EQ(value, VYVObjectGetPrimitiveValueForKey(c.object, c.key).get());
    }
}

TEST_F(TQMPrimitiveValueTest, AwakensAnObjectThatStillNeedsItsAwakeningBeforeAnswering) {
    // The child is loaded already, so the pending flag alone must send the read down the awakening
    // path.
    child->_setNeedsAwakeFromFetch(true);
    NSObject* name = TQMPrimitiveValue(child, TQMNameKey);
    EXPECT_FALSE(child->_needsAwakeFromFetch());
    EXPECT_TRUE(name && name->isEqual(NS("child")));
}

}  // namespace
