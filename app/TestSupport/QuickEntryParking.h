#pragma once
// Tests of quick entry: an empty parking place in the user defaults, and what lies there.
#include "app/Classes/QuickEntryEditor.h"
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

}  // namespace vorn_test
