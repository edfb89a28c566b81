#pragma once
// The file manager for "file" URLs: the local document package, local sync folders and the
// transaction writer's temporary files. A URL's path is read component by component, and a
// component whose escapes stand for "/" or NUL names no local item.
#include "file-store/TQSFileManager.h"

class TQSFileFileManager : public TQSFileManager {
    VORN_DECLARE_CLASS(TQSFileFileManager)
public:
    static bool shouldHaveHostInURL() { return false; }

    // Fails with file-store error 2 when the URL's path is not absolute.
    [[nodiscard]] bool initWithBaseURL_error(NSURL* baseURL, Ref<NSError>* outError) override;

    // Never fails: a missing item gives a record that does not exist. Symbolic links are not
    // followed.
    Ref<TQSFileInfo> fileInfoAtURL_error(NSURL* url, Ref<NSError>* outError) override;
    // A missing folder fails with file-store error 6; other failures are the platform's.
    Ref<NSArray> directoryContentsAtURL_havingExtension_options_error(NSURL* url, NSString* extension,
                                                                     NSUInteger options, Ref<NSError>* outError) override;
    Ref<NSArray> directoryContentsAtURL_collectingRedirects_options_error(NSURL* url, NSMutableArray* redirects,
                                                                         NSUInteger options,
                                                                         Ref<NSError>* outError) override;
    Ref<NSData> dataWithContentsOfURL_error(NSURL* url, Ref<NSError>* outError) override;
    Ref<NSURL> writeData_toURL_atomically_error(NSData* data, NSURL* url, bool atomically,
                                                Ref<NSError>* outError) override;
    // The parent folder must exist (file-store error 3).
    Ref<NSURL> createDirectoryAtURL_attributes_error(NSURL* url, NSDictionary* attributes,
                                                    Ref<NSError>* outError) override;
    // Never replaces an item at the destination (file-store error 4).
    [[nodiscard]] bool moveURL_toURL_error(NSURL* url, NSURL* destination, Ref<NSError>* outError) override;
    // A folder goes with everything in it (file-store error 7).
    [[nodiscard]] bool deleteURL_error(NSURL* url, Ref<NSError>* outError) override;
};

// The local path a file URL names, or null with an error when a component's escapes stand for
// "/" or NUL.
Ref<NSString> TQSLocalPathForFileURL(NSURL* url, Ref<NSError>* outError);
