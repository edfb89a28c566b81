/*
 * Drives a navigation controller in a window through pushes, pops, replaced stacks, hidden bars,
 * memory warnings and rotation. The controllers and a recording delegate write to one shared
 * trace, so the tests check the order of calls across them as well as the resulting stack, bar
 * items and frames. Each check with taken() is meant to see just the events since the one before,
 * which is why some steps call it only to drop what setup caused. Animations move on by advance(),
 * so a test can look at a slide halfway and again after its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/TestSupport/ObservedController.h"
#include "platform/UIKit/UIKit.h"

namespace {

using Trace = std::vector<std::string>;

// Writes to the same trace as the controllers, so the delegate's place among their messages can be
// checked. It reads the title of the controller shown, which must therefore have one.
class RecordingDelegate : public UINavigationControllerDelegate {
public:
    explicit RecordingDelegate(Trace* trace) : _trace(trace) {}
    void navigationController_willShowViewController_animated(UINavigationController*, UIViewController* shown,
                                                              bool) override {
        _trace->push_back("delegate willShow " + std::string(shown->title()->UTF8String()));
    }
    void navigationController_didShowViewController_animated(UINavigationController*, UIViewController* shown,
                                                             bool) override {
        _trace->push_back("delegate didShow " + std::string(shown->title()->UTF8String()));
    }

private:
    Trace* _trace;
};

// A navigation controller over `root` shown as the window's root.
struct NavigationInAWindow : ControllersInAWindow {
    void SetUp() override {
        // Titles come first: the delegate reads them, and the bar's items are compared by them.
        for (auto* controller : {root.get(), sheet.get(), other.get(), fourth.get()})
            controller->setTitle(NSString::stringWithUTF8String(name(controller)).get());
        navigation = make<UINavigationController>(root.get());
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->setRootViewController(navigation.get());
        // Forces the layout now, so the first frames a test reads are settled ones.
        navigation->view()->layoutIfNeeded();
        // Drops the events of first showing root, so that a test starts with an empty trace.
        taken();
    }
    std::string name(UIViewController* controller) const {
        // Whatever is not one of the first three comes out as "fourth", so pass only the fixture's
        // own controllers.
        return controller == root.get() ? "root" : controller == sheet.get() ? "sheet" : controller == other.get() ? "other" : "fourth";
    }
    // The cast is unchecked, so the array must hold navigation items only; names() below relies on
    // controllers in the same way.
    std::vector<std::string> titles(NSArray* items) const {
        std::vector<std::string> result;
        for (NSObject* object : *items)
            result.push_back(static_cast<UINavigationItem*>(object)->title()->UTF8String());
        return result;
    }
    std::vector<std::string> names(NSArray* controllers) const {
        std::vector<std::string> result;
        for (NSObject* object : *controllers)
            result.push_back(name(static_cast<UIViewController*>(object)));
        return result;
    }
    std::vector<std::string> stack() const { return names(navigation->viewControllers().get()); }

    Ref<ObservedController> fourth = make<ObservedController>("fourth", &trace);
    Ref<UINavigationController> navigation;
};

TEST_F(NavigationInAWindow, PushAndPopSlideTheControllersAndTellEachSideInOrder) {
    RecordingDelegate delegate(&trace);
    navigation->delegate = &delegate;
    navigation->pushViewController_animated(sheet.get(), true);
    // The parent messages come from setStack, before showController tells the delegate and then
    // the two controllers. The "did" appearance messages are absent because the slide has only
    // begun.
    EXPECT_EQ(taken(), (Trace{"sheet willMoveTo parent", "sheet didMoveTo parent", "delegate willShow sheet",
                              "root willDisappear animated", "sheet willAppear animated"}));
    EXPECT_EQ(navigation->topViewController(), sheet.get());
    EXPECT_EQ(sheet->navigationController(), navigation.get());
    EXPECT_TRUE(application->isIgnoringInteractionEvents()) << "touches wait for the slide";
    // Half of the 0.3 second slide.
    advance(0.15);
    // The view's own frame already holds the end position, so the moving one is read from the
    // presentation layer.
    const CGFloat halfway = sheet->view()->layer()->presentationLayer()->frame().origin.x;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 768);
    EXPECT_TRUE(inWindow(root.get()));
    // Brings the total to 0.35 seconds, past the end of the slide, so finishShowing has run.
    advance(0.2);
    EXPECT_EQ(taken(), (Trace{"root didDisappear animated", "sheet didAppear animated", "delegate didShow sheet"}));
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    EXPECT_FALSE(inWindow(root.get()));
    // The bar takes 44 of the 1024 points and the toolbar is hidden, leaving 980.
    EXPECT_TRUE(CGRectEqualToRect(sheet->view()->frame(), CGRectMake(0, 44, 768, 1024 - 44)));

    // The bar's back button, titled after the controller below, pops the top controller.
    UINavigationBar* bar = navigation->navigationBar();
    EXPECT_EQ(titles(bar->items().get()), (std::vector<std::string>{"root", "sheet"}));
    ASSERT_NE(bar->leftButtonView(), nullptr);
    EXPECT_EQ(std::string(bar->leftButtonView()->item()->title()->UTF8String()), "root");
    // The tap makes the bar ask its delegate, which pops the controller itself and refuses the
    // bar's own pop. One item gone, not two, shows that this works.
    bar->leftButtonView()->tapped();
    EXPECT_EQ(taken(), (Trace{"sheet willMoveTo none", "sheet didMoveTo none", "delegate willShow root", "sheet willDisappear animated",
                              "root willAppear animated"}));
    EXPECT_EQ(stack(), (std::vector<std::string>{"root"}));
    // The stack and the bar's items are already down to root although the views are still sliding.
    EXPECT_EQ(titles(bar->items().get()), (std::vector<std::string>{"root"}));
    EXPECT_EQ(sheet->parentViewController(), nullptr);
    advance(0.35);
    EXPECT_EQ(taken(), (Trace{"sheet didDisappear animated", "root didAppear animated", "delegate didShow root"}));
    EXPECT_FALSE(inWindow(sheet.get()));
    // The delegate is local to this test and held by a plain pointer, while the navigation
    // controller outlives the test body.
    navigation->delegate = nullptr;
}

TEST_F(NavigationInAWindow, PoppingToAControllerOrTheRootAndReplacingTheStackKeepTheBarInStep) {
    for (auto* controller : {sheet.get(), other.get(), fourth.get()})
        navigation->pushViewController_animated(controller, false);
    navigation->pushViewController_animated(sheet.get(), false);  // already in the stack
    EXPECT_EQ(stack(), (std::vector<std::string>{"root", "sheet", "other", "fourth"}));
    taken();

    EXPECT_EQ(names(navigation->popToViewController_animated(sheet.get(), false).get()),
              (std::vector<std::string>{"other", "fourth"}));
    // Other was covered, so it hears only that it loses its parent. Fourth and sheet, the old and
    // new top, are told of appearance too, with "will" and "did" in one go as nothing animates.
    EXPECT_EQ(taken(), (Trace{"other willMoveTo none", "other didMoveTo none", "fourth willMoveTo none",
                              "fourth didMoveTo none", "fourth willDisappear", "sheet willAppear",
                              "fourth didDisappear", "sheet didAppear"}));
    EXPECT_EQ(titles(navigation->navigationBar()->items().get()), (std::vector<std::string>{"root", "sheet"}));
    // Other was taken off by the pop just before, so there is nothing to pop to and the result is
    // empty.
    EXPECT_EQ(navigation->popToViewController_animated(other.get(), false)->count(), 0u) << "not in the stack";

    EXPECT_EQ(names(navigation->popToRootViewControllerAnimated(false).get()), (std::vector<std::string>{"sheet"}));
    // A stack of one has nothing to go back to: popping gives null, and popping to the root gives
    // an empty array.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
    EXPECT_EQ(navigation->popToRootViewControllerAnimated(false)->count(), 0u);

    // Fourth is not in the old stack, which holds only root, so it comes in as a push would. The
    // bar must show three titles although a single slide runs.
    navigation->setViewControllers_animated(NSArray::arrayWithObjects({root, other, fourth}).get(), true);
    EXPECT_EQ(stack(), (std::vector<std::string>{"root", "other", "fourth"}));
    EXPECT_EQ(titles(navigation->navigationBar()->items().get()), (std::vector<std::string>{"root", "other", "fourth"}));
    advance(0.35);
    EXPECT_TRUE(inWindow(fourth.get()));
    // Other joins the stack without its view being shown, and root's view is removed when the
    // slide ends.
    EXPECT_FALSE(inWindow(root.get()) || inWindow(other.get()));
    EXPECT_EQ(navigation->visibleViewController(), fourth.get());
    // A presented controller counts as the visible one but does not join the stack, so the top
    // stays fourth.
    navigation->presentModalViewController_animated(sheet.get(), false);
    EXPECT_EQ(navigation->visibleViewController(), sheet.get());
    EXPECT_EQ(navigation->topViewController(), fourth.get());
}

TEST_F(NavigationInAWindow, TheToolbarShowsTheTopControllersItemsAndTheBarsHideAnimated) {
    Ref<UIBarButtonItem> rootItem = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(
        UIBarButtonSystemItemAdd, nullptr, "");
    Ref<UIBarButtonItem> sheetItem = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(
        UIBarButtonSystemItemTrash, nullptr, "");
    root->setToolbarItems(NSArray::arrayWithObject(rootItem.get()).get());
    sheet->setToolbarItems(NSArray::arrayWithObject(sheetItem.get()).get());
    UIToolbar* toolbar = navigation->toolbar();
    // The toolbar starts out hidden, and showing it must reveal the items root was given
    // meanwhile.
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_TRUE(toolbar->isHidden());
    navigation->setToolbarHidden(false);
    EXPECT_FALSE(toolbar->isHidden());
    EXPECT_EQ(toolbar->items()->firstObject(), rootItem.get());
    // Both bars take 44 points each: 1024 less 88 leaves 936, between y 44 and y 980.
    EXPECT_TRUE(CGRectEqualToRect(root->view()->frame(), CGRectMake(0, 44, 768, 1024 - 88)));
    EXPECT_TRUE(CGRectEqualToRect(toolbar->frame(), CGRectMake(0, 1024 - 44, 768, 44)));

    navigation->pushViewController_animated(sheet.get(), false);
    EXPECT_EQ(toolbar->items()->firstObject(), sheetItem.get());
    Ref<UIBarButtonItem> later = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(
        UIBarButtonSystemItemReply, nullptr, "");
    root->setToolbarItems(NSArray::arrayWithObject(later.get()).get());  // not on top: no change
    EXPECT_EQ(toolbar->items()->firstObject(), sheetItem.get());
    navigation->popViewControllerAnimated(false);
    // The pop reads root's items afresh, so the change made while root was covered shows now.
    EXPECT_EQ(toolbar->items()->firstObject(), later.get());

    navigation->setNavigationBarHidden_animated(true, true);
    UINavigationBar* bar = navigation->navigationBar();
    EXPECT_FALSE(bar->isHidden()) << "it slides away first";
    // Half of the 0.2 seconds a bar takes to hide, so it should be somewhere between y 0 and y
    // -44.
    advance(0.1);
    const CGFloat sliding = bar->layer()->presentationLayer()->frame().origin.y;
    EXPECT_LT(sliding, 0);
    EXPECT_GT(sliding, -44);
    // At 0.25 seconds in all, the completion has run and hidden the bar.
    advance(0.15);
    EXPECT_TRUE(bar->isHidden());
    // The content now starts at the top, but the toolbar still takes its 44 points at the bottom.
    EXPECT_TRUE(CGRectEqualToRect(root->view()->frame(), CGRectMake(0, 0, 768, 1024 - 44)));
    // Without animation both changes are complete on return, so the checks need no advance().
    navigation->setToolbarHidden_animated(true, false);
    navigation->setNavigationBarHidden_animated(false, false);
    EXPECT_TRUE(toolbar->isHidden());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(root->view()->frame(), CGRectMake(0, 44, 768, 1024 - 44)));
}

TEST_F(NavigationInAWindow, MemoryWarningsReachEveryControllerAndUnloadOnlyViewsOutOfTheWindow) {
    navigation->pushViewController_animated(sheet.get(), false);
    taken();
    application->receiveMemoryWarning();
    // Root's view left the window when sheet covered it, so it may be unloaded; sheet gets the
    // warning but keeps its view.
    EXPECT_EQ(taken(), (Trace{"root memoryWarning", "root didUnload", "sheet memoryWarning"}));
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_TRUE(inWindow(sheet.get())) << "a view in a window keeps what it holds";
    navigation->popViewControllerAnimated(false);
    // Popping asks root for its view again, which loads a new one in place of the one dropped.
    EXPECT_TRUE(inWindow(root.get())) << "loaded again when it shows";
}

TEST_F(NavigationInAWindow, TurningTellsTheControllerOnTopAndAsksIt) {
    navigation->pushViewController_animated(sheet.get(), false);
    taken();
    // Sheet refuses this one orientation, and as the top controller it answers for the whole
    // stack.
    sheet->refused = UIInterfaceOrientationLandscapeLeft;
    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    // A refused turn sends no rotation messages at all.
    EXPECT_TRUE(taken().empty());
    application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    // Root is in the stack too but does not appear here, since only the top controller is told.
    EXPECT_EQ(taken(), (Trace{"sheet willRotate 3 0.4", "sheet willAnimateRotation 3 0.4"}));
    // The view has its landscape frame while the turn still animates: 1024 wide, and 768 less the
    // bar's 44 high.
    EXPECT_TRUE(CGRectEqualToRect(sheet->view()->frame(), CGRectMake(0, 44, 1024, 768 - 44)));
    // Passes the 0.4 seconds given in the trace, after which the final message arrives.
    advance(0.45);
    EXPECT_EQ(taken(), (Trace{"sheet didRotate from 1"}));
}

}  // namespace
