/*
 * Registers an interface of two nested views during static initialization, then loads it through a
 * view controller that names it. The test follows the whole path: asking for the view runs the
 * builder, the builder fills both outlets, and each view is woken once. It ends with a name that
 * has no builder.
 */
#include <gtest/gtest.h>

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UINibRegistry.h"

// A view that notes when it is woken from an interface.
class TestWakingView : public UIView {
    VORN_DECLARE_CLASS(TestWakingView)
public:
    using UIView::UIView;
    int wakes = 0;
    void awakeFromNib() { ++wakes; }
};

// A controller with an outlet besides its view.
class TestEditorController : public UIViewController {
    VORN_DECLARE_CLASS(TestEditorController)
public:
    using UIViewController::UIViewController;
    bool loaded = false;
    TestWakingView* badge() const { return _badge.get(); }
    void setBadge(TestWakingView* badge) { _badge = badge; }
    void viewDidLoad() override { loaded = true; }

private:
    Ref<TestWakingView> _badge;
};

VORN_DEFINE_CLASS(TestWakingView, UIView)
VORN_DEFINE_CLASS(TestEditorController, UIViewController)
VORN_PROPERTIES(TestEditorController, VORN_PROPERTY(badge, &TestEditorController::badge, &TestEditorController::setBadge))

namespace {

bool registered = [] {
    // Makes the method reachable by its selector name, which is how the loader finds and calls it.
    registerMethod<&TestWakingView::awakeFromNib>(TestWakingView::classObject(), "awakeFromNib");
    UINibRegistry::registerBuilder(NS("TestEditor"), [](NSObject* owner, NSDictionary*, NSMutableArray* made) {
        auto root = make<TestWakingView>(CGRectMake(0, 0, 300, 200));
        auto badge = make<TestWakingView>(CGRectMake(10, 10, 20, 20));
        root->addSubview(badge.get());
        // Only the badge is listed here; the root reaches the loader through the returned array.
        // One wake for each view therefore covers both routes.
        made->addObject(badge.get());
        connectOutlet(owner, NS("view"), root.get());
        // Found by key through the badge property declared above, which leads to setBadge.
        connectOutlet(owner, NS("badge"), badge.get());
        return Ref<NSArray>(NSArray::arrayWithObject(root.get()));
    });
    return true;
}();

TEST(UINibRegistry, BuildsTheNamedInterfaceConnectsOutletsAndWakesWhatItMade) {
    ASSERT_TRUE(registered);
    auto controller = make<TestEditorController>(NS("TestEditor"), nullptr);
    // Creating the controller must not load anything; the call to view() below is what triggers
    // the builder.
    EXPECT_FALSE(controller->isViewLoaded());
    auto* root = cast<TestWakingView>(controller->view());
    ASSERT_TRUE(root);
    EXPECT_TRUE(controller->loaded);
    ASSERT_TRUE(controller->badge());
    EXPECT_EQ(controller->badge()->superview(), root);
    EXPECT_EQ(root->wakes, 1);
    EXPECT_EQ(controller->badge()->wakes, 1);
    // Shows that the root became the controller's own view through the "view" outlet.
    EXPECT_EQ(root->nextResponder(), controller.get());

    // No builder of the name: nothing is loaded, and a controller makes an empty view.
    EXPECT_FALSE(UINibRegistry::loadNibNamed_owner_options(NS("Missing"), nullptr, nullptr));
    auto plain = make<UIViewController>(NS("Missing"), nullptr);
    EXPECT_TRUE(plain->view());
}

}  // namespace
