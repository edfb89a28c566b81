#pragma once
// Client files of other devices, written straight into a folder as those devices would register.
#include <fstream>
#include <string>

#include "platform/Foundation/NSPropertyListSerialization.h"
#include "sync/XMLSync/XMLSyncClient.h"

namespace sync_test {

// The client file of a device whose one tail is given and whose last sync was that many days ago.
inline void writeClientFile(const std::string& folder, const char* identifier, const char* tail, double daysAgo = 0) {
    Ref<NSDictionary> plist = NSDictionary::dictionaryWithPairs({
        {NS("clientIdentifier"), NSString::stringWithUTF8String(identifier)},
        {NS("tailIdentifiers"), NSArray::arrayWithObject(NSString::stringWithUTF8String(tail))},
        {NS("lastSyncDate"), NSDate::dateWithTimeIntervalSinceNow(-daysAgo * 86400)},
    });
    Ref<NSError> error;
    Ref<NSData> data =
        NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, NSPropertyListXMLFormat_v1_0, 0, &error);
    std::ofstream(folder + "/" + std::string(XMLSyncClientFileName(plist)->UTF8String()), std::ios::binary)
        .write(reinterpret_cast<const char*>(data->bytes()), static_cast<std::streamsize>(data->length()));
}

}  // namespace sync_test
