/*
 * Exercises the undo manager through a small document whose setter registers its own inverse. The
 * tests make edits, call endPass to close the event's group as a run-loop pass would, and then
 * check the text and the state of the stacks after undo and redo. They cover grouping by event,
 * explicit groups, the step limit, disabled registration, removal by target and the invocation
 * proxy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUndoInvocationProxy.h"
#include "platform/Foundation/NSUndoManager.h"

namespace {

void endPass() {
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    // Gives the pass something to run when the test itself has queued nothing.
    loop->performBlock([] {});
    // The date is already past, so the loop does not sit waiting for more work.
    loop->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
}

// A value whose setter registers its own undo, the way model objects do.
struct TestUndoDocument : NSObject {
    VORN_DECLARE_CLASS(TestUndoDocument)
public:
    // The manager is not held, so each test keeps its own Ref to it.
    explicit TestUndoDocument(NSUndoManager* undoManager = nullptr) : undoManager(undoManager) {}
    NSUndoManager* undoManager;
    std::string text;
    void setText(const std::string& newText) {
        std::string old = text;
        // The undo goes through setText again, and that call registers the redo. After "a" becomes
        // "ab", undo calls setText("a"), which in turn registers a return to "ab".
        undoManager->registerUndoWithTarget_handler<TestUndoDocument>(this, [old](TestUndoDocument* d) { d->setText(old); });
        text = newText;
    }
    // An object-argument form of the setter, which selector registrations and sends by name can
    // call.
    void setTextObject(NSString* newText) { setText(newText->UTF8String()); }
};
VORN_DEFINE_CLASS(TestUndoDocument, NSObject)
[[maybe_unused]] const bool documentOperations =
    registerMethod<&TestUndoDocument::setTextObject>(TestUndoDocument::classObject(), "setTextObject:");

// Records the undo manager's notifications by short name.
struct NotificationLog {
    NSUndoManager* manager;
    std::vector<std::string> entries;
    explicit NotificationLog(NSUndoManager* manager) : manager(manager) {
        for (NSString* name : {NSUndoManagerDidOpenUndoGroupNotification, NSUndoManagerWillCloseUndoGroupNotification,
                               NSUndoManagerDidCloseUndoGroupNotification, NSUndoManagerWillUndoChangeNotification,
                               NSUndoManagerDidUndoChangeNotification, NSUndoManagerWillRedoChangeNotification,
                               NSUndoManagerDidRedoChangeNotification}) {
            // Cuts both ends off the name: NSUndoManagerDidOpenUndoGroupNotification becomes
            // DidOpenUndoGroup.
            std::string shortName = std::string(name->UTF8String()).substr(std::string("NSUndoManager").size());
            shortName = shortName.substr(0, shortName.size() - std::string("Notification").size());
            // The manager is registered as its own observer, so the destructor can remove these
            // entries by it. The closures capture this log, which therefore must stay in place
            // while registered.
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                manager, [this, shortName](NSNotification*) {
                    // The appended level shows whether a notification came before or after the
                    // level changed.
                    entries.push_back(shortName + std::to_string(this->manager->groupingLevel()));
                },
                name, manager);
        }
    }
    ~NotificationLog() { NSNotificationCenter::defaultCenter()->removeObserver(manager); }
};

}  // namespace

TEST(NSUndoManager, AnEventIsOneStepClosedAfterTheEndOfPassObserversBeforeIt) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    Ref<TestUndoDocument> doc = make<TestUndoDocument>(undoManager);
    NotificationLog log(undoManager);
    std::string processedWithLevel;
    // Stands in for the editing context: it registers its undo at the end of the pass.
    Ref<NSRunLoopObserver> processing = make<NSRunLoopObserver>(
        NSRunLoopBeforeWaiting, true, 0, [&](NSRunLoopObserver*, NSRunLoopActivity) {
            // At order 0 this observer runs before the one that closes the group, so an edit is
            // still at level 1. The check keeps it from opening a group in a pass without edits.
            if (undoManager->groupingLevel() == 1) {
                processedWithLevel = "1";
                doc->setText(doc->text + "!");
            }
        });
    NSRunLoop::currentRunLoop()->addObserver_forMode(processing, NSRunLoopCommonModes);

    NSRunLoop::currentRunLoop()->performBlock([&] {
        doc->setText("a");
        doc->setText("ab");
        undoManager->setActionName(NS("Typing"));
    });
    endPass();
    EXPECT_EQ(processedWithLevel, "1");
    EXPECT_EQ(undoManager->groupingLevel(), 0);
    EXPECT_EQ(doc->text, "ab!");
    // Three edits share one group: it closes at level 1, and the last notification comes once the
    // level is 0.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"DidOpenUndoGroup1", "WillCloseUndoGroup1", "DidCloseUndoGroup0"}));
    EXPECT_EQ(undoManager->undoActionName()->UTF8String(), std::string("Typing"));

    log.entries.clear();
    undoManager->undo();
    // The three actions ran backwards, through "ab" and "a" to the empty text.
    EXPECT_EQ(doc->text, "");
    EXPECT_FALSE(undoManager->canUndo());
    // The step's name was carried over to the redo step.
    EXPECT_EQ(undoManager->redoActionName()->UTF8String(), std::string("Typing"));
    // The group between the two undo notifications is the redo step being built.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"WillUndoChange0", "DidOpenUndoGroup1", "WillCloseUndoGroup1",
                                                     "DidCloseUndoGroup0", "DidUndoChange0"}));
    undoManager->redo();
    EXPECT_EQ(doc->text, "ab!");
    EXPECT_EQ(undoManager->undoActionName()->UTF8String(), std::string("Typing"));
    // The closure refers to locals of this test while the run loop lives on, so the observer is
    // switched off before they go.
    processing->invalidate();
}

TEST(NSUndoManager, UndoRedoAndANewEditThatDropsTheRedoSteps) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    Ref<TestUndoDocument> doc = make<TestUndoDocument>(undoManager);
    // Ending the pass after each edit makes three separate steps.
    for (const char* text : {"one", "two", "three"}) {
        doc->setText(text);
        endPass();
    }
    undoManager->undo();
    undoManager->undo();
    EXPECT_EQ(doc->text, "one");
    EXPECT_TRUE(undoManager->canRedo());
    undoManager->redo();
    EXPECT_EQ(doc->text, "two");

    // Undo closes the group that the event opened before it runs.
    doc->setText("four");
    // The step back to "three" was still waiting to be redone.
    EXPECT_FALSE(undoManager->canRedo()) << "a new edit drops the redo steps";
    EXPECT_EQ(undoManager->groupingLevel(), 1);
    undoManager->undo();
    EXPECT_EQ(doc->text, "two");
    // Two steps remain, so the third undo finds the stack empty and leaves the text alone.
    for (const char* expected : {"one", "", ""}) {
        undoManager->undo();
        EXPECT_EQ(doc->text, expected);
    }
    EXPECT_FALSE(undoManager->canUndo());
}

TEST(NSUndoManager, LevelsOfUndoKeepTheNewestSteps) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    Ref<TestUndoDocument> doc = make<TestUndoDocument>(undoManager);
    undoManager->setLevelsOfUndo(2);
    for (const char* text : {"a", "b", "c", "d"}) {
        doc->setText(text);
        endPass();
    }
    undoManager->undo();
    undoManager->undo();
    EXPECT_FALSE(undoManager->canUndo());
    // The steps that set "a" and "b" were dropped, so two undos go from "d" through "c" and stop
    // at "b".
    EXPECT_EQ(doc->text, "b");
    // Two redo steps exist here. The trim drops the older, to "d", and the redo uses up the other,
    // to "c".
    undoManager->setLevelsOfUndo(1);
    undoManager->redo();
    EXPECT_FALSE(undoManager->canRedo()) << "lowering the levels trims the redo steps too";
}

TEST(NSUndoManager, ExplicitGroupsNestAndFold) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    undoManager->setGroupsByEvent(false);
    Ref<TestUndoDocument> doc = make<TestUndoDocument>(undoManager);
    // The registration raises before the setter assigns, so the text stays empty.
    EXPECT_THROW(doc->setText("x"), NSException);
    EXPECT_THROW(undoManager->endUndoGrouping(), NSException);

    undoManager->beginUndoGrouping();
    doc->setText("a");
    undoManager->beginUndoGrouping();
    doc->setText("b");
    EXPECT_EQ(undoManager->groupingLevel(), 2);
    // The refused undo changes nothing, so both groups can still be closed below.
    EXPECT_THROW(undoManager->undo(), NSException) << "undo needs every group closed";
    undoManager->endUndoGrouping();
    undoManager->endUndoGrouping();
    // This pair registers nothing, so its group is discarded on closing and the earlier step
    // remains the last.
    undoManager->beginUndoGrouping();
    undoManager->endUndoGrouping();
    EXPECT_TRUE(undoManager->canUndo()) << "an empty group is no step";
    undoManager->undo();
    EXPECT_EQ(doc->text, "") << "the nested group was undone with the outer one";
    EXPECT_FALSE(undoManager->canUndo());
}

TEST(NSUndoManager, RegistrationCanBeSuspendedAndActionsRemovedByTarget) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    Ref<TestUndoDocument> kept = make<TestUndoDocument>(undoManager);
    Ref<TestUndoDocument> removed = make<TestUndoDocument>(undoManager);

    undoManager->disableUndoRegistration();
    // The text changes, but no action is recorded and no group opens.
    kept->setText("silent");
    EXPECT_FALSE(undoManager->isUndoRegistrationEnabled());
    EXPECT_EQ(undoManager->groupingLevel(), 0);
    undoManager->enableUndoRegistration();
    EXPECT_THROW(undoManager->enableUndoRegistration(), NSException);

    Ref<NSString> argument = NSString::stringWithUTF8String("restored");
    undoManager->registerUndoWithTarget_selector_object(removed, VORN_SELECTOR(TestUndoDocument, setTextObject), argument);
    // One count belongs to this test's Ref and the other to the registered closure.
    EXPECT_EQ(argument->retainCount(), 2) << "the argument is held with the action";
    endPass();
    removed->setText("only removed");
    endPass();
    // This step holds an action for each document, while the two steps before it concern just the
    // removed one.
    kept->setText("both");
    removed->setText("both");
    endPass();

    // The first two steps become empty and vanish; the third keeps its action for the other
    // document.
    undoManager->removeAllActionsWithTarget(removed);
    EXPECT_EQ(argument->retainCount(), 1);
    undoManager->undo();
    EXPECT_EQ(kept->text, "silent");
    EXPECT_EQ(removed->text, "both");
    EXPECT_FALSE(undoManager->canUndo()) << "steps left empty are gone";

    // The undo above left a redo step, which this clears.
    undoManager->removeAllActions();
    EXPECT_FALSE(undoManager->canRedo());
}

TEST(NSUndoManager, AnInvocationTargetRecordsTheNextOperationSentByName) {
    Ref<NSUndoManager> undoManager = make<NSUndoManager>();
    Ref<TestUndoDocument> document = make<TestUndoDocument>(undoManager);
    Ref<NSString> argument = NSString::stringWithUTF8String("before");
    id prepared = undoManager->prepareWithInvocationTarget(document);
    ASSERT_TRUE(cast<NSUndoInvocationProxy>(prepared));
    sendToPreparedInvocationTarget(prepared, "setTextObject:", argument.get());
    EXPECT_EQ(argument->retainCount(), 2) << "the argument is held with the action";
    // Assigned directly, without the setter, so the proxy's action is the only one in the step.
    document->text = "after";
    endPass();

    undoManager->undo();
    EXPECT_EQ(document->text, "before");
    // The undo sent setTextObject:, whose call to setText registered the way back to "after".
    EXPECT_TRUE(undoManager->canRedo()) << "the undone operation registered its redo";
    sendToPreparedInvocationTarget(nullptr, "setTextObject:", argument.get());
}
