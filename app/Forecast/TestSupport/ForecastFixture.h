#pragma once
// Tests of the forecast screen over an open store: the clock on a Wednesday morning in Berlin,
// 25 March 2026 at 10:00, four days before the clocks go forward, and helpers that make actions
// due at Berlin wall-clock times and a forecast screen with its segments built.
#include <string>
#include <vector>

#include "app/Forecast/ForecastController.h"
#include "app/TestSupport/TaskQueryFixture.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSTimeZone.h"

namespace vorn_test {

class ForecastFixture : public TaskQueryFixture {
protected:
    // 2026-03-25 09:00 UTC.
    static constexpr NSTimeInterval WednesdayMorning = 796122000;

    ForecastFixture() {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
        host.clock().set(WednesdayMorning);
    }
    ~ForecastFixture() override {
        forecast = nullptr;
        NSTimeZone::setDefaultTimeZone(nullptr);
    }

    // The instant of that Berlin wall-clock time.
    static Ref<NSDate> berlin(NSInteger year, NSInteger month, NSInteger day, NSInteger hour = 0, NSInteger minute = 0) {
        Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
        Ref<NSDateComponents> parts = make<NSDateComponents>();
        parts->setYear(year);
        parts->setMonth(month);
        parts->setDay(day);
        parts->setHour(hour);
        parts->setMinute(minute);
        return calendar->dateFromComponents(parts);
    }

    // An inbox action with the values.
    TQMTask* inboxTask(const char* key, std::initializer_list<std::pair<NSString*, id>> values) {
        TQMTask* made = task(key, {{TQMInInboxKey, NSNumber::numberWithBool(true)}});
        for (const auto& [name, value] : values)
            made->setValue_forKey(value, name);
        return made;
    }
    TQMTask* dueTask(const char* key, NSDate* due, std::initializer_list<std::pair<NSString*, id>> more = {}) {
        TQMTask* made = inboxTask(key, {{TQMDateDueKey, due}});
        for (const auto& [name, value] : more)
            made->setValue_forKey(value, name);
        return made;
    }

    void setDueSoonSeconds(NSInteger seconds) {
        TQMSettingWrapper::settingWrapperForEditingContext(context)->setObject_forKey(NSNumber::numberWithInteger(seconds),
                                                                                      NS("DueSoonInterval"));
    }

    // A forecast screen with its view and nine segments.
    ForecastController* makeForecast() {
        forecast = make<ForecastController>();
        forecast->view();
        forecast->_setupSegments();
        return forecast.get();
    }

    ForecastSegmentNode* segment(NSUInteger index) {
        return cast<ForecastSegmentNode>(forecast->segments()->objectAtIndex(index));
    }

    static std::vector<std::string> names(NSArray* tasks) {
        std::vector<std::string> found;
        if (tasks)
            for (const id& task : tasks->objects())
                found.push_back(cast<NSString>(task->valueForKey(NS("name")).get())->UTF8String());
        return found;
    }

    Ref<ForecastController> forecast;
};

}  // namespace vorn_test
