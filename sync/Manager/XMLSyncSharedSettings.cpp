#include "sync/Manager/XMLSyncSharedSettings.h"

#include "platform/Foundation/NSNumber.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

enum class Kind { Text, Number };

struct SharedSetting {
    NSString* key;
    Kind kind;
};

constexpr SharedSetting SharedSettings[] = {
    {XMLSyncRemoteDatabaseURIPreference, Kind::Text},
    {NS("TQSFileManagerDebug"), Kind::Number},
    {XMLSyncTimeFromFirstEditToSyncPreference, Kind::Number},
    {XMLSyncMaximumTimeBetweenSyncPreference, Kind::Number},
};

}  // namespace

XMLSyncSharedSettingVerdict XMLSyncSharedSettingVerdictForValue(NSString* key, NSObject* value) {
    for (const SharedSetting& setting : SharedSettings) {
        if (!key || !key->isEqualToString(setting.key))
            continue;
        if (setting.kind == Kind::Number)
            return cast<NSNumber>(value) ? XMLSyncSharedSettingVerdict::Accepted : XMLSyncSharedSettingVerdict::WrongKind;
        auto* text = cast<NSString>(value);
        return text && text->length() <= XMLSyncSharedSettingMaximumLength ? XMLSyncSharedSettingVerdict::Accepted
                                                                           : XMLSyncSharedSettingVerdict::WrongKind;
    }
    return XMLSyncSharedSettingVerdict::KeyNotShared;
}
