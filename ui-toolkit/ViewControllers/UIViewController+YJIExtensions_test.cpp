/*
 * Drives modal presentations and dismissals on a virtual clock and checks which controller the
 * root shows, how the appearance states move and what stays queued. The fixture installs the
 * extensions, shows root in a window and offers helpers that send the modal operations by name;
 * tests then advance the host by set times instead of really waiting. One test watches destruction
 * through flags, and the autorotation test changes a shared device profile and resets it at the
 * end.
 */
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

#include <gtest/gtest.h>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIDevice.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

// Says when it goes away.
class TestFarewellController : public UIViewController {
    VORN_DECLARE_CLASS(TestFarewellController)
public:
    // Set by the destructor, so the flag it points to must outlive the controller; null means
    // nobody is told.
    bool* gone = nullptr;
    ~TestFarewellController() override {
        if (gone)
            *gone = true;
    }
};
VORN_DEFINE_CLASS(TestFarewellController, UIViewController)

namespace {

class QueuedPresentation : public vorn_test::ToolkitFixture {
protected:
    QueuedPresentation() {
        // Installed before root is shown, so root's own appearance runs through the replacements;
        // advancing by 0 then lets it reach the appeared state.
        UIViewController_YJIExtensions::installYJIViewControllerExtensions();
        window->setRootViewController(root.get());
        host.advance(0);
    }

    // Sent by name because a direct C++ call wouldn't pass through the replaced implementations.
    static void present(UIViewController* presenter, UIViewController* controller, bool animated) {
        sendMessage<void>(presenter, "presentModalViewController:animated:", controller, animated);
    }
    static void dismiss(UIViewController* controller, bool animated) {
        sendMessage<void>(controller, "dismissModalViewControllerAnimated:", animated);
    }
    // Compares by identity; "none" also stands for a modal controller outside the three known
    // ones.
    std::string shown() const {
        UIViewController* modal = root->modalViewController();
        return modal == first.get() ? "first" : modal == second.get() ? "second" : modal == sheet.get() ? "sheet"
                                                                                                          : "none";
    }

    Ref<UIViewController> root = make<UIViewController>();
    Ref<UIViewController> sheet = make<UIViewController>();
    Ref<UIViewController> first = make<UIViewController>();
    Ref<UIViewController> second = make<UIViewController>();
};

TEST_F(QueuedPresentation, AppearanceStatesFollowTheFourOperations) {
    EXPECT_EQ(YJI_viewControllerState(root.get()), YJIViewControllerStateAppeared);
    // This query itself creates the sheet's record, and with no view in a window it starts as
    // disappeared.
    EXPECT_EQ(YJI_viewControllerState(sheet.get()), YJIViewControllerStateDisappeared);
    present(root.get(), sheet.get(), true);
    // With animation the transition is still running, so only the "will" half of each pair of
    // operations has arrived.
    EXPECT_EQ(YJI_viewControllerState(sheet.get()), YJIViewControllerStateAppearing);
    EXPECT_EQ(YJI_viewControllerState(root.get()), YJIViewControllerStateDisappearing);
    host.advance(0.4);
    EXPECT_EQ(YJI_viewControllerState(sheet.get()), YJIViewControllerStateAppeared);
    EXPECT_EQ(YJI_viewControllerState(root.get()), YJIViewControllerStateDisappeared);

    // A controller whose view is on screen before any appearance operation reached it.
    Ref<UIViewController> inPlace = make<UIViewController>();
    window->addSubview(inPlace->view());
    EXPECT_EQ(YJI_viewControllerState(inPlace.get()), YJIViewControllerStateAppeared);

    // Installing again changes nothing: one replacement, which calls the platform's.
    IMP installed = UIViewController::classObject()->ownInstanceMethod("viewWillAppear:")->implementation();
    UIViewController_YJIExtensions::installYJIViewControllerExtensions();
    EXPECT_EQ(UIViewController::classObject()->ownInstanceMethod("viewWillAppear:")->implementation(), installed);
}

// What the root shows at each moment, on the virtual clock, for each way of meeting a dismissal.
TEST_F(QueuedPresentation, PresentationsWaitForAnAnimatedDismissalToFinish) {
    const struct {
        const char* name;
        bool animatedDismissal;
        std::vector<std::pair<NSTimeInterval, std::string>> timeline;  // time since the dismissal, shown
    } cases[] = {
        // Not animated: no flag, the presentation goes straight on.
        {"at once", false, {{0, "first"}}},
        // Animated: the dismissed sheet stays 0.3 s, the next check after it finds it gone and
        // the next pass presents.
        {"animated", true, {{0, "sheet"}, {0.29, "sheet"}, {0.45, "first"}}},
    };
    for (const auto& c : cases) {
        present(root.get(), sheet.get(), false);
        // Sent to the sheet, which presents nothing, so the mark must find its way to root through
        // the presenting controller.
        dismiss(sheet.get(), c.animatedDismissal);
        EXPECT_EQ(YJI_isDismissingModalViewControllerAnimated(root.get()), c.animatedDismissal) << c.name;
        present(root.get(), first.get(), true);
        NSTimeInterval now = 0;
        for (const auto& [at, expected] : c.timeline) {
            // The table holds times since the dismissal, while the clock takes steps: 0, 0.29 and
            // 0.45 become advances of 0, 0.29 and 0.16.
            host.advance(at - now);
            now = at;
            EXPECT_EQ(shown(), expected) << c.name << " at " << at;
        }
        EXPECT_FALSE(YJI_isDismissingModalViewControllerAnimated(root.get()));
        // Lets the animated presentation end, then removes it without animation, so the next case
        // starts with nothing shown and no mark set.
        host.advance(0.4);
        dismiss(root.get(), false);
        host.advance(0.1);
    }
}

TEST_F(QueuedPresentation, TwoWaitingPresentationsPlayOneAfterAnotherOnAnimatedDismissals) {
    present(root.get(), sheet.get(), false);
    dismiss(sheet.get(), true);
    present(root.get(), first.get(), false);
    present(root.get(), second.get(), false);
    // Half a second covers the 0.3 s dismissal, the next check and the pass, which takes only the
    // first of the two entries.
    host.advance(0.5);
    EXPECT_EQ(shown(), "first");
    EXPECT_EQ(viewControllerExtra(root.get())->queuedPresentationCount(), 1u);

    // A dismissal without animation leaves the second waiting.
    dismiss(first.get(), false);
    host.advance(0.5);
    EXPECT_EQ(shown(), "none");
    EXPECT_EQ(viewControllerExtra(root.get())->queuedPresentationCount(), 1u);

    // With no dismissal running, a new presentation goes straight to the platform and doesn't
    // consult the queue, so second keeps waiting.
    present(root.get(), first.get(), false);
    dismiss(first.get(), true);
    host.advance(0.5);
    EXPECT_EQ(shown(), "second");
    EXPECT_EQ(viewControllerExtra(root.get())->queuedPresentationCount(), 0u);
}

TEST_F(QueuedPresentation, EnqueueingPresentsAtOnceOnlyOnAnAppearedController) {
    enqueuePresentModalViewController_animated(root.get(), first.get(), false);
    EXPECT_EQ(shown(), "first");

    Ref<UIViewController> offscreen = make<UIViewController>();
    enqueuePresentModalViewController_animated(offscreen.get(), second.get(), false);
    EXPECT_EQ(offscreen->modalViewController(), nullptr);
    EXPECT_EQ(viewControllerExtra(offscreen.get())->queuedPresentationCount(), 1u);
    // Starts as true so that reading false proves the queue wrote the stored flag.
    bool animated = true;
    EXPECT_EQ(viewControllerExtra(offscreen.get())->dequeueModalViewControllerShouldPresentAnimated(&animated).get(),
              second.get());
    EXPECT_FALSE(animated);
    // The queue is empty by now, and the caller may pass null when it doesn't need the flag.
    EXPECT_FALSE(viewControllerExtra(offscreen.get())->dequeueModalViewControllerShouldPresentAnimated(nullptr));
}

// A presenter that leaves the screen and goes away while a presentation waits: the presentation
// is never made, and the waiting controller goes with the presenter (AddressSanitizer watches).
TEST_F(QueuedPresentation, AWaitingPresentationGoesAwayWithItsPresenter) {
    // Declared outside the block, because the destructors may write to them after it ends.
    bool presenterGone = false, waitingGone = false;
    {
        Ref<TestFarewellController> presenter = make<TestFarewellController>();
        presenter->gone = &presenterGone;
        Ref<TestFarewellController> waiting = make<TestFarewellController>();
        waiting->gone = &waitingGone;
        Ref<UIViewController> modal = make<UIViewController>();
        window->setRootViewController(presenter.get());
        host.advance(0);
        present(presenter.get(), modal.get(), false);
        dismiss(modal.get(), true);
        present(presenter.get(), waiting.get(), true);
        // The presenter leaves the screen before the dismissal ends.
        window->setRootViewController(root.get());
        // Puts the presenter in the disappeared state, so a queue pass would leave the waiting
        // controller where it is.
        sendMessage<void>(presenter.get(), "viewWillDisappear:", false);
        sendMessage<void>(presenter.get(), "viewDidDisappear:", false);
    }
    // The local references are gone; one second is enough for pending checks to run out, after
    // which nothing may keep either controller alive.
    host.advance(1);
    EXPECT_TRUE(presenterGone);
    EXPECT_TRUE(waitingGone);
}

TEST(YJIAutorotation, OnlyPortraitUpsideDownOffThePadIsRefused) {
    Ref<UIViewController> controller = make<UIViewController>();
    const UIInterfaceOrientation all[] = {UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown,
                                          UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationLandscapeRight};
    for (UIInterfaceOrientation orientation : all)
        EXPECT_TRUE(YJI_defaultShouldAutorotateToInterfaceOrientation(controller.get(), orientation));
    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPhone);
    for (UIInterfaceOrientation orientation : all)
        EXPECT_EQ(YJI_defaultShouldAutorotateToInterfaceOrientation(controller.get(), orientation),
                  orientation != UIInterfaceOrientationPortraitUpsideDown);
    // The profile is shared, so it is put back for later tests; a failed EXPECT doesn't end the
    // test, so this line is still reached.
    UIDeviceProfile::shared().reset();
}

}  // namespace
