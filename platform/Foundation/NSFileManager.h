#pragma once
// The file system as the system sees it: an item's attributes, symbolic links and changing an
// item's permissions and modification date. Failures are errors of NSCocoaErrorDomain with the
// system's error underneath.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"

class NSURL;

inline constexpr NSString* NSFileType = NS("NSFileType");
inline constexpr NSString* NSFileTypeDirectory = NS("NSFileTypeDirectory");
inline constexpr NSString* NSFileTypeRegular = NS("NSFileTypeRegular");
inline constexpr NSString* NSFileTypeSymbolicLink = NS("NSFileTypeSymbolicLink");
inline constexpr NSString* NSFileTypeUnknown = NS("NSFileTypeUnknown");
inline constexpr NSString* NSFileSize = NS("NSFileSize");
inline constexpr NSString* NSFileModificationDate = NS("NSFileModificationDate");
inline constexpr NSString* NSFilePosixPermissions = NS("NSFilePosixPermissions");

inline constexpr NSInteger NSFileNoSuchFileError = 4;
inline constexpr NSInteger NSFileReadUnknownError = 256;
inline constexpr NSInteger NSFileReadNoPermissionError = 257;
inline constexpr NSInteger NSFileReadNoSuchFileError = 260;
inline constexpr NSInteger NSFileReadInvalidFileNameError = 258;
inline constexpr NSInteger NSFileWriteUnknownError = 512;
inline constexpr NSInteger NSFileWriteNoPermissionError = 513;
inline constexpr NSInteger NSFileWriteFileExistsError = 516;

class NSFileManager : public NSObject {
    VORN_DECLARE_CLASS(NSFileManager)
public:
    static NSFileManager* defaultManager();

    // The item itself, not what a symbolic link points at: NSFileType, NSFileSize,
    // NSFileModificationDate and NSFilePosixPermissions.
    [[nodiscard]] Ref<NSDictionary> attributesOfItemAtPath_error(NSString* path, Ref<NSError>* outError);
    [[nodiscard]] Ref<NSString> destinationOfSymbolicLinkAtPath_error(NSString* path, Ref<NSError>* outError);
    // Applies NSFilePosixPermissions and NSFileModificationDate; other keys are ignored.
    [[nodiscard]]
    bool setAttributes_ofItemAtPath_error(NSDictionary* attributes, NSString* path, Ref<NSError>* outError);

    // The names in the folder (without "." and ".."), sorted by their bytes so that listings are
    // reproducible. A path that names something other than a folder fails with
    // NSFileReadUnknownError over ENOTDIR; a missing one with NSFileReadNoSuchFileError.
    Ref<NSArray> contentsOfDirectoryAtPath_error(NSString* path, Ref<NSError>* outError);
    // Every path below the folder relative to it, each folder's entries sorted and followed by
    // what lies in them; symbolic links to folders are listed, not entered.
    Ref<NSArray> subpathsOfDirectoryAtPath_error(NSString* path, Ref<NSError>* outError);
    // Creates the folder with the mode under NSFilePosixPermissions (0777 less the process's mask
    // without it). Without intermediates the parent must exist and nothing may be at the path;
    // with them the missing folders along the path are made and an existing folder is success.
    bool createDirectoryAtPath_withIntermediateDirectories_attributes_error(NSString* path, bool intermediates,
                                                                            NSDictionary* attributes,
                                                                            Ref<NSError>* outError);
    // Never replaces an item at the destination (NSFileWriteFileExistsError). Across file systems
    // the item is copied under a temporary name beside the destination, renamed into place and
    // then removed from its old place.
    bool moveItemAtPath_toPath_error(NSString* path, NSString* destination, Ref<NSError>* outError);
    // Removes the item, a folder with everything in it; symbolic links are removed, not followed.
    bool removeItemAtPath_error(NSString* path, Ref<NSError>* outError);

    // The simulated cloud (NSFileManagerUbiquity.cpp): each container is a folder "Cloud/<identifier>"
    // of the application's container ("Cloud/Default" for a null identifier), with its
    // "Documents" folder; its items are downloaded unless marked otherwise (CloudDownloadState.h).
    // Null while the cloud is turned off:
    // VORNIX_CLOUD set to "off".
    Ref<NSURL> URLForUbiquityContainerIdentifier(NSString* containerIdentifier);
    // Moves the item into a container (flag true) or out of one, as a coordinated move that its
    // presenters follow. An item already at the destination is kept: the move fails with
    // NSFileWriteFileExistsError. The calling thread waits for the item's presenters, so call it
    // off the main thread when an open document, which answers there, presents the item.
    bool setUbiquitous_itemAtURL_destinationURL_error(bool flag, NSURL* url, NSURL* destinationURL, Ref<NSError>* outError);
    bool isUbiquitousItemAtURL(NSURL* url);
    // Downloads are immediate: the item is downloaded on return; true for an item in a container,
    // else an error.
    bool startDownloadingUbiquitousItemAtURL_error(NSURL* url, Ref<NSError>* outError);
};
