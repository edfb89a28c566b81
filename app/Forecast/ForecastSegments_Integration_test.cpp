// The forecast's buttons against an outside reading of the store's cache: a Python script
// buckets the remaining actions by their due day in Berlin, across the week's change to summer
// time, and works out each button's badge; counts and badges must agree with the buttons'.
#include <sstream>

#include "app/Forecast/TestSupport/ForecastFixture.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"

using vorn_test::ForecastFixture;

namespace {

class ForecastSegments_Integration : public ForecastFixture {};

TEST_F(ForecastSegments_Integration, ButtonsAgreeWithAnOutsideBucketingOfTheCache) {
    openStore();
    const NSInteger dueSoonSeconds = 2 * 86400;
    setDueSoonSeconds(dueSoonSeconds);
    // A fixed sequence of due times, most within the fortnight around the clock change, some
    // months ahead and a few beyond the future's end; every fifth is completed and every
    // seventh starts later.
    uint32_t seed = 20260325;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const NSTimeInterval now = WednesdayMorning;
    for (int i = 0; i < 120; ++i) {
        const uint32_t roll = next();
        double offsetHours = roll % 4 == 0 ? static_cast<double>(next() % (420 * 24)) - 48
                                           : static_cast<double>(next() % (16 * 24 * 4)) / 4 - 4 * 24;
        Ref<NSDate> due = NSDate::dateWithTimeIntervalSinceReferenceDate(now + offsetHours * 3600);
        Ref<NSString> name = NSString::stringWithFormat(NS("action %d"), i);
        TQMTask* action = dueTask(name->UTF8String().c_str(), due);
        if (i % 5 == 0)
            action->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(now - 3600), TQMDateCompletedKey);
        if (i % 7 == 0)
            action->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(now + 3 * 3600), TQMDateToStartKey);
    }
    save();
    makeForecast();

    std::string cache = store->database()->connectedURL()->path()->UTF8String();
    std::ostringstream command;
    command.precision(17);
    command << "/usr/bin/python3 " VORNIX_SOURCE_DIR "/app/Forecast/TestSupport/forecast_oracle.py '" << cache << "' "
            << now << " Europe/Berlin " << dueSoonSeconds;
    std::string oracle = vorn_test::commandOutput(command.str());

    std::ostringstream buttons;
    NSArray* cells = forecast->segmentedControl()->segmentControls();
    forecast->segmentedControl()->layoutIfNeeded();
    for (NSUInteger i = 0; i < cells->count(); ++i) {
        auto* cell = cast<ForecastSegmentCell>(cells->objectAtIndex(i));
        buttons << "segment " << i << " " << cell->badgeCount() << " " << cell->segmentBadgeStyle() << "\n";
    }
    EXPECT_EQ(buttons.str(), oracle);
}

}  // namespace
