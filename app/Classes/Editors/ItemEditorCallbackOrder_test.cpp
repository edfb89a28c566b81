// The order in which an editor's hooks, its delegate, its completion blocks and its two
// notifications are called when it is presented, dismissed, turned with the split view and
// moved by the keyboard, each against a table of the calls expected and what they see (the
// current editor, the visit's undo group, where the panel stands).
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/VornContentViewController.h"
#include "app/TestSupport/EditorFixture.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplication.h"

using Trace = std::vector<std::string>;

// The action editor noting each hook as it is entered.
class TracingActionEditor : public ActionEditor {
    VORN_DECLARE_CLASS(TracingActionEditor)
public:
    // Borrowed from the fixture, which outlives the editor's use of it. It must be set before any
    // hook runs, because note writes through it without a null check.
    Trace* trace = nullptr;
    void note(const std::string& call) { trace->push_back(call); }
    std::string current() { return ItemEditor::currentItemEditor() == this ? "current" : "no editor"; }
    std::string undo() {
        return "undo " + std::to_string(AppController::sharedUndoManager()->groupingLevel());
    }

    void editorWillAppear(bool animated) override {
        // Noted before the base class runs, so whatever the base hook sets off is recorded after
        // this entry.
        note("willAppear " + std::to_string(animated) + ", " + current() + ", " + undo());
        ActionEditor::editorWillAppear(animated);
    }
    void editorDidAppear(bool animated) override {
        note("didAppear " + std::to_string(animated));
        ActionEditor::editorDidAppear(animated);
    }
    void editorWillDismiss() override {
        note("willDismiss");
        ActionEditor::editorWillDismiss();
    }
    void hideNonmodalPopovers(NSInteger reason) override {
        note("hidePopovers " + std::to_string(reason));
        ActionEditor::hideNonmodalPopovers(reason);
    }
    void editorWillDisappear(bool animated) override {
        // Pairs with the entry in editorDidDisappear: the editor is still current here and no
        // longer is there, which pins the point where the slot is cleared between the two hooks.
        note("willDisappear " + std::to_string(animated) + ", " + current());
        ActionEditor::editorWillDisappear(animated);
    }
    void editorDidDisappear(bool animated) override {
        note("didDisappear " + std::to_string(animated) + ", " + current() + ", " + undo());
        ActionEditor::editorDidDisappear(animated);
    }
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override {
        note("willRotate " + std::to_string(orientation));
        ActionEditor::willRotateToInterfaceOrientation_duration(orientation, duration);
    }
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override {
        ActionEditor::willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
        // The base class runs first here, unlike in willRotate, because the entry records the y it
        // has just given the panel. Noting it earlier would show the old orientation's y.
        note("willAnimateRotation " + std::to_string(orientation) + ", y " + std::to_string(int(view()->frame().origin.y)));
    }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override {
        note("didRotate from " + std::to_string(from));
        ActionEditor::didRotateFromInterfaceOrientation(from);
    }
    void keyboardWillShow(NSNotification* notification) override {
        ActionEditor::keyboardWillShow(notification);
        // Noted after the base hook so that the position is the one chosen for this keyboard; 1 is
        // the raised position and 0 the resting one in the cases below.
        note("keyboardWillShow, position " + std::to_string(verticalPosition()));
    }
    void keyboardDidShow(NSNotification* notification) override {
        note("keyboardDidShow");
        ActionEditor::keyboardDidShow(notification);
    }
    void keyboardWillHide(NSNotification* notification) override {
        note("keyboardWillHide");
        ActionEditor::keyboardWillHide(notification);
    }
    void keyboardDidHide(NSNotification* notification) override {
        ActionEditor::keyboardDidHide(notification);
        // Noted after the base hook, which is where the position has to be back at 0.
        note("keyboardDidHide, position " + std::to_string(verticalPosition()));
    }
};
VORN_DEFINE_CLASS(TracingActionEditor, ActionEditor)

namespace {

// The fixture is the editor's delegate and also holds the observer of both notifications, and its
// completion blocks, delegate method and observers write to the same trace as the editor's hooks.
// One comparison of that vector therefore checks the order across the different channels, not just
// within each.
class ItemEditorCallbackOrderTest : public vorn_test::EditorFixture, public ItemEditorDelegate {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        editor = make<TracingActionEditor>();
        // Has to come before the delegate and the action are set, since from then on the editor
        // may call a hook that notes something.
        editor->trace = &trace;
        editor->setDelegate(this);
        editor->setAction(inboxTask("water the ferns"));
        settle();
        NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
        // A null object means the notification is recorded whichever editor posts it, so a second
        // editor appearing would show up as an extra entry.
        centre->addObserver_selector_name_object(
            this->observer.get(), [this](NSNotification*) { trace.push_back("notification WillAppear"); },
            ItemEditorWillAppearNotification, nullptr);
        centre->addObserver_selector_name_object(
            this->observer.get(),
            [this](NSNotification*) { trace.push_back("notification DidDismiss, " + editor->current()); },
            ItemEditorDidDismissNotification, nullptr);
    }
    void TearDown() override {
        // Unregistered first, because the observer blocks capture this fixture and the dismissal
        // below would otherwise run them.
        NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
        // A test may leave its editor presented. It is dismissed while the delegate is still set,
        // so that call lands in the trace, which still exists; only then is the pointer to this
        // fixture cleared.
        if (editor->isEditorVisible())
            editor->dismissEditorAnimated(false);
        editor->setDelegate(nullptr);
        EditorFixture::TearDown();
    }
    void itemEditorDidDismiss(ItemEditor*) override { trace.push_back("delegate didDismiss, " + editor->current()); }

    void present(bool animated) {
        editor->presentEditorAnimated_completion(animated, [this] { trace.push_back("appeared block"); });
    }
    // The calls noted since the last look, which starts the next.
    Trace take() { return std::exchange(trace, {}); }

    Trace trace;
    Ref<NSObject> observer = make<NSObject>();
    Ref<TracingActionEditor> editor;
};

TEST_F(ItemEditorCallbackOrderTest, PresentingAndDismissingCallTheHooksInOrder) {
    present(true);
    // The clock has not moved yet, so these calls come from within the present call itself. Undo
    // level 0 shows that the visit's group is not open yet when the hook is entered.
    EXPECT_EQ(take(), (Trace{"willAppear 1, current, undo 0", "notification WillAppear"}))
        << "the editor is current before its hooks run";
    // Passes the end of the 0.15 s fade with 0.05 s to spare; didAppear and the block wait for
    // that end.
    host.advance(0.2);
    EXPECT_EQ(take(), (Trace{"didAppear 1", "appeared block"})) << "after the 0.15 s fade";

    editor->dismissEditorAnimated_completion(true, [this] { trace.push_back("dismissed block, " + editor->current()); });
    // Only the first half of the dismissal runs at once. The editor stays current until the
    // animation ends, so nothing has been reported as dismissed yet.
    EXPECT_EQ(take(), (Trace{"hidePopovers 1", "willDisappear 1, current"}));
    host.advance(0.2);
    // The last four calls keep a fixed order: the editor's own hook, the delegate, the caller's
    // block, then the notification. Each of them already finds no current editor, so it could
    // present another one without finding the slot taken.
    EXPECT_EQ(take(), (Trace{"didDisappear 1, no editor, undo 0", "delegate didDismiss, no editor",
                             "dismissed block, no editor", "notification DidDismiss, no editor"}))
        << "the slot and the visit's undo group are cleared before the editor is told it has gone";

    present(false);
    EXPECT_EQ(take(), (Trace{"willAppear 0, current, undo 0", "notification WillAppear", "didAppear 0", "appeared block"}))
        << "all at once without animation";
    // The Done path adds willDismiss in front of the same sequence and dismisses with animation
    // even though the editor was presented without it. No block is passed, so the later table has
    // no block entry.
    editor->done(nullptr);
    EXPECT_EQ(take(), (Trace{"willDismiss", "hidePopovers 1", "willDisappear 1, current"}));
    host.advance(0.2);
    EXPECT_EQ(take(), (Trace{"didDisappear 1, no editor, undo 0", "delegate didDismiss, no editor",
                             "notification DidDismiss, no editor"}));
}

// A page of the in-app browser opens over everything: the sidebar's popover closes and the editor
// hides its popovers, told that another screen opens.
TEST_F(ItemEditorCallbackOrderTest, OpeningTheInAppBrowserClosesTheSidebarAndEditorPopovers) {
    present(false);
    // Lets whatever follows the presentation finish, so that late calls fall before the take below
    // and not into the expected result.
    host.advance(1);
    VornContentViewController* content = controller->contentViewController();
    content->showSidebarPopover(nullptr);
    host.advance(0.5);
    ASSERT_TRUE(content->isSidebarPopoverVisible());
    // Drops the calls from presenting the editor and opening the sidebar, leaving only what
    // opening the browser causes.
    take();
    controller->willOpenLocalWebBrowser();
    host.advance(0.5);
    EXPECT_EQ(take(), (Trace{"hidePopovers " + std::to_string(ItemEditorHidePopoversAnotherScreen)}));
    EXPECT_FALSE(content->isSidebarPopoverVisible());
}

TEST_F(ItemEditorCallbackOrderTest, TurningTheSplitViewHidesPopoversThenPlacesThePanelForTheNewOrientation) {
    present(false);
    host.advance(1);
    take();
    run("rotate landscape-left\nadvance 1");
    // The panel's centre lies at a third of the 748-point height. A 500-point panel gives 249.33 -
    // 250 = -0.67, which floor turns into -1; a plain conversion to int would cut it to 0 and miss
    // the panel by a point.
    const int landscapeY = int(std::floor(748.0 / 3 - editor->view()->frame().size.height / 2));
    // The popovers are hidden between willRotate and the animation, before the panel moves, so
    // none is left pointing at the old place. The y is already the landscape one when
    // willAnimateRotation is noted.
    EXPECT_EQ(take(), (Trace{"willRotate " + std::to_string(UIInterfaceOrientationLandscapeLeft), "hidePopovers 4",
                             "willAnimateRotation " + std::to_string(UIInterfaceOrientationLandscapeLeft) + ", y " +
                                 std::to_string(landscapeY),
                             "didRotate from " + std::to_string(UIInterfaceOrientationPortrait)}));
    run("rotate portrait\nadvance 1");
    // Throws away the calls of the turn back, so the next table starts with the dismissal.
    take();
    editor->dismissEditorAnimated(false);
    run("rotate landscape-left\nadvance 1");
    // The table covers the dismissal and the turn after it together. It ends with the dismissal's
    // notification, so a rotation entry from an editor still registered would make the comparison
    // fail.
    EXPECT_EQ(take(), (Trace{"hidePopovers 1", "willDisappear 0, current", "didDisappear 0, no editor, undo 0",
                             "delegate didDismiss, no editor", "notification DidDismiss, no editor"}))
        << "a dismissed editor is no longer a rotation client";
    // Returns to portrait, the orientation the test began in.
    run("rotate portrait\nadvance 1");
}

TEST_F(ItemEditorCallbackOrderTest, TheKeyboardMovesAPanelItCoversUpAndBackUnlessATabSwitchedThatOff) {
    present(false);
    host.advance(1);
    const struct {
        const char* orientation;
        bool animationEnabled;
        Trace shown;
        CGFloat raisedY;  // where the keyboard puts the panel; -1 where it leaves it
        Trace hidden;
    } cases[] = {
        // Upright, the keyboard stays below the panel.
        {"portrait", true, {"keyboardWillShow, position 0", "keyboardDidShow"}, -1,
         {"keyboardWillHide", "hidePopovers 2", "keyboardDidHide, position 0"}},
        // On its side the keyboard would cover the panel's foot: the panel goes to the top.
        {"landscape-left", true, {"keyboardWillShow, position 1", "keyboardDidShow"}, 0,
         {"keyboardWillHide", "hidePopovers 2", "keyboardDidHide, position 0"}},
        {"landscape-left", false, {"keyboardWillShow, position 0", "keyboardDidShow"}, -1,
         {"keyboardWillHide", "keyboardDidHide, position 0"}},
    };
    // The cases share one presented editor, so each one must end with the keyboard down and the
    // panel at rest for the next to start correctly.
    for (const auto& c : cases) {
        run(std::string("rotate ") + c.orientation + "\nadvance 1");
        // Discards the rotation's calls, which differ between the cases because the last two ask
        // for the same orientation.
        take();
        // Read after the turn and before the keyboard comes up. It serves as the expected y both
        // for a panel that stays still and for the return after hiding.
        const CGFloat restingY = editor->view()->frame().origin.y;
        editor->setKeyboardAnimationEnabled(c.animationEnabled);
        // Giving the field the focus brings up the keyboard, and the second that follows is long
        // enough for both the will and the did notification.
        editor->nameEditField()->becomeFirstResponder();
        host.advance(1);
        SCOPED_TRACE(std::string(c.orientation) + (c.animationEnabled ? "" : ", panel kept still"));
        EXPECT_EQ(take(), c.shown);
        // A negative raisedY stands for no movement and selects restingY, while the raised case
        // expects exactly 0. In landscape the resting y can itself be slightly negative, so the
        // two values must not be mixed up.
        EXPECT_EQ(editor->view()->frame().origin.y, c.raisedY < 0 ? restingY : c.raisedY);
        // By now the keyboard has stopped moving, so a block on touches still in force would mean
        // a begin without its end.
        EXPECT_FALSE(UIApplication::sharedApplication()->isIgnoringInteractionEvents());
        editor->endEditing(true);
        host.advance(1);
        // With the keyboard animation on, hiding also closes popovers, even upright where the
        // panel never moved. With it off, that entry is missing.
        EXPECT_EQ(take(), c.hidden);
        EXPECT_EQ(editor->view()->frame().origin.y, restingY);
    }
    run("rotate portrait\nadvance 1");
}

}  // namespace
