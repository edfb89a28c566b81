#pragma once
// Whether an item of the simulated cloud has its contents on this device. The simulated cloud
// keeps every item's bytes on disk; an item that this device has not fetched yet (one that the
// simulated cloud or a test put there as coming from elsewhere) carries the extended attribute
// "user.vornix.cloud.pending-download", which moves with the item. Downloading removes it, which
// changes the item's attributes and so reaches a metadata query as an update of the item.
#include <string>

namespace CloudDownloadState {

bool isDownloaded(const std::string& path);
// False, with errno set, when the file system refuses the mark.
bool markNotDownloaded(const std::string& path);
// Brings the contents: the mark goes. False, with errno set, when it cannot be removed.
bool finishDownload(const std::string& path);

}  // namespace CloudDownloadState
