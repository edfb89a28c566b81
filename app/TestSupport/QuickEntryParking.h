#pragma once
// Tests of quick entry: an empty parking place in the user defaults, and what lies there.
#include <string>

#include "app/Classes/QuickEntryEditor.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace vorn_test {

// No count and no parked entries (the first few numbers, which is all a test parks).
inline void clearQuickEntryParking() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(QuickEntryCountKey);
    for (NSInteger number = 0; number < 16; ++number)
        defaults->removeObjectForKey(QuickEntryEditor::entryKey(number).get());
}

inline NSInteger parkedQuickEntryCount() {
    auto* count = cast<NSNumber>(NSUserDefaults::standardUserDefaults()->objectForKey(QuickEntryCountKey).get());
    return count ? count->integerValue() : 0;
}

inline NSDictionary* parkedQuickEntry(NSInteger number) {
    return cast<NSDictionary>(
        NSUserDefaults::standardUserDefaults()->objectForKey(QuickEntryEditor::entryKey(number).get()).get());
}

// Writes the parking place (the count and the parked entries) as the preferences file keeps
// it, an XML property list, to the path, for outside readers. The test process's standard
// defaults were bound to a file of whichever container was current at their first use, so the
// test writes the same serialization where it can name it.
inline bool writeQuickEntryParking(const std::string& path) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    Ref<NSMutableDictionary> parking = NSMutableDictionary::dictionary();
    if (Ref<NSObject> count = defaults->objectForKey(QuickEntryCountKey))
        parking->setObject_forKey(count.get(), QuickEntryCountKey);
    for (NSInteger number = 0; number < 16; ++number)
        if (Ref<NSObject> entry = defaults->objectForKey(QuickEntryEditor::entryKey(number).get()))
            parking->setObject_forKey(entry.get(), QuickEntryEditor::entryKey(number).get());
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        parking.get(), NSPropertyListXMLFormat_v1_0, 0, nullptr);
    return data && data->writeToFile_options_error(NSString::stringWithUTF8String(path).get(), 0, nullptr);
}

}  // namespace vorn_test
