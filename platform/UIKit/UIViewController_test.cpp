/*
 * Drives view controllers through appearance, presentation, rotation, containment and layout, and
 * checks the exact order of the operations each one receives. Most tests use a window fixture
 * whose observed controllers write to a shared trace; taken() hands back what was recorded since
 * the previous call, so each comparison covers just the steps before it. Time passes when a test
 * calls advance(), which lets it look partway through an animation and again after its end. Two
 * tests exchange entries in the base class's method table, and each puts the original back because
 * that table outlives the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/QuartzCore/QuartzCore.h"
#include "platform/UIKit/TestSupport/ObservedController.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIKit.h"

namespace {

// Shared by the two tests that replace methods. The first leaves four entries behind, so the
// second clears the list before it records.
std::vector<std::string> calls;

// Records after the base call returns, so its entry marks the end of the override. A replacement
// that wraps the override must therefore record later still.
class TracingController : public UIViewController {
public:
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        calls.push_back(std::string("subclass ") + (animated ? "animated" : "at once"));
    }
};

// Holds the implementation that replacementWillAppear calls through, so it must be set before the
// replacement is installed.
IMP replaced = nullptr;

void replacementWillAppear(UIViewController* self, bool animated) {
    // Calling through first runs the receiver's override, if it has one, and puts "replacement"
    // after the subclass's entry in the list.
    callReplacedImplementation<void>(replaced, self, animated);
    calls.push_back("replacement");
}

}  // namespace

// A replacement installed on the base class runs for subclasses too, around their own override.
TEST(UIViewControllerMethodTable, AppearanceOperationsCanBeReplacedForEveryController) {
    // The replacement below changes an entry owned by UIViewController itself, so each operation
    // must be found on that class.
    for (const char* operation : {"viewWillAppear:", "viewDidAppear:", "viewWillDisappear:", "viewDidDisappear:"})
        EXPECT_NE(UIViewController::classObject()->ownInstanceMethod(operation), nullptr) << operation;

    // Registering under a spare selector gives the function an entry of its own, from which an
    // implementation can be taken for the real selector. The assertion stops the test here on
    // failure, since the following lines use that entry without checking it.
    ASSERT_TRUE(registerMethod<&replacementWillAppear>(UIViewController::classObject(), "test_viewWillAppear:"));
    Method* method = UIViewController::classObject()->ownInstanceMethod("viewWillAppear:");
    // Saved before the exchange; afterwards the entry would give back the replacement, which would
    // then call itself without end.
    replaced = method->implementation();
    method->setImplementation(UIViewController::classObject()->ownInstanceMethod("test_viewWillAppear:")->implementation());

    sendMessage<void>(make<TracingController>().get(), "viewWillAppear:", true);
    sendMessage<void>(make<UIViewController>().get(), "viewWillAppear:", false);
    // Restoring the entry keeps later tests from running the replacement. The message that follows
    // proves it is back, as it adds a subclass entry alone.
    method->setImplementation(replaced);
    sendMessage<void>(make<TracingController>().get(), "viewWillAppear:", false);

    // The first message enters the replacement, which calls the original; that reaches the
    // override, giving "subclass animated" and then "replacement". The plain controller adds the
    // second "replacement", and the last message, sent after the restore, adds only "subclass at
    // once".
    EXPECT_EQ(calls, (std::vector<std::string>{"subclass animated", "replacement", "replacement", "subclass at once"}));
}

namespace {

TEST_F(ControllersInAWindow, AnAnimatedPresentationRisesOverThePresenterAndFallsAwayOnDismissal) {
    sendMessage<void>(root.get(), "presentModalViewController:animated:", sheet.get(), true);
    // Both will-operations run inside the call, the arriving controller first. The did-operations
    // wait for the animation to end.
    EXPECT_EQ(taken(), (std::vector<std::string>{"sheet willAppear animated", "root willDisappear animated"}));
    EXPECT_EQ(root->modalViewController(), sheet.get());
    EXPECT_EQ(sheet->presentingViewController(), root.get());
    advance(0.15);
    // The presentation layer gives the position on screen during the animation. The sheet rises
    // from the bottom edge at 1024 to 0, so partway its y lies strictly between them.
    const CGFloat halfway = sheet->view()->layer()->presentationLayer()->frame().origin.y;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1024);
    EXPECT_TRUE(inWindow(root.get())) << "still showing under the rising sheet";
    // 0.15 + 0.2 = 0.35 seconds after the start, the rise is over.
    advance(0.2);
    EXPECT_EQ(taken(), (std::vector<std::string>{"sheet didAppear animated", "root didDisappear animated"}));
    // Once fully covered, the presenter's view leaves the window; the dismissal has to put it back
    // before the sheet starts to fall.
    EXPECT_FALSE(inWindow(root.get()));
    EXPECT_TRUE(CGRectEqualToRect(sheet->view()->frame(), window->bounds()));

    // Sent to the sheet, the dismissal passes to its presenter, which keeps its modal controller
    // until the animation ends and refuses to present another meanwhile.
    sheet->dismissModalViewControllerAnimated(true);
    EXPECT_EQ(taken(), (std::vector<std::string>{"sheet willDisappear animated", "root willAppear animated"}));
    EXPECT_TRUE(inWindow(root.get()));
    EXPECT_THROW(root->presentModalViewController_animated(other.get(), false), NSException);
    // A second request during the fall changes nothing: the sheet stays the modal controller and
    // no operation is sent twice.
    sheet->dismissModalViewControllerAnimated(true);
    EXPECT_EQ(root->modalViewController(), sheet.get());
    EXPECT_TRUE(taken().empty());
    advance(0.35);
    EXPECT_EQ(taken(), (std::vector<std::string>{"sheet didDisappear animated", "root didAppear animated"}));
    EXPECT_EQ(root->modalViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_FALSE(inWindow(sheet.get()));
    // The presentation refused during the fall must not have left its view in the window.
    EXPECT_FALSE(inWindow(other.get()));

    root->presentModalViewController_animated(other.get(), false);
    // Without animation all four operations run before the call returns, still with both
    // will-operations ahead of the did-operations.
    EXPECT_EQ(taken(), (std::vector<std::string>{"other willAppear", "root willDisappear", "other didAppear",
                                                 "root didDisappear"}));
    EXPECT_TRUE(inWindow(other.get()));
}

TEST_F(ControllersInAWindow, DismissingAPresenterTakesAwayEverythingPresentedFromIt) {
    root->presentModalViewController_animated(sheet.get(), false);
    // Builds a chain in which root presents sheet and sheet presents other. Root already has a
    // modal controller, so its own attempt to present other throws.
    sheet->presentModalViewController_animated(other.get(), false);
    EXPECT_THROW(root->presentModalViewController_animated(other.get(), false), NSException);
    // Drops what the two presentations recorded, so the next comparison holds the dismissal alone.
    taken();
    root->dismissModalViewControllerAnimated(false);
    // Only the controller on top and the one uncovered are told. The sheet in the middle was
    // already hidden by other, so it has no appearance to lose.
    EXPECT_EQ(taken(), (std::vector<std::string>{"other willDisappear", "root willAppear", "other didDisappear",
                                                 "root didAppear"}));
    // The links are cut along the whole chain, including the one between the two dismissed
    // controllers.
    EXPECT_EQ(sheet->modalViewController(), nullptr);
    EXPECT_EQ(other->presentingViewController(), nullptr);
    EXPECT_TRUE(inWindow(root.get()));
    EXPECT_FALSE(inWindow(sheet.get()) || inWindow(other.get()));
}

// Kept apart from the pointer used for viewWillAppear, since each replacement must call through to
// the method it replaced.
IMP replacedDismissal = nullptr;

void replacementDismissal(UIViewController* self, bool animated) {
    // Recorded before calling through, because the original passes the message on to the presenter
    // and, once done, clears the modal controller that tells the two apart here.
    calls.push_back(std::string("dismissal at ") + (self->modalViewController() ? "presenter" : "presented"));
    callReplacedImplementation<void>(replacedDismissal, self, animated);
}

TEST_F(ControllersInAWindow, AReplacedDismissalSeesTheOneThePresentedControllerPassesOn) {
    // Removes the entries left by the earlier replacement test, which would otherwise fail the
    // exact comparison below.
    calls.clear();
    for (const char* operation : {"presentModalViewController:animated:", "dismissModalViewControllerAnimated:",
                                  "shouldAutorotateToInterfaceOrientation:", "willRotateToInterfaceOrientation:duration:",
                                  "willAnimateRotationToInterfaceOrientation:duration:",
                                  "didRotateFromInterfaceOrientation:"})
        EXPECT_NE(UIViewController::classObject()->ownInstanceMethod(operation), nullptr) << operation;
    ASSERT_TRUE(registerMethod<&replacementDismissal>(UIViewController::classObject(), "test_dismissModal:"));
    Method* method = UIViewController::classObject()->ownInstanceMethod("dismissModalViewControllerAnimated:");
    replacedDismissal = method->implementation();
    method->setImplementation(UIViewController::classObject()->ownInstanceMethod("test_dismissModal:")->implementation());
    root->presentModalViewController_animated(sheet.get(), false);
    // The sheet's message enters the replacement, whose original forwards to root. The second
    // entry appears only if that forwarding goes through the method table; a direct call to the
    // original would skip the replacement.
    sendMessage<void>(sheet.get(), "dismissModalViewControllerAnimated:", false);
    method->setImplementation(replacedDismissal);
    EXPECT_EQ(calls, (std::vector<std::string>{"dismissal at presented", "dismissal at presenter"}));
    EXPECT_EQ(root->modalViewController(), nullptr);
}

TEST_F(ControllersInAWindow, TurningAsksTheTopControllerAndTellsEachAroundTheAnimation) {
    root->presentModalViewController_animated(sheet.get(), false);
    taken();
    // The presented controller, on top, decides; the plain controller keeps to portrait.
    sheet->refused = UIInterfaceOrientationLandscapeLeft;
    // The sheet refuses this side, so the turn stops before anything changes: no operation is
    // sent, and the status bar and window stay in portrait.
    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_TRUE(CGRectEqualToRect(window->frame(), CGRectMake(0, 0, 768, 1024)));
    EXPECT_FALSE(make<UIViewController>()->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft));

    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    // The first number is the new orientation, 3 for landscape right, and the second the duration
    // in seconds. Both controllers hear willRotate before either hears willAnimateRotation, with
    // the presenter ahead of its sheet, though the sheet covers it.
    EXPECT_EQ(taken(), (std::vector<std::string>{"root willRotate 3 0.4", "sheet willRotate 3 0.4",
                                                 "root willAnimateRotation 3 0.4",
                                                 "sheet willAnimateRotation 3 0.4"}));
    // The window's own frame takes its final size at once, while the width on screen is still
    // growing from 768 to 1024, as checked below.
    EXPECT_TRUE(CGRectEqualToRect(window->frame(), CGRectMake(0, 0, 1024, 768)));
    EXPECT_TRUE(CGRectEqualToRect(sheet->view()->frame(), CGRectMake(0, 0, 1024, 768)));
    EXPECT_EQ(sheet->interfaceOrientation(), UIInterfaceOrientationLandscapeRight);
    advance(0.2);
    const CGFloat turning = window->layer()->presentationLayer()->bounds().size.width;
    EXPECT_GT(turning, 768);
    EXPECT_LT(turning, 1024);
    // 0.2 + 0.21 = 0.41 seconds, just past the 0.4 of a quarter turn. The did-operations name the
    // orientation left behind, 1 for portrait.
    advance(0.21);
    EXPECT_EQ(taken(), (std::vector<std::string>{"root didRotate from 1", "sheet didRotate from 1"}));

    // Half a turn takes twice as long; the same orientation again is no turn. The window keeps
    // its size, so nothing moves and the turn ends in the next pass of the run loop.
    sheet->refused = UIInterfaceOrientationPortraitUpsideDown;
    // Going from 3 to 4 is half a turn, so the duration is 2 × 0.4 = 0.8. The sheet now refuses
    // another orientation and lets this one through. The repeated call adds no entries.
    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(taken(), (std::vector<std::string>{"root willRotate 4 0.8", "sheet willRotate 4 0.8",
                                                 "root willAnimateRotation 4 0.8", "sheet willAnimateRotation 4 0.8"}));
    // A limit in the distant past lets the run loop make one pass without waiting, so the turn
    // ends though no 0.8 seconds have gone by.
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
    EXPECT_EQ(taken(), (std::vector<std::string>{"root didRotate from 3", "sheet didRotate from 3"}));
}

// A screen made while the device lies on its side lays out for the side before a container takes
// it in, and a child hidden during a turn follows its parent.
TEST_F(ControllersInAWindow, AScreenMadeOnItsSideTakesTheInterfacesOrientation) {
    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    // Passes the 0.4 seconds of the quarter turn, so the new controller is made after the turn has
    // ended.
    advance(0.45);
    Ref<UIViewController> screen = make<UIViewController>();
    // With no parent and no view in the window, the controller can only take its answer from the
    // interface's current orientation.
    EXPECT_EQ(screen->interfaceOrientation(), UIInterfaceOrientationLandscapeLeft);
    root->addChildViewController(screen.get());
    EXPECT_EQ(screen->interfaceOrientation(), UIInterfaceOrientationLandscapeLeft);

    // Not shown, the child hears nothing of the turn, yet answers its parent's orientation.
    application->rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
    advance(0.45);
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_EQ(screen->interfaceOrientation(), UIInterfaceOrientationPortrait);

    // A sheet presented keeps the orientation its presenter had, turned with the window.
    root->presentModalViewController_animated(sheet.get(), false);
    EXPECT_EQ(sheet->interfaceOrientation(), UIInterfaceOrientationPortrait);
    screen->removeFromParentViewController();
}

}  // namespace

namespace {

// Sets the title once before the navigation item is first asked for and once after, since the item
// must pick up an earlier title and also follow later changes.
TEST(UIViewControllerItems, TheTitleNamesTheNavigationItemAndTheEditButtonFollowsTheMode) {
    auto controller = make<UIViewController>();
    controller->setTitle(NSString::stringWithUTF8String("Inbox").get());
    UINavigationItem* item = controller->navigationItem();
    EXPECT_EQ(item, controller->navigationItem()) << "made once";
    EXPECT_EQ(std::string(item->title()->UTF8String()), "Inbox");
    controller->setTitle(NSString::stringWithUTF8String("Today").get());
    EXPECT_EQ(std::string(item->title()->UTF8String()), "Today");
    EXPECT_EQ(controller->contentSizeForViewInPopover().width, 320);
    EXPECT_EQ(controller->contentSizeForViewInPopover().height, 1100);

    // Tapping the button sends its action to the controller, which switches mode and title.
    UIBarButtonItem* button = controller->editButtonItem();
    // One row per tap, giving the state afterwards. The rows depend on their order: the controller
    // starts out not editing, the first tap turns editing on and the second turns it off.
    struct Case {
        bool editingAfterTap;
        const char* title;
        UIBarButtonItemStyle style;
    };
    for (const Case& expected : {Case{true, "Done", UIBarButtonItemStyleDone}, Case{false, "Edit", UIBarButtonItemStyleBordered}}) {
        // Uses the button's own action and target, so the test also fails if the button is wired
        // to the wrong receiver.
        UIApplication::sharedApplication()->sendAction_to_from_forEvent(button->action(), button->target(), button,
                                                                         nullptr);
        EXPECT_EQ(controller->isEditing(), expected.editingAfterTap);
        EXPECT_EQ(std::string(button->title()->UTF8String()), expected.title);
        EXPECT_EQ(button->style(), expected.style);
    }
    // Changes the mode without a tap; the button must follow the controller's state, not just its
    // own taps.
    controller->setEditing(true);
    EXPECT_EQ(std::string(button->title()->UTF8String()), "Done");
}

// Nothing clears this list, so the exact comparison below also requires that a single layout pass
// has run.
std::vector<std::string> layoutTrace;

class LayoutNotingView : public UIView {
public:
    using UIView::UIView;
    // Its entry must fall between the controller's two, which shows that they enclose the view's
    // own layout.
    void layoutSubviews() override { layoutTrace.push_back("view layoutSubviews"); }
};

class LayoutNotingController : public UIViewController {
public:
    // Supplies the noting view when the controller's view is first needed, so the test can watch
    // both sides of the pass.
    void loadView() override { setView(make<LayoutNotingView>(CGRectMake(0, 0, 100, 100)).get()); }
    void viewWillLayoutSubviews() override { layoutTrace.push_back("willLayout"); }
    void viewDidLayoutSubviews() override { layoutTrace.push_back("didLayout"); }
};

// Holds an undo manager for whatever lies inside it.
class EditingRegion : public UIView {
public:
    using UIView::UIView;
    // The region keeps ownership through its Ref; callers get a plain pointer that relies on the
    // region staying alive.
    NSUndoManager* undoManager() const override { return manager.get(); }
    Ref<NSUndoManager> manager = make<NSUndoManager>();
};

TEST(UIViewControllerLayout, TheControllerHearsOfEachLayoutPassAroundItsView) {
    auto controller = make<LayoutNotingController>();
    controller->view()->setNeedsLayout();
    // Runs the pending layout at once, so the test needs no run loop pass.
    controller->view()->layoutIfNeeded();
    EXPECT_EQ(layoutTrace, (std::vector<std::string>{"willLayout", "view layoutSubviews", "didLayout"}));

    // A controller's undo manager is the one of the responders it sits in.
    auto region = make<EditingRegion>(CGRectMake(0, 0, 100, 100));
    // Outside any region the search finds no manager. Once the view is added to the region, the
    // same call climbs from the controller to it.
    EXPECT_EQ(controller->undoManager(), nullptr);
    region->addSubview(controller->view());
    EXPECT_EQ(controller->undoManager(), region->manager.get());
}

TEST_F(ControllersInAWindow, ChildrenHearTheyMoveAndTheirViewsLeaveOnlyWhenNotShown) {
    root->addChildViewController(sheet.get());
    root->view()->addSubview(sheet->view());
    sheet->didMoveToParentViewController(root.get());
    // Adding an existing child again sends nothing and leaves it listed once, so the count below
    // is 2.
    root->addChildViewController(sheet.get());  // already its child
    root->addChildViewController(other.get());
    // Adding a child sends willMoveTo by itself, but didMoveTo comes from the caller. The test
    // sends it for the sheet and not for other, which therefore has one entry.
    EXPECT_EQ(taken(), (std::vector<std::string>{"sheet willMoveTo parent", "sheet didMoveTo parent",
                                                 "other willMoveTo parent"}));
    EXPECT_EQ(root->childViewControllers()->count(), 2u);
    EXPECT_EQ(sheet->parentViewController(), root.get());

    // Moving to another parent takes it from the first.
    other->addChildViewController(sheet.get());
    // The old parent lets go before the new one takes hold, so "none" comes first. No didMoveTo
    // follows for the new parent, as the test does not send it.
    EXPECT_EQ(taken(), (std::vector<std::string>{"sheet didMoveTo none", "sheet willMoveTo parent"}));
    EXPECT_EQ(root->childViewControllers()->count(), 1u);

    // The warning passes down; the child's view, still in the window, stays.
    application->receiveMemoryWarning();
    // The sheet is now other's child, so the warning runs down the chain from root to other to
    // sheet, each parent before its child.
    EXPECT_EQ(taken(), (std::vector<std::string>{"root memoryWarning", "other memoryWarning", "sheet memoryWarning"}));
    EXPECT_TRUE(inWindow(sheet.get()));
    sheet->removeFromParentViewController();
    // Removal sends didMoveTo with no parent by itself, unlike adding, where the caller must send
    // it.
    EXPECT_EQ(taken(), (std::vector<std::string>{"sheet didMoveTo none"}));
    EXPECT_EQ(sheet->parentViewController(), nullptr);
}

}  // namespace

namespace {

// Each completion runs once, when its animation ends, also when a dismissal cuts the
// presentation short; one sent to the presented controller passes to the presenter.
TEST_F(ControllersInAWindow, CompletionsRunOnceWhenTheirAnimationEnds) {
    int presented = 0, dismissed = 0;
    UIViewController::Completion onPresented = [&] { ++presented; }, onDismissed = [&] { ++dismissed; };
    sendMessage<void>(root.get(), "presentViewController:animated:completion:", sheet.get(), true, &onPresented);
    EXPECT_EQ(presented, 0);
    advance(0.1);
    sendMessage<void>(sheet.get(), "dismissViewControllerAnimated:completion:", true, &onDismissed);
    // Dismissing 0.1 seconds into the rise runs the presentation's completion inside the call; it
    // does not wait for the fall.
    EXPECT_EQ(presented, 1) << "the rise, cut short, ends here";
    EXPECT_EQ(dismissed, 0);
    // Asked again while it falls, the dismissal keeps its course and runs the second completion
    // as it ends.
    root->dismissViewControllerAnimated_completion(true, &onDismissed);
    advance(0.25);
    EXPECT_EQ(dismissed, 0) << "the dismissal still falls";
    advance(0.1);
    // 0.25 + 0.1 = 0.35 seconds after the dismissal began, the fall is over and the completions of
    // both requests have run.
    EXPECT_EQ(dismissed, 2);
    advance(1);
    // One presentation and two dismissals make 3. The extra second shows that the interrupted rise
    // does not run its completion again later.
    EXPECT_EQ(presented + dismissed, 3);
    EXPECT_EQ(root->modalViewController(), nullptr);
    root->dismissViewControllerAnimated_completion(true, &onDismissed);
    EXPECT_EQ(dismissed, 3) << "nothing to dismiss, done at once";

    root->presentViewController_animated_completion(other.get(), false, &onPresented);
    EXPECT_THROW(root->presentViewController_animated_completion(sheet.get(), false, &onPresented), NSException);
    // The count was 1; the presentation of other, which is not animated, ran its completion before
    // returning and made it 2. The one that threw added nothing.
    EXPECT_EQ(presented, 2) << "a refused presentation runs no completion";
    root->dismissViewControllerAnimated_completion(false, nullptr);
    EXPECT_FALSE(inWindow(other.get()));
}

}  // namespace

namespace {

// The children change places in the parent's view; each hears it, the did-operations when the
// animation ends and before the completion, whatever the transition.
TEST_F(ControllersInAWindow, ATransitionBetweenChildrenSwapsTheirViewsAndTellsBoth) {
    // Runs the same steps for a plain animation curve and for a cross dissolve, because the order
    // of operations must not depend on the kind of transition.
    for (NSUInteger options : {NSUInteger(UIViewAnimationOptionCurveEaseIn), NSUInteger(UIViewAnimationOptionTransitionCrossDissolve)}) {
        SCOPED_TRACE(options);
        for (auto* child : {sheet.get(), other.get()}) {
            root->addChildViewController(child);
            child->didMoveToParentViewController(root.get());
        }
        sheet->view()->setFrame(CGRectMake(0, 0, 300, 300));
        root->view()->addSubview(sheet->view());
        // Drops the entries from adding the children, leaving only the transition's own to
        // compare.
        taken();
        UIViewController::Animations animations = [&] { other->view()->setFrame(CGRectMake(10, 10, 300, 300)); };
        UIViewController::TransitionCompletion completion = [&](bool finished) {
            trace.push_back(std::string("completion ") + (finished ? "finished" : "cut short"));
        };
        sendMessage<void>(root.get(), "transitionFromViewController:toViewController:duration:options:animations:completion:",
                          sheet.get(), other.get(), 0.3, options, &animations, &completion);
        EXPECT_EQ(taken(), (std::vector<std::string>{"sheet willDisappear animated", "other willAppear animated"}));
        // The test never adds this view itself; the transition must have placed it in the parent's
        // view by the time the call returns.
        EXPECT_EQ(other->view()->superview(), root->view());
        advance(0.35);
        // One more pass of the run loop, without waiting, lets the end of the transition be
        // delivered after its 0.3 seconds have gone by.
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
        EXPECT_EQ(taken(), (std::vector<std::string>{"sheet didDisappear animated", "other didAppear animated",
                                                     "completion finished"}));
        EXPECT_FALSE(inWindow(sheet.get()));
        EXPECT_TRUE(CGRectEqualToRect(other->view()->frame(), CGRectMake(10, 10, 300, 300)));

        // Only between two of its own children.
        EXPECT_THROW(root->transitionFromViewController_toViewController_duration_options_animations_completion(
                         other.get(), make<UIViewController>().get(), 0, 0, nullptr, nullptr),
                     NSException);
        // The refused transition must leave the view of the child it was to start from in place.
        EXPECT_TRUE(inWindow(other.get()));
        // Returns both children to their starting state, since the next round adds them again, and
        // drops what the removals recorded.
        other->view()->removeFromSuperview();
        sheet->removeFromParentViewController();
        other->removeFromParentViewController();
        taken();
    }
}

// Children shown outside a navigation controller and a sheet over everything turn with the
// window, each told with the turn's duration.
TEST_F(ControllersInAWindow, RotationReachesShownChildrenAndPresentedSheets) {
    root->addChildViewController(sheet.get());
    root->view()->addSubview(sheet->view());
    // This child's view is not put into the parent's, so it must be missing from the trace below;
    // any entry under its name would fail the comparison.
    root->addChildViewController(make<ObservedController>("hidden child", &trace).get());
    other->setModalPresentationStyle(UIModalPresentationFormSheet);
    root->presentModalViewController_animated(other.get(), false);
    taken();
    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    advance(0.45);
    // From 1 to 4 is a quarter turn, hence 0.4. Within each phase the order is the parent, its
    // shown child, then the presented sheet, and a phase reaches all three before the next begins.
    EXPECT_EQ(taken(), (std::vector<std::string>{"root willRotate 4 0.4", "sheet willRotate 4 0.4", "other willRotate 4 0.4",
                                                 "root willAnimateRotation 4 0.4", "sheet willAnimateRotation 4 0.4",
                                                 "other willAnimateRotation 4 0.4", "root didRotate from 1",
                                                 "sheet didRotate from 1", "other didRotate from 1"}));
    EXPECT_EQ(other->interfaceOrientation(), UIInterfaceOrientationLandscapeLeft);
}

}  // namespace
