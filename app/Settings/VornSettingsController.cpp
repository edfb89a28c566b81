#include "app/Settings/VornSettingsController.h"

#include "app/Classes/AppController.h"
#include "model/TQMEditingContext.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/NSNumber.h"

namespace {
constexpr NSInteger SecondsPerDay = 86400;
}

NSArray* VornSettingsController::dueSoonSecondSettingsOptions() {
    static NSArray* const options =
        NSArray::arrayWithObjects({NSNumber::numberWithInteger(SecondsPerDay), NSNumber::numberWithInteger(2 * SecondsPerDay),
                                   NSNumber::numberWithInteger(3 * SecondsPerDay), NSNumber::numberWithInteger(4 * SecondsPerDay),
                                   NSNumber::numberWithInteger(5 * SecondsPerDay), NSNumber::numberWithInteger(7 * SecondsPerDay)})
            .leakRef();
    return options;
}

NSInteger VornSettingsController::dueSoonDaysPreferenceInterval() {
    AppController* app = AppController_Common::appController();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    if (!context)
        return 0;
    id value = TQMSettingWrapper::settingWrapperForEditingContext(context)->valueForKey(NS("DueSoonInterval"));
    NSNumber* number = cast<NSNumber>(value.get());
    NSInteger seconds = number ? number->integerValue() : 0;
    if (!number)
        if (NSString* text = cast<NSString>(value.get()))
            seconds = text->integerValue();
    return seconds / SecondsPerDay;
}
