/*
 * Installs the replacement, then checks both of its branches on one undo manager. A small counter,
 * whose setter can be reached by message name, shows that undoing replays the prepared call. The
 * installation outlasts the test, so later tests in the same process run with it too.
 */
#include "outline-types/DataTypes/NSUndoManager+ZWExtensions.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSUndoInvocationProxy.h"

namespace {

class TestCounter : public NSObject {
    VORN_DECLARE_CLASS(TestCounter)
public:
    void setValue(NSNumber* value) { this->value = value->intValue(); }
    int value = 0;
};

}  // namespace

VORN_DEFINE_CLASS(TestCounter, NSObject)
[[maybe_unused]] static const bool counterOperations =
    registerMethod<&TestCounter::setValue>(TestCounter::classObject(), "setValue:");

TEST(NSUndoManager_ZWExtensions, PreparingATargetAnswersNothingWhileRegistrationIsOff) {
    NSUndoManager_ZWExtensions::performPosing();
    NSUndoManager_ZWExtensions::performPosing();
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    // With grouping by event off, the test opens and closes the group itself and needs no run
    // loop.
    undoManager->setGroupsByEvent(false);
    Ref<TestCounter> counter = make<TestCounter>();

    undoManager->disableUndoRegistration();
    EXPECT_EQ(undoManager->prepareWithInvocationTarget(counter), nullptr);
    undoManager->enableUndoRegistration();

    undoManager->beginUndoGrouping();
    id prepared = undoManager->prepareWithInvocationTarget(counter);
    ASSERT_TRUE(cast<NSUndoInvocationProxy>(prepared));
    // The proxy records the message instead of delivering it: value is 0 until undo sends
    // setValue: and makes it 7.
    sendToPreparedInvocationTarget(prepared, "setValue:", NSNumber::numberWithInt(7).get());
    undoManager->endUndoGrouping();
    undoManager->undo();
    EXPECT_EQ(counter->value, 7);
}
