/*
 * Exercises the undo helpers and compares the trace with exact expected text. A small subject
 * class supplies a property for undo by key and a method whose arguments cover several signature
 * codes. The fixture groups by hand, so the tests decide where groups begin and end, and addresses
 * and short descriptions are worked out at run time to build the expected lines. Since the options
 * are process-wide, each test switches on what it needs and the fixture switches it off again.
 */
#include "foundation/OpenStepExtensions/NSUndoManager+TQExtensions.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSUndoInvocationProxy.h"

namespace {

class UndoSubject : public NSObject {
    VORN_DECLARE_CLASS(UndoSubject)
public:
    NSString* title() const { return _title; }
    void setTitle(NSString* title) { _title = title; }
    // Does nothing: the tests look at how its arguments are traced, not at what the call does. The
    // parameters give an object, signed and unsigned integers, a 64-bit integer, a double, a
    // pointer and a C string.
    void moveTo(NSObject*, int32_t, uint32_t, long long, double, const void*, const char*) {}

private:
    Ref<NSString> _title;
};
// The title property is what the undo by key reaches; the operations registered by name are what
// the prepared invocations send.
VORN_DEFINE_CLASS(UndoSubject, NSObject)
VORN_PROPERTIES(UndoSubject, VORN_PROPERTY(title, &UndoSubject::title, &UndoSubject::setTitle))
[[maybe_unused]] const bool subjectOperations =
    registerMethod<&UndoSubject::setTitle>(UndoSubject::classObject(), "setTitle:") &&
    registerMethod<&UndoSubject::moveTo>(UndoSubject::classObject(), "moveTo:row:column:offset:scale:cell:label:");

// Null becomes "-", so a comparison can tell a null string from an empty one.
std::string undoText(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

// An undo manager grouping by hand, with the trace switched off again after each test.
class UndoTest : public testing::Test {
protected:
    // With grouping by event off, no group opens by itself, and the calls made outside a group
    // really are outside.
    UndoTest() { undo->setGroupsByEvent(false); }
    // Runs before the members are destroyed, so the trace is already off when the undo manager
    // goes away.
    ~UndoTest() override { NSUndoManager_TQExtensions::setLoggingOptions(0); }

    std::string address() const {
        return NSString::stringWithFormat(NS("%p"), static_cast<void*>(undo.get()))->UTF8String();
    }
    Ref<NSUndoManager> undo = make<NSUndoManager>();
    Ref<UndoSubject> subject = make<UndoSubject>();
};

}  // namespace

// Registers two groups, one that sets the title by key and one that runs a handler, then undoes
// them in reverse order.
TEST_F(UndoTest, NamesActionsOnlyInsideAGroupAndUndoesByKey) {
    subject->setTitle(NS("old"));
    // No group is open yet, so this name must be dropped. The name set after the group has ended
    // must be dropped in the same way, leaving "Rename".
    setActionNameIfGrouped(undo, NS("Outside"));
    undo->beginUndoGrouping();
    registerUndoWithValue_forKey_of(undo, NS("old"), NS("title"), subject);
    // A null name is ignored even inside a group, so the action name is still empty.
    setActionNameIfGrouped(undo, nullptr);
    EXPECT_EQ(undoText(undo->undoActionName()), "");
    setActionNameIfGrouped(undo, NS("Rename"));
    undo->endUndoGrouping();
    setActionNameIfGrouped(undo, NS("Outside"));
    EXPECT_EQ(undoText(undo->undoActionName()), "Rename");

    subject->setTitle(NS("new"));
    bool sawUndoing = false;
    undo->beginUndoGrouping();
    // The handler captures by reference; that works because it runs inside the undo call below,
    // while the local is alive.
    undo->registerUndoWithTarget_handler(subject, [&](NSObject*) { sawUndoing = isUndoingOrRedoing(undo); });
    undo->endUndoGrouping();
    EXPECT_FALSE(isUndoingOrRedoing(undo));
    // Undoes the later group, the handler, and leaves the title as "new".
    undo->undo();
    EXPECT_TRUE(sawUndoing);
    // Reaches the first group, whose registered value puts "old" back.
    undo->undo();
    EXPECT_EQ(undoText(subject->title()), "old");
}

TEST_F(UndoTest, TraceIndentsGroupsAndWhatTheyHold) {
    NSUndoManager_TQExtensions::setLoggingOptions(TQUndoLogToBuffer);
    // The notice about new logging state goes to standard error even with buffering alone.
    // Capturing it keeps the test output quiet and lets the test check that no trace lines went
    // there.
    testing::internal::CaptureStderr();
    undo->beginUndoGrouping();
    registerUndoWithValue_forKey_of(undo, NS("old"), NS("title"), subject);
    TQUndoLogBeginGroup(undo, subject, "applyStyle");
    undo->disableUndoRegistration();
    // Made while registration is disabled, so neither the undo nor the trace may show "ignored".
    registerUndoWithValue_forKey_of(undo, NS("ignored"), NS("title"), subject);
    undo->enableUndoRegistration();
    TQUndoLogEndGroup(undo);
    undo->endUndoGrouping();
    undo->undo();
    undo->removeAllActionsWithTarget(subject);
    std::string stderrText = testing::internal::GetCapturedStderr();

    std::string p = address();
    std::string target = undoText(shortDescription(subject));
    // Two spaces stand for one level. The undo group raises the depth to 1 and applyStyle to 2,
    // and the disable pair writes at 3, hence six spaces. The redo group inside the undo is empty
    // because setTitle registers nothing, and the removal line is never indented.
    EXPECT_EQ(undoText(loggingBuffer(undo)),
              "BEGIN UNDO GROUPING(" + p + ") {\n" +
              "  >> target=" + target + " selector=setValue:forKey: object=old\n" +
              "  " + target + " applyStyle {\n" +
              "      BEGIN DISABLE UNDO REGISTRATION(" + p + ") {\n" +
              "      } (" + p + ")END DISABLE UNDO REGISTRATION\n" +
              "    }\n" +  // the end of a caller's group is written before its depth goes back
              "} (" + p + ")END UNDO GROUPING\n" +
              "UNDO(" + p + ") {\n" +
              "  BEGIN REDO GROUPING(" + p + ") {\n" +
              "  } (" + p + ")END REDO GROUPING\n" +
              "} (" + p + ")UNDO\n" +
              "REMOVE ACTIONS(" + p + ") target=" + target + "\n");
    EXPECT_NE(stderrText.find("Creating undo logging state for"), std::string::npos);
    EXPECT_EQ(stderrText.find("GROUPING"), std::string::npos) << "buffer only";
    EXPECT_EQ(undoText(subject->title()), "old");

    clearLoggingBuffer(undo);
    // The text is empty and not "-": clearing drops the lines but leaves the buffer in being.
    EXPECT_EQ(undoText(loggingBuffer(undo)), "");
}

// Switches the options several times with one undo manager and checks where lines go and when the
// gathered ones are dropped.
TEST_F(UndoTest, OptionsDecideWhereTheTraceGoes) {
    NSUndoManager_TQExtensions::setLoggingOptions(TQUndoLogToStandardError);
    testing::internal::CaptureStderr();
    undo->beginUndoGrouping();
    undo->endUndoGrouping();
    undo->removeAllActions();
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loggingBuffer(undo)) << "no buffer without its option";
    std::string p = address();
    // Searches within the captured text, because the notice about the new logging state comes
    // before these lines.
    EXPECT_NE(written.find("BEGIN UNDO GROUPING(" + p + ") {\n} (" + p + ")END UNDO GROUPING\nREMOVE ALL ACTIONS(" + p +
                           ")\n"),
              std::string::npos)
        << written;

    NSUndoManager_TQExtensions::setLoggingOptions(TQUndoLogToBuffer);
    testing::internal::CaptureStderr();
    undo->beginUndoGrouping();
    undo->endUndoGrouping();
    // Repeats the options already in force, which must return early and leave the two lines just
    // gathered.
    NSUndoManager_TQExtensions::setLoggingOptions(TQUndoLogToBuffer);
    EXPECT_NE(undoText(loggingBuffer(undo)), "") << "the same options keep the buffers";
    NSUndoManager_TQExtensions::setLoggingOptions(TQUndoLogToBuffer | TQUndoLogWithoutArguments);
    // An empty text and not "-" shows that buffering is still on under the new options, with
    // nothing written so far.
    EXPECT_EQ(undoText(loggingBuffer(undo)), "") << "other options drop them";
    NSUndoManager_TQExtensions::setLoggingOptions(0);
    // A group made with the trace off must leave nothing behind; the buffer below is null, not
    // empty.
    undo->beginUndoGrouping();
    undo->endUndoGrouping();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loggingBuffer(undo));
}

// Sends prepared invocations with arguments of different kinds, then checks the trace with and
// without those arguments.
TEST_F(UndoTest, TraceShowsInvocationsWithTheirArguments) {
    NSUndoManager_TQExtensions::setLoggingOptions(TQUndoLogToBuffer);
    testing::internal::CaptureStderr();
    int cell = 0;
    undo->beginUndoGrouping();
    sendToPreparedInvocationTarget(undo->prepareWithInvocationTarget(subject), "setTitle:", NS("old"));
    // The offset does not fit in 32 bits, so a narrower format would show up as a wrong number in
    // the trace.
    sendToPreparedInvocationTarget(undo->prepareWithInvocationTarget(subject),
                                   "moveTo:row:column:offset:scale:cell:label:", UndoSubject::classObject(), int32_t{-2},
                                   uint32_t{3}, -5000000000LL, 1.5, static_cast<const void*>(&cell),
                                   static_cast<const char*>("A1"));
    undo->disableUndoRegistration();
    // Registration is disabled here, so just the disable pair is expected in the trace, with no
    // line for this call.
    sendToPreparedInvocationTarget(undo->prepareWithInvocationTarget(subject), "setTitle:", nullptr);
    undo->enableUndoRegistration();
    undo->endUndoGrouping();
    testing::internal::GetCapturedStderr();

    std::string p = address();
    std::string target = undoText(shortDescription(subject));
    std::string cellAddress = NSString::stringWithFormat(NS("%p"), static_cast<const void*>(&cell))->UTF8String();
    std::string groupEnd = "    } (" + p + ")END DISABLE UNDO REGISTRATION\n";
    // Two spaces follow the selector name, one that ends the line's head and one that starts each
    // argument. Class objects show the code '#' in place of '@'.
    EXPECT_EQ(undoText(loggingBuffer(undo)),
              "BEGIN UNDO GROUPING(" + p + ") {\n" +
              "  >>(" + p + ")>> " + target + " setTitle:  arg0(@):old\n" +
              "  >>(" + p + ")>> " + target + " moveTo:row:column:offset:scale:cell:label:  arg0(#):<Class:UndoSubject>" +
              " arg1(i):-2 arg2(I):3 arg3(q):-5000000000 arg4(d):1.5 arg5(^):ptr " + cellAddress + " arg6(*):A1\n" +
              "    BEGIN DISABLE UNDO REGISTRATION(" + p + ") {\n" + groupEnd +
              "} (" + p + ")END UNDO GROUPING\n");

    NSUndoManager_TQExtensions::setLoggingOptions(TQUndoLogToBuffer | TQUndoLogWithoutArguments);
    testing::internal::CaptureStderr();
    undo->beginUndoGrouping();
    sendToPreparedInvocationTarget(undo->prepareWithInvocationTarget(subject), "setTitle:", nullptr);
    undo->endUndoGrouping();
    testing::internal::GetCapturedStderr();
    // Without arguments the line ends right after the selector name and the one space of its head.
    EXPECT_NE(undoText(loggingBuffer(undo)).find("  >>(" + p + ")>> " + target + " setTitle: \n"), std::string::npos)
        << undoText(loggingBuffer(undo));
}
