// The undo popover helper keeps at most one popover on screen.
#include <gtest/gtest.h>

#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/Classes/Editors/VornUndoButtonPopoverHelper.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIToolbar.h"

namespace {

// Supplies a toolbar with an Undo item in the window as the anchor for popovers. Each test makes
// its own helper, so none starts with a current popover.
class UndoPopoverHelper : public vorn_test::EditorsFixture {
protected:
    void SetUp() override {
        toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
        item = UIBarButtonItem::itemWithTitle_style_target_action(NS("Undo"), UIBarButtonItemStyleBordered, nullptr, "");
        toolbar->setItems(NSArray::arrayWithObject(item.get()).get());
        window->addSubview(toolbar.get());
        window->layoutIfNeeded();
    }
    // Each call makes a separate popover with its own content, so tests can tell the current one
    // from a stranger.
    Ref<UIPopoverController> popover() {
        Ref<UIViewController> content = make<UIViewController>();
        content->setContentSizeForViewInPopover(CGSizeMake(200, 100));
        return make<UIPopoverController>(content.get());
    }
    // Presents without animation, so the visibility checks can follow at once.
    bool present(VornUndoButtonPopoverHelper* helper, UIPopoverController* popover) {
        return helper->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
            popover, item.get(), UIPopoverArrowDirectionAny, false);
    }
    Ref<UIToolbar> toolbar;
    Ref<UIBarButtonItem> item;
};

// The answer depends on visibility as well as identity: the same popover is refused while on
// screen and accepted again after it was dismissed.
TEST_F(UndoPopoverHelper, PresentingTheOpenMenuAgainAnswersNoAndKeepsOne) {
    Ref<VornUndoButtonPopoverHelper> helper = make<VornUndoButtonPopoverHelper>();
    Ref<UIPopoverController> menu = popover();
    EXPECT_TRUE(present(helper.get(), menu.get()));
    EXPECT_TRUE(menu->isPopoverVisible());
    EXPECT_FALSE(present(helper.get(), menu.get()));
    EXPECT_TRUE(menu->isPopoverVisible());
    EXPECT_EQ(helper->currentPopoverController(), menu.get());

    // Dismissed by the user, the current popover shows again when asked.
    menu->dismissPopoverAnimated(false);
    // The dismissal went past the helper, which still holds this popover as current, so this takes
    // the branch that presents the same one again.
    EXPECT_TRUE(present(helper.get(), menu.get()));
    EXPECT_TRUE(menu->isPopoverVisible());
}

TEST_F(UndoPopoverHelper, AnotherPopoverClosesTheMenuFirst) {
    Ref<VornUndoButtonPopoverHelper> helper = make<VornUndoButtonPopoverHelper>();
    Ref<UIPopoverController> menu = popover();
    Ref<UIPopoverController> other = popover();
    present(helper.get(), menu.get());
    // The helper dismisses the menu itself here; the test never does.
    EXPECT_TRUE(present(helper.get(), other.get()));
    EXPECT_FALSE(menu->isPopoverVisible());
    EXPECT_TRUE(other->isPopoverVisible());
    EXPECT_EQ(helper->currentPopoverController(), other.get());
}

TEST_F(UndoPopoverHelper, DismissingForgetsOnlyTheGivenPopover) {
    Ref<VornUndoButtonPopoverHelper> helper = make<VornUndoButtonPopoverHelper>();
    // With nothing current, dismissing is harmless and leaves the helper empty.
    helper->dismissPopoverAnimated(false);
    EXPECT_EQ(helper->currentPopoverController(), nullptr);

    Ref<UIPopoverController> menu = popover();
    Ref<UIPopoverController> stranger = popover();
    present(helper.get(), menu.get());
    // Naming a stranger still closes the menu, because the helper dismisses whatever is current
    // and uses the argument only to decide whether to forget it.
    helper->dismissPopover_animated(stranger.get(), false);
    EXPECT_FALSE(menu->isPopoverVisible());
    EXPECT_EQ(helper->currentPopoverController(), menu.get()) << "dismissed, but not the one named";
    helper->dismissPopover_animated(menu.get(), false);
    EXPECT_EQ(helper->currentPopoverController(), nullptr);

    // The menu can be presented anew after being forgotten; this time the dismissal that names no
    // popover closes and forgets it.
    present(helper.get(), menu.get());
    helper->dismissPopoverAnimated(false);
    EXPECT_FALSE(menu->isPopoverVisible());
    EXPECT_EQ(helper->currentPopoverController(), nullptr);
}

TEST_F(UndoPopoverHelper, TheSharedInstanceIsTheApplicationsHelper) {
    VornUndoButtonPopoverHelper::createSharedInstance();
    // The cast gives null for a helper of another class, so this checks the kind of the installed
    // helper and not just that there is one.
    EXPECT_NE(cast<VornUndoButtonPopoverHelper>(YJIUndoButtonPopoverHelper::sharedPopoverHelper()), nullptr);
    // The shared helper is global state, so it is taken out again before other tests run.
    YJIUndoButtonPopoverHelper::setSharedPopoverHelper(nullptr);
}

TEST_F(UndoPopoverHelper, PresentingFromARectangleIsNotProvided) {
    Ref<VornUndoButtonPopoverHelper> helper = make<VornUndoButtonPopoverHelper>();
    Ref<UIPopoverController> menu = popover();
    EXPECT_DEATH(helper->presentPopover_fromRect_inView_permittedArrowDirections_animated(
                     menu.get(), CGRectMake(0, 0, 10, 10), window.get(), UIPopoverArrowDirectionAny, false),
                 "KZFinishPorting at");
}

}  // namespace
