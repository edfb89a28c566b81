/*
 * Drives the undo toolbar item with scripted touches and checks what reaches its target and when
 * its menu shows. The fixture wires an undo manager, a recording target, an app controller and a
 * toolbar together, and counts the notification sent before the menu is presented. Tests make
 * changes in undo groups of their own, touch the button, move the host's clock on, then read the
 * target's trace, the button states and the visible popover. The last test compares pictures of
 * the toolbar and menu at two scales.
 */
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "ui-toolkit/Undo/YJIUndoButtonPopoverHelper.h"

namespace {

// Undoes and redoes on an undo manager and notes what it was asked to do.
class TestUndoTarget : public NSObject, public YJIUndoBarButtonItemTarget {
public:
    explicit TestUndoTarget(NSUndoManager* manager) : manager(manager) {}
    // A plain pointer: the manager has to outlive this target.
    NSUndoManager* manager;
    std::vector<std::string> trace;
    // Counts the questions asked, so a test can tell whether a refresh took place even when the
    // answers stay the same.
    int questions = 0;
    void undo(NSObject*) override {
        trace.push_back("undo");
        manager->undo();
    }
    void redo(NSObject*) override {
        trace.push_back("redo");
        manager->redo();
    }
    bool canPerformAction_withSender(SEL action, NSObject*) override {
        ++questions;
        // An action other than the two known names gets false.
        return action == "undo:" ? manager->canUndo() : action == "redo:" && manager->canRedo();
    }
};

// A popover that says when it is asked whether it may go and when it went.
class TestPopoverDelegate : public UIPopoverControllerDelegate {
public:
    // Set to false to make the popover refuse when it is asked to give way.
    bool mayDismiss = true;
    std::vector<std::string> trace;
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override {
        trace.push_back("should dismiss");
        return mayDismiss;
    }
    void popoverControllerDidDismissPopover(UIPopoverController*) override { trace.push_back("did dismiss"); }
};

class UndoButton : public vorn_test::ToolkitFixture {
protected:
    explicit UndoButton(CGFloat scale = 1) : ToolkitFixture(scale) {
        // The shared popover helper presents through the current app controller, so one has to be
        // in place before a menu can open.
        application->setDelegate(appController.get());
        window->addSubview(toolbar.get());
        item->setUndoManager(manager.get());
        item->setUndoBarButtonItemTarget(target.get());
        Ref<NSMutableArray> items = make<NSMutableArray>();
        items->addObject(item.get());
        toolbar->setItems(items.get());
        render();
        // The window serves as the observer key, and the null object lets notifications from
        // whichever menu controller posts them be counted.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this->window.get(), [this](NSNotification*) { ++popoverWillShow; }, YJIUndoPopoverWillShowNotification,
            nullptr);
    }
    ~UndoButton() override {
        // The callback captures this fixture, so it has to be gone before the fixture's members
        // are destroyed.
        NSNotificationCenter::defaultCenter()->removeObserver(window.get());
        application->setDelegate(nullptr);
    }

    // One undoable change in a group of its own, as an event's edit makes; undoing it makes it
    // redoable and redoing it undoable again.
    void change() {
        // The explicit group matters because the item refreshes when an outermost group closes;
        // registering alone would not enable the button.
        manager->beginUndoGrouping();
        registerToggle(manager.get(), target.get());
        manager->endUndoGrouping();
    }
    static void registerToggle(NSUndoManager* manager, NSObject* target) {
        // The handler registers itself again when it runs. During an undo the manager files that
        // registration as a redo, and during a redo as an undo, so one change can go back and
        // forth without end.
        manager->registerUndoWithTarget_handler(target, [manager](NSObject* t) { registerToggle(manager, t); });
    }
    // The centre of the button in the window, as script coordinates.
    std::string buttonAt() {
        // Converted to window coordinates because the touches are given in them; the casts drop
        // fractions of a point.
        const CGRect frame = item->button()->convertRect_toView(item->button()->bounds(), window.get());
        return std::to_string(int(CGRectGetMidX(frame))) + " " + std::to_string(int(CGRectGetMidY(frame)));
    }
    // The item may have no menu controller yet, which counts as not visible.
    bool menuVisible() { return item->buttonController() && item->buttonController()->isMenuVisible(); }

    // Members are built in this order, and the target's constructor takes the manager's pointer,
    // so the manager has to come first.
    Ref<NSUndoManager> manager = make<NSUndoManager>();
    Ref<TestUndoTarget> target = make<TestUndoTarget>(manager.get());
    Ref<YJIAppControllerBase> appController = make<YJIAppControllerBase>();
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 20, 768, 44));
    Ref<YJIUndoBarButtonItem> item = make<YJIUndoBarButtonItem>();
    int popoverWillShow = 0;
};

TEST_F(UndoButton, TapUndoesAndPressAndHoldOpensTheMenu) {
    EXPECT_FALSE(item->button()->isEnabled());
    // Two changes give two undo steps: the tap uses one, and the menu's Undo button the other.
    change();
    change();
    EXPECT_TRUE(item->button()->isEnabled());
    EXPECT_TRUE(item->tapRecognizer()->isEnabled());

    run("touch 1 began " + buttonAt() + "\ntouch 1 ended " + buttonAt());
    // Time passes after the release so that a late menu or a second undo would show up in the
    // checks below.
    host.advance(0.5);
    EXPECT_EQ(target->trace, (std::vector<std::string>{"undo"}));
    EXPECT_FALSE(menuVisible());

    // Held for 0.8 seconds, the touch counts as a press. The trace keeps its single entry, so the
    // release is not taken for a tap as well.
    run("touch 1 began " + buttonAt() + "\nadvance 0.8\ntouch 1 ended " + buttonAt());
    EXPECT_EQ(target->trace, (std::vector<std::string>{"undo"}));
    EXPECT_TRUE(menuVisible());
    EXPECT_EQ(popoverWillShow, 1);
    EXPECT_EQ(appController->visiblePopover(), item->buttonController()->menuPopoverController());
    EXPECT_EQ(appController->visiblePopoverArrowDirections(), NSUInteger(UIPopoverArrowDirectionUp));

    // Undo inside the menu keeps it up and asks the target afresh for both buttons.
    UIButton* undo = item->buttonController()->undoButton();
    UIButton* redo = item->buttonController()->redoButton();
    EXPECT_TRUE(undo->isEnabled());
    undo->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The second undo uses up the last step: nothing is left to undo and two steps can be redone,
    // hence Undo off and Redo on.
    EXPECT_EQ(target->trace, (std::vector<std::string>{"undo", "undo"}));
    EXPECT_TRUE(menuVisible());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());

    // Touching down on the button while the menu is up closes it, and does not open it again.
    run("touch 1 began " + buttonAt() + "\ntouch 1 ended " + buttonAt());
    EXPECT_FALSE(menuVisible());
    // The count staying at 1 shows that the menu was not closed and then opened again by the same
    // touch.
    EXPECT_EQ(popoverWillShow, 1);
}

TEST_F(UndoButton, WithOnlyRedoATouchDownOpensTheMenuAtOnce) {
    change();
    // Undone on the manager itself, past the target, so the target's trace stays empty and one
    // redo step is left.
    manager->undo();
    host.advance(0.05);
    EXPECT_TRUE(item->button()->isEnabled());
    // With both recognizers off, neither a tap nor a hold can act, and the touch-down alone opens
    // the menu.
    EXPECT_FALSE(item->tapRecognizer()->isEnabled());
    EXPECT_FALSE(item->longPressRecognizer()->isEnabled());

    run("touch 1 began " + buttonAt());
    // Checked while the finger is still down: the menu does not wait for the release.
    EXPECT_TRUE(menuVisible());
    run("touch 1 ended " + buttonAt());
    host.advance(0.5);
    // The release and the half second after it neither undo anything nor close the menu.
    EXPECT_TRUE(target->trace.empty());
    EXPECT_TRUE(menuVisible());
}

TEST_F(UndoButton, OnlyTheOutermostGroupsCloseRefreshes) {
    manager->beginUndoGrouping();
    manager->beginUndoGrouping();
    manager->registerUndoWithTarget_handler(target.get(), [](NSObject*) {});
    // Taken with two groups open. Closing the inner one must leave this count alone, and closing
    // the outer one must raise it.
    const int asked = target->questions;
    manager->endUndoGrouping();
    EXPECT_EQ(target->questions, asked);
    EXPECT_FALSE(item->button()->isEnabled());
    manager->endUndoGrouping();
    // Compares with greater-than because the number of questions in one refresh is not part of
    // what is tested.
    EXPECT_GT(target->questions, asked);
    EXPECT_TRUE(item->button()->isEnabled());

    // The manager it already has: no refresh.
    const int before = target->questions;
    item->setUndoManager(manager.get());
    EXPECT_EQ(target->questions, before);

    // Disabled: the button goes off, the recognizers keep what the last answers gave.
    item->setEnabled(false);
    EXPECT_FALSE(item->button()->isEnabled());
    EXPECT_TRUE(item->tapRecognizer()->isEnabled());
    EXPECT_TRUE(item->longPressRecognizer()->isEnabled());
    item->setEnabled(true);
    EXPECT_TRUE(item->button()->isEnabled());

    // Without a target both answers are no.
    item->setUndoBarButtonItemTarget(nullptr);
    // Setting the target does not refresh by itself; setting the enabled flag does, and so brings
    // the missing target into effect.
    item->setEnabled(true);
    EXPECT_FALSE(item->button()->isEnabled());
    EXPECT_FALSE(item->tapRecognizer()->isEnabled());
}

TEST_F(UndoButton, TheMenuKeepsItsFirstTargetAndClosesOtherPopoversFirst) {
    Ref<UIViewController> content = make<UIViewController>();
    content->setContentSizeForViewInPopover(CGSizeMake(200, 100));
    Ref<UIPopoverController> other = make<UIPopoverController>(content.get());
    TestPopoverDelegate otherDelegate;
    other->setDelegate(&otherDelegate);
    // The toolbar stays within reach while the other popover shows.
    other->setPassthroughViews(NSArray::arrayWithObject(toolbar.get()).get());
    // Shown through the shared helper, so the app controller knows this popover and can close it
    // when the menu is presented.
    ASSERT_TRUE(YJIUndoButtonPopoverHelper::sharedPopoverHelper()
                    ->presentPopover_fromRect_inView_permittedArrowDirections_animated(
                        other.get(), CGRectMake(400, 400, 10, 10), window.get(), UIPopoverArrowDirectionAny, false));
    EXPECT_TRUE(other->isPopoverVisible());

    change();
    run("touch 1 began " + buttonAt() + "\nadvance 0.8\ntouch 1 ended " + buttonAt());
    EXPECT_TRUE(menuVisible());
    EXPECT_FALSE(other->isPopoverVisible());

    // A new target for the item; the menu made already acts on the first.
    TestUndoTarget second(manager.get());
    // The second target also works on the same manager, so the two traces are what tells which
    // target was used.
    item->setUndoBarButtonItemTarget(&second);
    item->buttonController()->undoButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(target->trace, (std::vector<std::string>{"undo"}));
    EXPECT_TRUE(second.trace.empty());
    // The item does not hold its target, and the second one ends with this test, so the first is
    // put back.
    item->setUndoBarButtonItemTarget(target.get());

    // A popover whose delegate refuses to go keeps its place, and the new one is not shown.
    EXPECT_TRUE(item->dismissUndoMenu());
    // Nothing is up after the first call, so the second reports false.
    EXPECT_FALSE(item->dismissUndoMenu());
    ASSERT_TRUE(appController->presentPopover_fromRect_inView_permittedArrowDirections_animated(
        other.get(), CGRectMake(400, 400, 10, 10), window.get(), UIPopoverArrowDirectionAny, false));
    // Emptied because the same delegate has already seen this popover close once; the exact
    // comparisons below count from here.
    otherDelegate.trace.clear();
    otherDelegate.mayDismiss = false;
    Ref<UIPopoverController> third = make<UIPopoverController>(make<UIViewController>().get());
    EXPECT_FALSE(appController->presentPopover_fromRect_inView_permittedArrowDirections_animated(
        third.get(), CGRectMake(10, 500, 10, 10), window.get(), UIPopoverArrowDirectionAny, false));
    EXPECT_TRUE(other->isPopoverVisible());
    EXPECT_FALSE(third->isPopoverVisible());
    // The popover was asked once and stayed, so there is no "did dismiss" entry.
    EXPECT_EQ(otherDelegate.trace, (std::vector<std::string>{"should dismiss"}));
    // An explicit dismissal does not ask the delegate: the popover goes although mayDismiss is
    // still false, and just "did dismiss" is added.
    appController->dismissPopover_animated(other.get(), false);
    EXPECT_EQ(otherDelegate.trace, (std::vector<std::string>{"should dismiss", "did dismiss"}));
    EXPECT_EQ(appController->visiblePopover(), nullptr);
}

TEST_F(UndoButton, RefusedInitializersAndTheReplaceablePresenter) {
    // Each call has to raise the named exception instead of returning an item, whatever its
    // arguments are.
    for (const auto& refuse : std::initializer_list<std::function<void()>>{
             [] { YJIUndoBarButtonItem::itemWithTitle_style_target_action(NS("x"), UIBarButtonItemStyleBordered, nullptr, ""); },
             [] { YJIUndoBarButtonItem::itemWithImage_style_target_action(nullptr, UIBarButtonItemStylePlain, nullptr, ""); },
             [] { YJIUndoBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemUndo, nullptr, ""); },
             [] { YJIUndoBarButtonItem::itemWithCustomView(nullptr); }})
        EXPECT_EQ(vorn_test::raisedExceptionName(refuse), "KZUnusedImplementation");

    YJIUndoButtonPopoverHelper* plain = YJIUndoButtonPopoverHelper::sharedPopoverHelper();
    // The first call makes the helper and later calls return that same one until another is
    // installed.
    EXPECT_EQ(YJIUndoButtonPopoverHelper::sharedPopoverHelper(), plain);
    Ref<YJIUndoButtonPopoverHelper> installed = make<YJIUndoButtonPopoverHelper>();
    YJIUndoButtonPopoverHelper::setSharedPopoverHelper(installed.get());
    EXPECT_EQ(YJIUndoButtonPopoverHelper::sharedPopoverHelper(), installed.get());
    YJIUndoButtonPopoverHelper::setSharedPopoverHelper(nullptr);
    // Installing null clears the shared helper, and the next request makes a new one, so callers
    // still get an object.
    EXPECT_NE(YJIUndoButtonPopoverHelper::sharedPopoverHelper(), nullptr);
    EXPECT_EQ(make<YJIUndoButton>()->titleForState(UIControlStateNormal)->UTF8String(), "Undo");
    EXPECT_EQ(YJIAppControllerBase::controller(), appController.get());
    EXPECT_EQ(appController->applicationName()->UTF8String(), "Vornix");
    EXPECT_EQ(appController->topViewController(), nullptr);
}

// The button off, on, and with its menu up.
class UndoButtonPictures : public UndoButton, public testing::WithParamInterface<CGFloat> {
protected:
    // The test parameter is the screen scale handed to the fixture.
    UndoButtonPictures() : UndoButton(GetParam()) {}
};

TEST_P(UndoButtonPictures, ButtonStatesAndMenu) {
    // Given neither an undo manager nor a target, this second item supplies the button's off state
    // for the picture.
    Ref<YJIUndoBarButtonItem> disabled = make<YJIUndoBarButtonItem>();
    Ref<NSMutableArray> items = make<NSMutableArray>();
    items->addObject(item.get());
    items->addObject(disabled.get());
    toolbar->setItems(items.get());
    change();
    manager->undo();
    // A new change after an undo clears the redo steps, so the menu is pictured with Undo enabled
    // and Redo greyed out.
    change();
    run("touch 1 began " + buttonAt() + "\nadvance 0.8\ntouch 1 ended " + buttonAt());
    ASSERT_TRUE(menuVisible());
    // Each scale has its own reference picture: 1 uses "undo-menu" and 2 uses "undo-menu@2x".
    expectToolkitGolden(GetParam() == 1 ? "undo-menu" : "undo-menu@2x");
}

INSTANTIATE_TEST_SUITE_P(Scales, UndoButtonPictures, testing::Values(1.0, 2.0));

}  // namespace
