/*
 * Tests the split controller inside a window, with time and rotation under the tests' control:
 * host.advance moves the clock, and run plays a short script of rotations and waits. The fixture
 * installs a sidebar and a content stack as the two controllers, and each test then works on that
 * split controller directly. Fades and rotations are checked by stepping the clock past them and
 * looking at the views or the recorded calls.
 */
#include "app/Classes/VornSplitViewController.h"

#include "app/Classes/PlaceholderViewControllers.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/NSArray.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIWindow.h"

namespace {

// Records the rotation calls it says it answers.
class RotationClient : public NSObject, public VornSplitViewControllerRotationClient {
public:
    RotationClient(bool will, bool did, bool animate) : _will(will), _did(did), _animate(animate) {}
    bool respondsToWillRotate() const override { return _will; }
    bool respondsToDidRotate() const override { return _did; }
    bool respondsToWillAnimateRotation() const override { return _animate; }
    // The calls are recorded without looking at the flags, so a split controller that ignored a
    // client's answers would leave extra entries in the trace.
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) override { trace.push_back("will"); }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation) override { trace.push_back("did"); }
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) override {
        trace.push_back("animate");
    }
    std::vector<std::string> trace;

private:
    bool _will, _did, _animate;
};

class VornSplitViewControllerTest : public vorn_test::AppFixture {
protected:
    VornSplitViewControllerTest() {
        sidebar->setViewControllers(NSArray::arrayWithObject(make<HomePlaceholderViewController>().get()).get());
        content->setViewControllers(NSArray::arrayWithObject(detail.get()).get());
        split->setViewControllers(NSArray::arrayWithObjects({sidebar.get(), content.get()}).get());
        window->setRootViewController(split.get());
        host.advance(0);
    }

    // These are built before the constructor body runs, which is why the body can already wire
    // them together.
    Ref<VornSplitViewController> split = make<VornSplitViewController>();
    Ref<VornSidebarViewController> sidebar = make<VornSidebarViewController>();
    Ref<VornContentViewController> content = make<VornContentViewController>();
    Ref<OutlinePlaceholderViewController> detail = make<OutlinePlaceholderViewController>();
};

TEST_F(VornSplitViewControllerTest, MasterAndDetailAreTheFirstTwoControllers) {
    EXPECT_EQ(split->masterViewController(), sidebar.get());
    EXPECT_EQ(split->detailViewController(), content.get());
    EXPECT_EQ(split->detailView(), content->view());

    // The short cases: one controller gives no detail and no detail view, and an empty split
    // controller gives no master.
    Ref<VornSplitViewController> single = make<VornSplitViewController>();
    single->setViewControllers(NSArray::arrayWithObject(make<HomePlaceholderViewController>().get()).get());
    EXPECT_EQ(single->detailViewController(), nullptr);
    EXPECT_EQ(single->detailView(), nullptr);
    EXPECT_EQ(make<VornSplitViewController>()->masterViewController(), nullptr);
}

TEST_F(VornSplitViewControllerTest, ShieldingViewShowsOnceAndCoversTheSidebarArea) {
    EXPECT_TRUE(split->isShieldingViewHidden());
    split->hideShieldingViewAnimated(false);  // never made: nothing to do
    split->showShieldingViewAnimated(false);
    // The second show must not add the shield again; the loop below counts how often it occurs
    // among the subviews.
    split->showShieldingViewAnimated(false);
    ASSERT_FALSE(split->isShieldingViewHidden());
    size_t shields = 0;
    Ref<NSArray> subviews = split->view()->subviews();
    for (const auto& view : *subviews)
        shields += view.get() == split->shieldingView();
    EXPECT_EQ(shields, 1u);
    // The last subview is drawn in front, so the shield lies over everything else in the split
    // view.
    EXPECT_EQ(subviews->lastObject(), split->shieldingView());
    const CGRect bounds = split->view()->bounds();
    const CGFloat masterWidth = split->masterView()->frame().size.width;
    const CGRect frame = split->shieldingView()->frame();
    // The shield starts one master width plus the outset of 10 to the left. With a master 320
    // wide, x is -330 and the width is that of the bounds plus 340.
    EXPECT_EQ(frame.origin.x, -masterWidth - 10);
    EXPECT_EQ(frame.size.width, bounds.size.width + masterWidth + 20);
    EXPECT_EQ(frame.size.height, bounds.size.height + 20);

    split->hideShieldingViewAnimated(false);
    // The shield has already left its superview, so the second hide returns early.
    split->hideShieldingViewAnimated(false);
    EXPECT_TRUE(split->isShieldingViewHidden());
}

TEST_F(VornSplitViewControllerTest, AShowDuringTheFadeOutDoesNothingAndTheFadeEndsOpaque) {
    split->showShieldingViewAnimated(false);
    split->hideShieldingViewAnimated_duration(true, 0.3);
    // At 0.1 of the 0.3 seconds the shield is still in the view tree, so the show that follows
    // finds it visible and returns. By 0.6 seconds the fade has ended and removed it.
    host.advance(0.1);
    split->showShieldingViewAnimated(false);
    EXPECT_FALSE(split->isShieldingViewHidden());
    host.advance(0.5);
    EXPECT_TRUE(split->isShieldingViewHidden());
    // The fade ran the alpha down to 0, and its completion put it back to 1. The unanimated show
    // below relies on that, as it leaves the alpha alone.
    EXPECT_EQ(split->shieldingView()->alpha(), 1);
    split->showShieldingViewAnimated(false);
    EXPECT_EQ(split->shieldingView()->alpha(), 1);
}

TEST_F(VornSplitViewControllerTest, RotationReachesEachClientOnlyThroughWhatItAnswers) {
    Ref<RotationClient> onlyDid = make<RotationClient>(false, true, false);
    Ref<RotationClient> all = make<RotationClient>(true, true, true);
    split->addRotationClient(onlyDid.get());
    split->addRotationClient(all.get());
    // Added twice on purpose: if the client were held twice, its trace would have six entries and
    // not three.
    split->addRotationClient(all.get());
    // The second of waiting lets the rotation finish, so that the closing "did" call is in the
    // trace as well.
    run("rotate landscape-left\nadvance 1");
    EXPECT_EQ(onlyDid->trace, (std::vector<std::string>{"did"}));
    EXPECT_EQ(all->trace, (std::vector<std::string>{"will", "animate", "did"}));

    split->removeRotationClient(all.get());
    run("rotate portrait\nadvance 1");
    // The removed client stays at its three entries from the first rotation, while the other one
    // gains a second "did".
    EXPECT_EQ(all->trace.size(), 3u);
    EXPECT_EQ(onlyDid->trace.size(), 2u);
}

TEST_F(VornSplitViewControllerTest, AMemoryWarningThatUnloadsTheViewDropsTheRotationClients) {
    // A memory warning releases only a view that has no superview, so the split view is taken out
    // of the window first.
    window->setRootViewController(nullptr);
    split->view()->removeFromSuperview();
    Ref<RotationClient> client = make<RotationClient>(true, true, true);
    split->addRotationClient(client.get());
    // Makes the shield exist, so that the null check after the warning shows it was dropped.
    split->showShieldingViewAnimated(false);
    split->didReceiveMemoryWarning();
    ASSERT_FALSE(split->isViewLoaded());
    EXPECT_EQ(split->shieldingView(), nullptr);
    // With the client set gone, both callbacks find nobody to call and the trace stays empty.
    split->willRotateToInterfaceOrientation_duration(UIInterfaceOrientationLandscapeLeft, 0);
    split->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
    EXPECT_TRUE(client->trace.empty());
    // Adding the client again builds a new set. Only the "did" callback is sent after that, so the
    // trace holds exactly one entry.
    split->addRotationClient(client.get());
    split->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
    EXPECT_EQ(client->trace, (std::vector<std::string>{"did"}));
}

TEST_F(VornSplitViewControllerTest, ContentPlaceholderTakesTheBackgroundOfItsOrientation) {
    Ref<UIImage> portrait = UIImage::imageNamed(NS("ContentBackground-Portrait.png"));
    Ref<UIImage> landscape = UIImage::imageNamed(NS("ContentBackground-Landscape.png"));
    ASSERT_TRUE(portrait && landscape);
    // The layer's contents are compared with the expected image by pixel size, not by identity.
    EXPECT_EQ(CGImageGetWidth(detail->view()->layer()->contents()), CGImageGetWidth(portrait->CGImage()));
    EXPECT_EQ(CGImageGetHeight(detail->view()->layer()->contents()), CGImageGetHeight(portrait->CGImage()));
    // The placeholder gets no direct call here; the rotation alone has to make it swap its
    // background.
    run("rotate landscape-right\nadvance 1");
    EXPECT_EQ(CGImageGetHeight(detail->view()->layer()->contents()), CGImageGetHeight(landscape->CGImage()));
    EXPECT_EQ(detail->view()->contentMode(), UIViewContentModeCenter);
}

}  // namespace
