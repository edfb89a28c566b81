/*
 * Keeps an item's download state in one extended attribute, whose presence alone means the
 * contents are still to come.
 */
#include "platform/Foundation/CloudDownloadState.h"

#include <sys/xattr.h>

#include <cerrno>

namespace {

constexpr const char* pendingDownload = "user.vornix.cloud.pending-download";

}  // namespace

namespace CloudDownloadState {

bool isDownloaded(const std::string& path) { return lgetxattr(path.c_str(), pendingDownload, nullptr, 0) < 0; }

bool markNotDownloaded(const std::string& path) { return lsetxattr(path.c_str(), pendingDownload, "", 0, 0) == 0; }

bool finishDownload(const std::string& path) {
    // ENODATA means the mark was already gone, so finishing twice succeeds.
    return lremovexattr(path.c_str(), pendingDownload) == 0 || errno == ENODATA;
}

}  // namespace CloudDownloadState
