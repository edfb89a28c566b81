/*
 * Treats one folder inside the application container as the cloud: an item is ubiquitous when its
 * path lies below that folder. Containers are subfolders created on request, and moving an item
 * into or out of the cloud is a coordinated file move. An environment variable can turn all of
 * this off, after which no URL counts as ubiquitous and no container is handed out. The download
 * and move methods both rest on the same path test.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/CloudDownloadState.h"
#include "platform/Foundation/FilePresenterRegistry.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSURL.h"

namespace {

// Only the exact value "off" disables the cloud; an unset variable or another value leaves it on.
// The variable is read again at each call.
bool cloudTurnedOff() {
    const char* setting = getenv("VORNIX_CLOUD");
    return setting && std::strcmp(setting, "off") == 0;
}

std::string cloudRoot() { return ApplicationContainerPath(ApplicationContainerFolder::Root)->UTF8String() + "/Cloud"; }

bool failUbiquity(NSInteger code, int errorNumber, NSURL* url, Ref<NSError>* outError) {
    if (outError)
        *outError = NSFileSystemErrorWithCode(code, errorNumber, url ? url->path() : nullptr);
    return false;
}

}  // namespace

Ref<NSURL> NSFileManager::URLForUbiquityContainerIdentifier(NSString* containerIdentifier) {
    if (cloudTurnedOff())
        return nullptr;
    std::string name = containerIdentifier ? containerIdentifier->UTF8String() : "Default";
    // The name must be a single path component. A slash or ".." would place the container
    // somewhere other than directly below the cloud root.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return nullptr;
    std::string container = cloudRoot() + "/" + name;
    auto path = NSString::stringWithUTF8String(container + "/Documents");
    // Creating Documents with intermediates also creates the root and the container, and succeeds
    // again when they exist. The URL returned is the container's, not that of Documents.
    if (!createDirectoryAtPath_withIntermediateDirectories_attributes_error(path.get(), true, nullptr, nullptr))
        return nullptr;
    return NSURL::fileURLWithPath(NSString::stringWithUTF8String(container).get());
}

bool NSFileManager::isUbiquitousItemAtURL(NSURL* url) {
    std::string path = FileCoordinationPath(url);
    // The cloud root itself does not count as an item.
    return !cloudTurnedOff() && FileCoordinationPathContains(cloudRoot(), path) && path != cloudRoot();
}

bool NSFileManager::startDownloadingUbiquitousItemAtURL_error(NSURL* url, Ref<NSError>* outError) {
    if (!isUbiquitousItemAtURL(url))
        return failUbiquity(NSFileReadUnknownError, EINVAL, url, outError);
    struct stat status;
    std::string path = FileCoordinationPath(url);
    // lstat accepts a link whose target is missing, as the item is then the link itself.
    if (lstat(path.c_str(), &status) != 0)
        return failUbiquity(NSFileNoSuchFileError, errno, url, outError);
    if (!CloudDownloadState::finishDownload(path))
        return failUbiquity(NSFileReadUnknownError, errno, url, outError);
    return true;
}

bool NSFileManager::setUbiquitous_itemAtURL_destinationURL_error(bool flag, NSURL* url, NSURL* destinationURL,
                                                                  Ref<NSError>* outError) {
    if (!url || !destinationURL || FileCoordinationPath(url).empty() || FileCoordinationPath(destinationURL).empty())
        return failUbiquity(NSFileWriteUnknownError, EINVAL, destinationURL, outError);
    // The destination must lie on the side that flag names: with true it has to be below the cloud
    // root, with false outside it.
    if (cloudTurnedOff() || isUbiquitousItemAtURL(destinationURL) != flag)
        return failUbiquity(NSFileWriteUnknownError, EINVAL, destinationURL, outError);
    bool moved = false;
    // Shared by the coordinator and the move inside the accessor. If the accessor does not run,
    // moved stays false and the call fails with whatever the coordinator stored here.
    Ref<NSError> error;
    auto coordinator = make<NSFileCoordinator>(nullptr);
    coordinator->coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        url, NSFileCoordinatorWritingForMoving, destinationURL, NSFileCoordinatorWritingForReplacing, &error,
        [&](NSURL* source, NSURL* destination) {
            // Never over what is there: the move itself refuses an existing destination.
            moved = moveItemAtPath_toPath_error(source->path(), destination->path(), &error);
            // The move is announced only once it has succeeded, since the source still stands
            // otherwise.
            if (moved)
                coordinator->itemAtURL_didMoveToURL(source, destination);
        });
    // The caller's error is written only on failure, so a success leaves it untouched.
    if (!moved && outError)
        *outError = error;
    return moved;
}
