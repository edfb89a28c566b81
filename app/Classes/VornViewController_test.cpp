#include "app/Classes/VornViewController.h"

#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIWindow.h"

// A screen that lets automatic changes apply and counts the model updates it asks for.
class AutomaticChangesTestScreen : public VornViewController {
    VORN_DECLARE_CLASS(AutomaticChangesTestScreen)
public:
    bool shouldApplyAutomaticChanges() override { return true; }
    void updateModel() override { ++modelUpdates; }
    int modelUpdates = 0;
};
VORN_DEFINE_CLASS(AutomaticChangesTestScreen, VornViewController)

// A screen that keeps the defaults.
class DefaultTestScreen : public VornViewController {
    VORN_DECLARE_CLASS(DefaultTestScreen)
public:
    void updateModel() override { ++modelUpdates; }
    int modelUpdates = 0;
};
VORN_DEFINE_CLASS(DefaultTestScreen, VornViewController)

namespace {

class VornViewControllerTest : public vorn_test::AppFixture {
protected:
    // Shows the screen in a navigation controller with a text field being edited in its view,
    // then lets it appear again; answers whether the field is still being edited.
    template <class Screen>
    bool fieldStillEditingAfterAppearing(Screen* screen) {
        Ref<UINavigationController> navigation = make<UINavigationController>(screen);
        window->setRootViewController(navigation.get());
        Ref<UITextField> field = make<UITextField>(CGRectMake(10, 10, 200, 30));
        screen->view()->addSubview(field.get());
        EXPECT_TRUE(field->becomeFirstResponder());
        screen->viewWillAppear(false);
        return field->isFirstResponder();
    }
};

TEST_F(VornViewControllerTest, OnlyAScreenAllowingAutomaticChangesCommitsEditingAndUpdatesTheModelWhenItAppears) {
    Ref<DefaultTestScreen> blocking = make<DefaultTestScreen>();
    EXPECT_TRUE(fieldStillEditingAfterAppearing(blocking.get()));
    EXPECT_EQ(blocking->modelUpdates, 0);

    Ref<AutomaticChangesTestScreen> allowing = make<AutomaticChangesTestScreen>();
    EXPECT_FALSE(fieldStillEditingAfterAppearing(allowing.get()));
    EXPECT_EQ(allowing->modelUpdates, 1);
}

TEST_F(VornViewControllerTest, TheDelegateAsksByNameAndGetsTheScreensOwnAnswers) {
    Ref<DefaultTestScreen> defaults = make<DefaultTestScreen>();
    Ref<AutomaticChangesTestScreen> allowing = make<AutomaticChangesTestScreen>();
    Ref<UIViewController> plain = make<UIViewController>();
    EXPECT_TRUE(sendMessage<bool>(defaults.get(), "shouldAutoSyncNow"));
    EXPECT_FALSE(sendMessage<bool>(defaults.get(), "shouldApplyAutomaticChanges"));
    EXPECT_TRUE(sendMessage<bool>(allowing.get(), "shouldApplyAutomaticChanges"));
    EXPECT_FALSE(respondsToSelector(plain.get(), "shouldApplyAutomaticChanges"));
}

}  // namespace
