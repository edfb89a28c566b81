// The due-soon choices and the open database's due-soon interval in whole days.
#include "app/Settings/VornSettingsController.h"
#include "app/TestSupport/TaskQueryFixture.h"
#include "model/TQMSettingWrapper.h"

namespace {

class DueSoonDays : public vorn_test::TaskQueryFixture {};

TEST_F(DueSoonDays, TheIntervalIsCountedInWholeDaysAndIsZeroWithoutADatabase) {
    EXPECT_EQ(VornSettingsController::dueSoonDaysPreferenceInterval(), 0);
    openStore();
    const struct {
        NSInteger seconds;
        NSInteger days;
    } cases[] = {{86400, 1}, {100000, 1}, {172800, 2}, {604800, 7}, {3600, 0}};
    for (const auto& c : cases) {
        TQMSettingWrapper::settingWrapperForEditingContext(context)->setObject_forKey(
            NSNumber::numberWithInteger(c.seconds), NS("DueSoonInterval"));
        EXPECT_EQ(VornSettingsController::dueSoonDaysPreferenceInterval(), c.days) << c.seconds;
    }
}

TEST(DueSoonChoices, AreOneToFiveDaysAndAWeekInSeconds) {
    NSArray* options = VornSettingsController::dueSoonSecondSettingsOptions();
    std::vector<NSInteger> seconds;
    for (const id& option : options->objects())
        seconds.push_back(cast<NSNumber>(option.get())->integerValue());
    EXPECT_EQ(seconds, (std::vector<NSInteger>{86400, 172800, 259200, 345600, 432000, 604800}));
}

}  // namespace
