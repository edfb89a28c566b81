// The floating editor over an open database: where the panel stands, how it appears on the
// virtual clock, one undo group per visit, the name's commit and the new-action editor's
// buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/TestSupport/EditorFixture.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "sync/XMLData/XMLDataStore.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIView.h"

namespace {

using vorn_test::EditorFixture;

class ItemEditorTest : public EditorFixture {
protected:
    Ref<ActionEditor> editorFor(TQMTask* action) {
        Ref<ActionEditor> editor = make<ActionEditor>();
        editor->setAction(action);
        return editor;
    }
    // Finds the info tab by its tag, 1, and relies on the cast for its type.
    ActionEditorInfoTab* infoTab(ActionEditor* editor) {
        return cast<ActionEditorInfoTab>(editor->editorTabWithTag(1));
    }
    // The stored task of that name, after the context's pending changes.
    NSObject* taskNamed(const char* name) {
        context()->processPendingChanges();
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(controller->dataStore()->model()->entityNamed(TQMTaskEntityName));
        Ref<NSMutableArray> found = context()->executeFetchRequest_error(request.get(), nullptr);
        // The request names only the entity, so the name is matched here. Objects marked deleted
        // are passed over, which is what lets the cancel case count as gone; of several tasks with
        // one name, the first found is returned.
        for (const id& object : *found)
            if (!cast<VYVObject>(object.get())->isDeleted() && object->valueForKey(TQMNameKey)->isEqual(NSString::stringWithUTF8String(name).get()))
                return object.get();
        return nullptr;
    }
    std::string nameOf(NSObject* object) { return cast<NSString>(object->valueForKey(TQMNameKey).get())->UTF8String(); }
};

TEST_F(ItemEditorTest, PanelCentresAtAThirdOfTheAreaOverTheDetailAreaInLandscape) {
    Ref<ActionEditor> shared = make<ActionEditor>();
    Ref<ActionEditor> overWholeScreen = ActionEditor::actionEditorForNewInboxTask(nullptr);
    const CGFloat width = 620;
    // Fixes both panels at 620 by 500, so the expected frames do not depend on the size in the
    // interface file.
    for (ActionEditor* editor : {shared.get(), overWholeScreen.get()})
        editor->view()->setFrame(CGRectMake(0, 0, width, 500));
    // Landscape y is 748 / 3 - 250 = -0.67, floored to -1. The shared editor centres in the 703
    // points right of x 321: 83 are left over, half of that floored is 41, so x is 362. The
    // new-task editor ignores the sidebar, and its x of 202 centres it at 512.
    const struct {
        ActionEditor* editor;
        UIInterfaceOrientation orientation;
        CGRect expected;
    } cases[] = {
        {shared.get(), UIInterfaceOrientationPortrait, CGRectMake(74, 84, width, 500)},
        {shared.get(), UIInterfaceOrientationPortraitUpsideDown, CGRectMake(74, 84, width, 500)},
        {shared.get(), UIInterfaceOrientationLandscapeLeft, CGRectMake(321 + std::floor((703 - width) / 2), -1, width, 500)},
        {overWholeScreen.get(), UIInterfaceOrientationLandscapeRight, CGRectMake(202, -1, width, 500)},
    };
    for (const auto& c : cases) {
        const CGRect frame = c.editor->editorFrameForInterfaceOrientation(c.orientation);
        EXPECT_TRUE(CGRectEqualToRect(frame, c.expected))
            << c.orientation << ": " << frame.origin.x << "," << frame.origin.y << " " << frame.size.width << "x"
            << frame.size.height;
    }
}

TEST_F(ItemEditorTest, AnimatedPresentationFadesInZoomsInThreeStepsThenGivesTheNameFieldTheKeyboard) {
    Ref<ActionEditor> editor = ActionEditor::actionEditorForNewInboxTask(inboxTask("new"));
    settle();
    editor->presentEditorAnimated(true);
    UIApplication* app = UIApplication::sharedApplication();
    // Checked before the clock moves: the editor is current, the shield is up and the panel is in
    // the split view as soon as the call returns, whatever the animation still has to do.
    EXPECT_EQ(ItemEditor::currentItemEditor(), editor.get());
    EXPECT_TRUE(editor->isEditorVisible());
    EXPECT_FALSE(controller->splitViewController()->isShieldingViewHidden());
    EXPECT_EQ(editor->view()->superview(), controller->splitViewController()->view());

    // Each zoom step sets its scale when it starts and the next one starts when it stops.
    const struct {
        NSTimeInterval at;
        CGFloat scale;
        bool ignoringTouches;
        bool nameFieldHasKeyboard;
    } timeline[] = {
        {0.05, 1.03, true, false},
        {0.12, 0.97, true, false},
        {0.17, 0.97, false, false},
        {0.22, 1.0, false, false},
        // The keyboard comes up with the name field and blocks touches while it moves.
        {0.35, 1.0, true, true},
    };
    NSTimeInterval now = 0;
    for (const auto& step : timeline) {
        // The table holds times since the presentation while advance takes a step, so the
        // difference is used: 0.05, then 0.07, then 0.05. The rows must stay in ascending order.
        host.advance(step.at - now);
        now = step.at;
        EXPECT_NEAR(editor->view()->transform().a, step.scale, 1e-6) << "at " << step.at;
        // Touches are blocked twice: for the fade, which is over by 0.17, and again at 0.35 while
        // the keyboard moves. In between they get through although the zoom has not finished.
        EXPECT_EQ(app->isIgnoringInteractionEvents(), step.ignoringTouches) << "at " << step.at;
        EXPECT_EQ(editor->nameEditField()->isFirstResponder(), step.nameFieldHasKeyboard) << "at " << step.at;
    }
    editor->dismissEditorAnimated(true);
    host.advance(1);
    EXPECT_FALSE(app->isIgnoringInteractionEvents()) << "every begin is balanced, the keyboard's too";
    EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr);
}

TEST_F(ItemEditorTest, OneVisitWithSeveralEditsIsOneUndoStep) {
    TQMTask* action = inboxTask("call");
    // Settles the new task before the visit, so that creating it is not mixed with the edits; the
    // canUndo check at the end depends on that.
    settle();
    Ref<ActionEditor> editor = editorFor(action);
    editor->presentEditorAnimated(false);
    endEvent();
    editor->nameEditField()->setText(NS("Call the bank"));
    // Setting the text from code does not end an editing session, so the commit is called by hand.
    editor->nameEditFieldDidEndEditing();
    endEvent();
    infoTab(editor.get())->toggleFlaggedStatus(nullptr);
    endEvent();
    // The end of an event must not close the group, or each edit would become an undo step of its
    // own.
    EXPECT_EQ(undoManager()->groupingLevel(), 1) << "the visit's group stays open between events";
    editor->done(nullptr);
    // The group is closed when the animated dismissal ends, so the level is checked only after
    // that time has passed.
    host.advance(0.3);
    EXPECT_EQ(undoManager()->groupingLevel(), 0);
    EXPECT_EQ(nameOf(action), "Call the bank");
    EXPECT_TRUE(cast<NSNumber>(action->valueForKey(TQMFlaggedKey).get())->boolValue());

    // A single undo has to bring back both the name and the flag.
    undoManager()->undo();
    EXPECT_EQ(nameOf(action), "call");
    EXPECT_FALSE(cast<NSNumber>(action->valueForKey(TQMFlaggedKey).get())->boolValue());
    EXPECT_FALSE(undoManager()->canUndo()) << "both edits were one step";
}

TEST_F(ItemEditorTest, AnEmptyNameIsNeverStored) {
    TQMTask* action = inboxTask("water the plants");
    settle();
    Ref<ActionEditor> editor = editorFor(action);
    editor->presentEditorAnimated(false);
    editor->nameEditField()->setText(NS(""));
    editor->nameEditFieldDidEndEditing();
    EXPECT_EQ(nameOf(action), "water the plants");
    EXPECT_EQ(editor->nameEditField()->text()->UTF8String(), "water the plants") << "the field shows it again";
    // The undo action is named even though the stored name did not change.
    EXPECT_EQ(undoManager()->undoActionName()->UTF8String(), "Edit Name");
}

TEST_F(ItemEditorTest, CancelDeletesTheNewActionSaveKeepsIt) {
    const struct {
        const char* button;
        bool kept;
    } cases[] = {{"cancel", false}, {"save", true}};
    for (const auto& c : cases) {
        Ref<TQMTask> action = TQMTask::createInboxInEditingContext(context());
        // Both cases use the same name, so the lookup below can tell by name alone whether the
        // action survived.
        action->setValue_forKey(NS("new item"), TQMNameKey);
        settle();
        Ref<ActionEditor> editor = ActionEditor::actionEditorForNewInboxTask(action.get());
        editor->presentEditorAnimated(false);
        EXPECT_EQ(editor->title()->UTF8String(), "New Item");
        if (std::string(c.button) == "cancel")
            editor->cancel(nullptr);
        else
            editor->save(nullptr);
        // Lets the animated dismissal finish before the slot and the store are examined.
        host.advance(0.3);
        EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr) << c.button;
        EXPECT_EQ(taskNamed("new item") != nullptr, c.kept) << c.button;
        // Renames the kept task so that a case added after this one would not find it under the
        // shared name.
        if (c.kept)
            taskNamed("new item")->setValue_forKey(NS("kept item"), TQMNameKey);
    }
}

TEST_F(ItemEditorTest, SaveIsEnabledOnlyWhileTheNameIsNotEmpty) {
    Ref<ActionEditor> editor = ActionEditor::actionEditorForNewInboxTask(inboxTask(""));
    // Makes sure the view exists before the action is set again, so that setAction runs once with
    // the interface in place.
    editor->view();
    editor->setAction(cast<TQMTask>(editor->action()));
    UIBarButtonItem* save = editor->navigationItem()->rightBarButtonItem();
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {{"", false}, {"B", true}, {"", false}};
    // The last row returns to an empty text, which shows that the button is switched off again and
    // not merely enabled by the first character.
    for (const auto& c : cases) {
        editor->nameEditField()->setText(NSString::stringWithUTF8String(c.text));
        // Text set from code sends no change event, so the handler is called directly.
        editor->nameFieldTextDidChange(nullptr);
        EXPECT_EQ(save->isEnabled(), c.enabled) << "'" << c.text << "'";
    }
}

TEST_F(ItemEditorTest, DismissingAnEditorThatIsNotShownDoesNothing) {
    Ref<ActionEditor> editor = editorFor(inboxTask("idle"));
    bool ran = false;
    editor->dismissEditorAnimated_completion(true, [&] { ran = true; });
    host.advance(0.3);
    // The block is dropped, not postponed: 0.3 s is enough for an animated dismissal to have
    // ended. The undo level also stays at 0, since there is no visit whose group could be closed.
    EXPECT_FALSE(ran);
    EXPECT_EQ(undoManager()->groupingLevel(), 0);
}

TEST_F(ItemEditorTest, TheDeleteButtonTappedTwiceClosesItsSheet) {
    Ref<ActionEditor> editor = editorFor(inboxTask("old"));
    editor->presentEditorAnimated(false);
    // The delete button is the first item of the left toolbar, and the same item is passed both
    // times, as two taps would.
    UIBarButtonItem* trash = cast<UIBarButtonItem>(editor->leftToolbar()->items()->objectAtIndex(0));
    editor->deleteInspectedItem(trash);
    ASSERT_NE(editor->confirmDeleteActionSheet(), nullptr);
    EXPECT_EQ(editor->confirmDeleteActionSheet()->buttonTitleAtIndex(0)->UTF8String(), "Delete Action");
    // The second call takes the open sheet away instead of putting up another, so the editor holds
    // no sheet afterwards.
    editor->deleteInspectedItem(trash);
    EXPECT_EQ(editor->confirmDeleteActionSheet(), nullptr);
}

}  // namespace
