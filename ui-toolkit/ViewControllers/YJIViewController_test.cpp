/*
 * Runs view controllers through loading, modal presentation, parenting and sheet dismissal, and
 * checks the state they report afterwards. The fixture makes one plain controller the window's
 * root and also hands it to a frame object that is the application's delegate; the modal tests
 * present from that root. Changes without animation are read back straight after the call, while
 * the animated one is read before and after the host is advanced. Two helper classes record what
 * reaches them, so a test can check order and count as well as the final state.
 */
#include "ui-toolkit/ViewControllers/YJIViewController.h"

#include <gtest/gtest.h>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIView.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/TestSupport/GeometryComparison.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "ui-toolkit/ViewControllers/YJILaunchViewController.h"
#include "ui-toolkit/ViewControllers/YJISheetNavigationController.h"

// Notes the moves it hears of: the prospective and the confirmed parent at each.
class TestMovingController : public YJIViewController {
    VORN_DECLARE_CLASS(TestMovingController)
public:
    // One pair for each didMoveToParentViewController call, the prospective parent first and the
    // confirmed one second.
    std::vector<std::pair<UIViewController*, UIViewController*>> seen;
    void didMoveToParentViewController(UIViewController* parent) override {
        // Recorded before the base class runs, since the base call is what confirms the parent. A
        // move to P therefore gives (P, null); recorded afterwards it would give (P, P).
        seen.emplace_back(prospectiveParentViewController(), confirmedParentViewController());
        YJIViewController::didMoveToParentViewController(parent);
    }
};
VORN_DEFINE_CLASS(TestMovingController, YJIViewController)

// An application controller that presents from a root controller of its own.
class TestFrameController : public YJIAppControllerBase {
    VORN_DECLARE_CLASS(TestFrameController)
public:
    // Held here, while topViewController hands out a plain pointer to it.
    Ref<UIViewController> top;
    UIViewController* topViewController() override { return top.get(); }
};
VORN_DEFINE_CLASS(TestFrameController, YJIAppControllerBase)

// Receives the follow-up message of a sheet.
class TestFollowUpTarget : public NSObject {
    VORN_DECLARE_CLASS(TestFollowUpTarget)
public:
    // Counts deliveries, so a message sent twice would show as well as one not sent.
    int received = 0;
    // Reached by selector, through the registration under the same name below.
    void sheetDidGo() { ++received; }
};
VORN_DEFINE_CLASS(TestFollowUpTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool followUpRegistered =
    registerMethod<&TestFollowUpTarget::sheetDidGo>(TestFollowUpTarget::classObject(), "sheetDidGo");
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

class YJIViewControllerTest : public ToolkitFixture {
protected:
    // The frame member is already built when this body runs, so its root can be filled in before
    // the frame becomes the delegate.
    YJIViewControllerTest() {
        frame->top = make<UIViewController>();
        application->setDelegate(frame.get());
        window->setRootViewController(frame->top.get());
        render();
    }
    // Detaches the frame while it still exists: members are destroyed only after the destructor's
    // body.
    ~YJIViewControllerTest() override { application->setDelegate(nullptr); }
    Ref<TestFrameController> frame = make<TestFrameController>();
};

TEST_F(YJIViewControllerTest, AnInitialFrameIsGivenToTheViewUnlessEmpty) {
    // The frame a plain controller's view gets on loading, which is what an empty initial frame
    // has to leave in place.
    const CGRect asLoaded = make<UIViewController>()->view()->frame();
    const struct {
        CGRect initial;
        CGRect loaded;
    } cases[] = {
        {CGRectMake(10, 20, 300, 200), CGRectMake(10, 20, 300, 200)},
        {CGRectMake(10, 20, 0, 200), asLoaded},
        {CGRectMake(10, 20, 300, -5), asLoaded},
        {CGRectNull, asLoaded},
    };
    for (const auto& c : cases) {
        Ref<YJIViewController> controller = make<YJIViewController>();
        // Has to come before the first call of view(), which loads the view. A zero width, a
        // height of -5 and the null rectangle all count as empty here.
        controller->setInitialFrame(c.initial);
        EXPECT_EQ(controller->view()->frame(), c.loaded);
    }
}

TEST_F(YJIViewControllerTest, VisibilityFollowsTheAppearanceCalls) {
    Ref<YJIViewController> controller = make<YJIViewController>();
    EXPECT_EQ(controller->visibility(), YJIViewControllerVisibilityHidden);
    // With animation the controller stays in the appearing state until the host is advanced.
    frame->top->presentModalViewController_animated(controller.get(), true);
    EXPECT_EQ(controller->visibility(), YJIViewControllerVisibilityAppearing);
    EXPECT_TRUE(controller->lastChangeAnimated());
    host.advance(1);
    EXPECT_EQ(controller->visibility(), YJIViewControllerVisibilityVisible);
    // Without animation the hidden state is reached within the call, so the host is not advanced
    // again.
    frame->top->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(controller->visibility(), YJIViewControllerVisibilityHidden);
    EXPECT_FALSE(controller->lastChangeAnimated());
}

TEST_F(YJIViewControllerTest, AMovedControllerKnowsItsProspectiveParentFirst) {
    Ref<YJIViewController> parent = make<YJIViewController>();
    Ref<TestMovingController> child = make<TestMovingController>();
    // Adding a child sets only its prospective parent; the confirmed one stays null until
    // didMoveToParentViewController is called.
    parent->addChildViewController(child.get());
    EXPECT_EQ(child->prospectiveParentViewController(), parent.get());
    EXPECT_EQ(child->confirmedParentViewController(), nullptr);
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(child->confirmedParentViewController(), parent.get());
    // A single entry shows that addChildViewController did not send didMoveToParentViewController
    // by itself.
    ASSERT_EQ(child->seen.size(), 1u);
    EXPECT_EQ(child->seen[0], std::make_pair(static_cast<UIViewController*>(parent.get()),
                                             static_cast<UIViewController*>(nullptr)));
    EXPECT_TRUE(parent->isChildViewController(child.get()));
    EXPECT_FALSE(parent->isChildViewController(make<TestMovingController>().get()));

    // Leaving runs in the opposite order: the null parent is announced first, then the child is
    // removed, after which both parents have to be null.
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
    EXPECT_EQ(child->prospectiveParentViewController(), nullptr);
    EXPECT_EQ(child->confirmedParentViewController(), nullptr);
    EXPECT_FALSE(parent->isChildViewController(child.get()));
}

TEST_F(YJIViewControllerTest, ADismissedSheetPresentsItsFollowUpInANewSheet) {
    Ref<YJISheetNavigationController> sheet = make<YJISheetNavigationController>(make<UIViewController>().get());
    sheet->setModalPresentationStyle(UIModalPresentationFormSheet);
    frame->top->presentModalViewController_animated(sheet.get(), false);
    Ref<UIViewController> next = make<UIViewController>();
    // The first flag is for the dismissal and the second for the new presentation. Both are false,
    // so the follow-up can be read from the root on the next line.
    sheet->dismissModalViewControllerAnimated_andPresentModalViewControllerInSheet_animated(false, next.get(), false);
    auto* followUp = cast<YJISheetNavigationController>(frame->top->modalViewController());
    ASSERT_NE(followUp, nullptr);
    // The follow-up has to be a new navigation controller around the given one, not the dismissed
    // sheet used again.
    EXPECT_NE(followUp, sheet.get());
    EXPECT_EQ(followUp->topViewController(), next.get());
    EXPECT_EQ(followUp->modalPresentationStyle(), UIModalPresentationFormSheet);
    EXPECT_EQ(followUp->modalTransitionStyle(), UIModalTransitionStyleCoverVertical);
    frame->top->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(frame->top->modalViewController(), nullptr) << "the follow-up has no follow-up of its own";
}

TEST_F(YJIViewControllerTest, ADismissedSheetSendsItsMessageOnlyToATargetThatAnswersIt) {
    Ref<TestFollowUpTarget> target = make<TestFollowUpTarget>();
    // The first selector is registered on the target and the second is not; the sheet has to go in
    // both rounds.
    for (SEL message : {SEL("sheetDidGo"), SEL("noSuchOperation")}) {
        Ref<YJISheetNavigationController> sheet = make<YJISheetNavigationController>(make<UIViewController>().get());
        frame->top->presentModalViewController_animated(sheet.get(), false);
        sheet->dismissModalViewControllerAnimated_andSendMessage_toTarget_animated(false, message, target.get(), false);
        EXPECT_EQ(frame->top->modalViewController(), nullptr);
    }
    // The target is shared by both rounds, so 1 means the known message arrived once and the
    // unknown one was dropped.
    EXPECT_EQ(target->received, 1);
}

TEST_F(YJIViewControllerTest, TheLaunchControllerOffersABlackToolbarAndTurnsEveryWay) {
    Ref<YJILaunchViewController> launch = make<YJILaunchViewController>();
    EXPECT_FALSE(launch->isViewLoaded());
    // Asking for the toolbar loads the view, as the checks before and after show.
    UIToolbar* toolbar = launch->toolbarForMainViewController();
    EXPECT_TRUE(launch->isViewLoaded());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->barStyle(), UIBarStyleBlack);
    EXPECT_EQ(toolbar->autoresizingMask(), NSUInteger(UIViewAutoresizingFlexibleWidth));
    // The toolbar starts as wide as the view, and its flexible width lets it follow later changes.
    EXPECT_EQ(toolbar->frame().size.width, launch->view()->bounds().size.width);
    EXPECT_GT(toolbar->frame().size.height, 0);
    EXPECT_FALSE(launch->isEditingViewController());
    for (UIInterfaceOrientation orientation : {UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft,
                                               UIInterfaceOrientationPortraitUpsideDown})
        EXPECT_TRUE(launch->shouldAutorotateToInterfaceOrientation(orientation));
}

}  // namespace
}  // namespace vorn_test
