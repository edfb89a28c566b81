#pragma once
// The names of the entries a sync-server browser lists, for comparing in tests.
#include <set>
#include <string>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"

namespace bonjour_test {

inline std::set<std::string> entryNames(XMLSyncServiceBrowser* browser) {
    std::set<std::string> names;
    Ref<NSSet> entries = browser->entries();
    for (NSObject* entry : *entries)
        names.insert(cast<NSString>(cast<NSDictionary>(entry)->objectForKey(NS("name")))->UTF8String());
    return names;
}

}  // namespace bonjour_test
