#include "sync/Manager/XMLSyncSharedSettings.h"

#include <cmath>

#include "platform/Foundation/NSNumber.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

enum class Kind { Text, Number, WholeNumber };

struct SharedSetting {
    NSString* key;
    Kind kind;
    // The numbers a setting may take; a peer cannot ask for a sync storm, a sync that never comes
    // or a logging level the file managers do not have.
    double minimum = 0, maximum = 0;
};

constexpr double Minute = 60, Day = 86400;

constexpr SharedSetting SharedSettings[] = {
    {XMLSyncRemoteDatabaseURIPreference, Kind::Text},
    {NS("TQSFileManagerDebug"), Kind::WholeNumber, 0, 2},
    {XMLSyncTimeFromFirstEditToSyncPreference, Kind::Number, 5, Day},
    {XMLSyncMaximumTimeBetweenSyncPreference, Kind::Number, Minute, 7 * Day},
};

XMLSyncSharedSettingVerdict verdictForNumber(const SharedSetting& setting, NSObject* value) {
    auto* number = cast<NSNumber>(value);
    if (!number)
        return XMLSyncSharedSettingVerdict::WrongKind;
    const double held = number->doubleValue();
    if (setting.kind == Kind::WholeNumber && std::floor(held) != held)
        return XMLSyncSharedSettingVerdict::WrongKind;
    // Written so that NaN fails too.
    return held >= setting.minimum && held <= setting.maximum ? XMLSyncSharedSettingVerdict::Accepted
                                                              : XMLSyncSharedSettingVerdict::OutOfRange;
}

}  // namespace

XMLSyncSharedSettingVerdict XMLSyncSharedSettingVerdictForValue(NSString* key, NSObject* value) {
    for (const SharedSetting& setting : SharedSettings) {
        if (!key || !key->isEqualToString(setting.key))
            continue;
        if (setting.kind != Kind::Text)
            return verdictForNumber(setting, value);
        auto* text = cast<NSString>(value);
        return text && text->length() <= XMLSyncSharedSettingMaximumLength ? XMLSyncSharedSettingVerdict::Accepted
                                                                           : XMLSyncSharedSettingVerdict::WrongKind;
    }
    return XMLSyncSharedSettingVerdict::KeyNotShared;
}
