// The desync question as an alert and as a sheet: its texts and buttons, which answers reach the
// application delegate, and the sheet shown again in its view when the tablet turns.
#include "app/Settings/DesyncAlertView.h"

#include "app/TestSupport/SettingsFixture.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIDeviceProfile.h"

namespace {

// Null without either text.
Ref<NSError> errorWith(const char* description, const char* suggestion) {
    // No texts at all means no error object, which lets the table of cases below build an alert
    // and a sheet from a null error.
    if (!description && !suggestion)
        return nullptr;
    Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    // A text that was not given gets no key, so the question is built from an absent entry; an
    // empty text is stored and tests a different path.
    if (description)
        info->setObject_forKey(NSString::stringWithUTF8String(description).get(), NSLocalizedDescriptionKey);
    if (suggestion)
        info->setObject_forKey(NSString::stringWithUTF8String(suggestion).get(), NSLocalizedRecoverySuggestionErrorKey);
    return NSError::errorWithDomain_code_userInfo(NS("test"), 1, info.get());
}

// Keeps a null string apart from an empty one, and avoids building a std::string from a null
// pointer.
std::string shownText(NSString* string) { return string ? string->UTF8String() : "(none)"; }

// Titles come in index order, so a title's place in the result is the button index the delegate
// receives.
std::vector<std::string> buttonTitles(UIAlertView* alert) {
    std::vector<std::string> titles;
    for (NSInteger index = 0; index < alert->numberOfButtons(); ++index)
        titles.push_back(shownText(alert->buttonTitleAtIndex(index)));
    return titles;
}

std::vector<std::string> buttonTitles(UIActionSheet* sheet) {
    std::vector<std::string> titles;
    for (NSInteger index = 0; index < sheet->numberOfButtons(); ++index)
        titles.push_back(shownText(sheet->buttonTitleAtIndex(index)));
    return titles;
}

// Counts what a sheet's delegate hears.
class CountingSheetDelegate : public NSObject, public UIActionSheetDelegate {
public:
    // All three callbacks add to one count, so zero proves that the sheet passed none of them on,
    // whichever stage of a dismissal it was in.
    void actionSheet_clickedButtonAtIndex(UIActionSheet*, NSInteger) override { ++heard; }
    void actionSheet_willDismissWithButtonIndex(UIActionSheet*, NSInteger) override { ++heard; }
    void actionSheet_didDismissWithButtonIndex(UIActionSheet*, NSInteger) override { ++heard; }
    int heard = 0;
};

class DesyncAlertViewTest : public vorn_test::SettingsFixture {
protected:
    // The device and its profile are shared by the whole process, so a turned or phone-like device
    // would leak into later tests. Doing this in the destructor also covers a test that an ASSERT
    // ends early.
    ~DesyncAlertViewTest() override {
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
        UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPad);
    }
};

// An empty description counts as missing: "" with "Choose one." gives just "Choose one.", without
// a leading blank line. With a null error the question is null, yet the buttons are still there.
TEST_F(DesyncAlertViewTest, TheQuestionJoinsTheDescriptionAndTheSuggestion) {
    const struct {
        const char* description;
        const char* suggestion;
        const char* question;
    } cases[] = {
        {"Databases differ.", "Choose one.", "Databases differ.\n\nChoose one."},
        {"Databases differ.", nullptr, "Databases differ."},
        {"", "Choose one.", "Choose one."},
        {nullptr, nullptr, "(none)"},
    };
    for (const auto& c : cases) {
        Ref<NSError> error = errorWith(c.description, c.suggestion);
        Ref<DesyncAlertView> alert = make<DesyncAlertView>(error.get());
        // The alert carries the question as its message and leaves the title null, while the sheet
        // carries it as its title.
        EXPECT_EQ(shownText(alert->title()), "(none)");
        EXPECT_EQ(shownText(alert->message()), c.question);
        EXPECT_EQ(buttonTitles(alert.get()),
                  (std::vector<std::string>{"Cancel", "Keep Device Database", "Keep Sync Database"}));
        EXPECT_EQ(alert->cancelButtonIndex(), 0);

        Ref<DesyncAlertSheet> sheet = make<DesyncAlertSheet>(error.get());
        EXPECT_EQ(shownText(sheet->title()), c.question);
        EXPECT_EQ(buttonTitles(sheet.get()),
                  (std::vector<std::string>{"Keep Device Database", "Keep Sync Database", "Cancel"}));
        // Cancel is first in the alert and last in the sheet, so the same index means different
        // answers: 0 cancels the alert but keeps the device database in the sheet.
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    }
}

// Cancel goes first because it leaves the controller's desync state set; the next pass then also
// shows that a new error brings up a new alert in that state.
TEST_F(DesyncAlertViewTest, OnlyTheKeepAnswersStartTheCorrection) {
    openDatabase();
    const struct {
        NSInteger button;
        bool corrects;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        controller->handleDesyncError(errorWith("Databases differ.", nullptr).get());
        auto* alert = cast<DesyncAlertView>(vorn_test::shownAlert(true));
        ASSERT_NE(alert, nullptr);
        alert->dismissWithClickedButtonIndex_animated(c.button, false);
        // The alert's answer is handled on did-dismiss, so time has to pass before the controller
        // is asked.
        host.advance(1);
        // The flag is the inverse of the answer: button 0 leaves it true, buttons 1 and 2 clear it
        // by starting the correction.
        EXPECT_EQ(controller->isRunningDesyncAlert(), !c.corrects) << c.button;
        // Without a sync set up the correction reports that it cannot sync.
        while (UIAlertView* report = vorn_test::shownAlert())
            report->dismissWithClickedButtonIndex_animated(0, false);
    }
    EXPECT_NE(controller->dataStore(), nullptr) << "no answer touches the device's database by itself";
}

// The sheet's delegate acts on will-dismiss, so the controller is checked straight after the
// dismissal, with no time advanced in between. Button 2 is the sheet's Cancel and leaves the
// desync running; button 0 ends it.
TEST_F(DesyncAlertViewTest, TheSheetsAnswersAreReadBeforeItGoes) {
    openDatabase();
    for (const NSInteger button : {2, 0}) {
        controller->handleDesyncError(errorWith("Databases differ.", nullptr).get());
        // Cancelling the controller's own alert removes it but keeps the desync state, so the
        // sheet's answer alone decides the check below.
        vorn_test::shownAlert()->dismissWithClickedButtonIndex_animated(0, false);
        ASSERT_TRUE(controller->isRunningDesyncAlert());
        Ref<DesyncAlertSheet> sheet = make<DesyncAlertSheet>(errorWith("Databases differ.", nullptr).get());
        sheet->showInView(root->view());
        host.advance(1);
        ASSERT_TRUE(sheet->isVisible());
        sheet->dismissWithClickedButtonIndex_animated(button, false);
        EXPECT_EQ(controller->isRunningDesyncAlert(), button == 2) << button;
        while (UIAlertView* report = vorn_test::shownAlert())
            report->dismissWithClickedButtonIndex_animated(0, false);
    }
}

// Following a turn means taking the sheet down and showing it again, and the delegate must not
// mistake that for an answer. The count therefore has to stay at zero until the sheet is really
// dismissed.
TEST_F(DesyncAlertViewTest, OnTheTabletASheetComesBackAfterATurnWithoutItsDelegateHearing) {
    UIDevice* device = UIDevice::currentDevice();
    Ref<CountingSheetDelegate> delegate = make<CountingSheetDelegate>();
    Ref<RotationAwareActionSheet> sheet = make<RotationAwareActionSheet>(NS("Question"), delegate.get(), NS("Cancel"),
                                                                         nullptr, nullptr);
    sheet->showInView(root->view());
    EXPECT_TRUE(sheet->isObservingOrientationNotifications());
    EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());

    device->setOrientation(UIDeviceOrientationLandscapeLeft);
    host.advance(1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isDescendantOfView(root->view()));
    EXPECT_EQ(delegate->heard, 0);
    // The delegate must still be attached after the turn, or the user's later answer would reach
    // nobody.
    EXPECT_EQ(sheet->delegate(), delegate.get());

    // An unknown orientation must neither lose the sheet nor send anything to the delegate.
    device->setOrientation(UIDeviceOrientationUnknown);
    host.advance(1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(delegate->heard, 0);

    sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
    host.advance(1);
    EXPECT_GT(delegate->heard, 0) << "a dismissal of its own is heard";
    // This drops the test's reference after the dismissal has had time to finish. The check
    // follows at once, so the sheet has to be destroyed here and give back its request for
    // orientation notifications.
    sheet = nullptr;
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications()) << "a sheet that is gone stops following";
}

TEST_F(DesyncAlertViewTest, OnThePhoneASheetNeverFollowsTurns) {
    // Set before the sheet is made, so both its construction and its showing see a phone.
    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPhone);
    Ref<RotationAwareActionSheet> sheet =
        make<RotationAwareActionSheet>(NS("Question"), nullptr, NS("Cancel"), nullptr, nullptr);
    sheet->showInView(root->view());
    EXPECT_FALSE(sheet->isObservingOrientationNotifications());
    EXPECT_FALSE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications());
    sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
}

}  // namespace
