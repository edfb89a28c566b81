#pragma once
// The file system as the system sees it: an item's attributes, symbolic links and changing an
// item's permissions and modification date. Failures are errors of NSCocoaErrorDomain with the
// system's error underneath.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"

class NSURL;

inline NSString* const NSFileType = NS("NSFileType");
inline NSString* const NSFileTypeDirectory = NS("NSFileTypeDirectory");
inline NSString* const NSFileTypeRegular = NS("NSFileTypeRegular");
inline NSString* const NSFileTypeSymbolicLink = NS("NSFileTypeSymbolicLink");
inline NSString* const NSFileTypeUnknown = NS("NSFileTypeUnknown");
inline NSString* const NSFileSize = NS("NSFileSize");
inline NSString* const NSFileModificationDate = NS("NSFileModificationDate");
inline NSString* const NSFilePosixPermissions = NS("NSFilePosixPermissions");

inline constexpr NSInteger NSFileNoSuchFileError = 4;
inline constexpr NSInteger NSFileReadUnknownError = 256;
inline constexpr NSInteger NSFileReadNoPermissionError = 257;
inline constexpr NSInteger NSFileReadNoSuchFileError = 260;
inline constexpr NSInteger NSFileWriteUnknownError = 512;
inline constexpr NSInteger NSFileWriteNoPermissionError = 513;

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
};
