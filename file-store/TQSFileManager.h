#pragma once
// One way to list, read, write, move and delete files whether they lie in a local folder or on a
// server. A manager is made for a base URL; the URL's scheme picks the concrete class, which
// answers the operations below with TQSFileInfo records. Managers are immutable and may be used
// from any thread.
#include <functional>

#include "file-store/TQSAsynchronousOperation.h"
#include "file-store/TQSFileInfo.h"
#include "file-store/TQSFileManagerAsynchronousOperationTarget.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSMutableArray.h"

class Class;

enum TQSDirectoryEnumerationOptions : NSUInteger {
    // Only the folder's own children; without it the whole tree below the folder.
    TQSDirectoryEnumerationSkipsSubdirectoryDescendants = 1,
    // Leaves out names beginning with "." (names beginning with "._" are always left out).
    TQSDirectoryEnumerationSkipsHiddenFiles = 4,
    // WebDAV only: a server that refuses a whole-tree listing is walked one folder at a time.
    TQSDirectoryEnumerationFallsBackToFolderWalk = 8,
};

class TQSFileManager : public TQObject {
    VORN_DECLARE_CLASS(TQSFileManager)
public:
    // A new manager of the class that serves the URL's scheme, set up for the URL; null with file-
    // store error 1 when no class serves the scheme, or with the class's own error.
    static Ref<TQSFileManager> fileManagerWithBaseURL_error(NSURL* baseURL, Ref<NSError>* outError);
    // The class for a scheme, compared exactly ("file"); null when none serves it.
    static Class* fileManagerClassForURLScheme(NSString* scheme);
    // 0 (silent) unless the user default or the environment variable "TQSFileManagerDebug" says
    // otherwise; read once.
    static unsigned debugLevel();

    // Stores a copy of the URL; a concrete class then checks it.
    [[nodiscard]] virtual bool initWithBaseURL_error(NSURL* baseURL, Ref<NSError>* outError);
    NSURL* baseURL() const { return _baseURL; }

    // Unstarted operations reporting to the target (which may be null), which they hold.
    virtual Ref<TQSAsynchronousOperation> asynchronousReadContentsOfURL_withTarget(
        NSURL* url, TQSFileManagerAsynchronousOperationTarget* target);
    virtual Ref<TQSAsynchronousOperation> asynchronousWriteData_toURL_atomically_withTarget(
        NSData* data, NSURL* url, bool atomically, TQSFileManagerAsynchronousOperationTarget* target);
    // The same with blocks run on the caller's current operation queue; with no block at all the
    // operation has no target.
    Ref<TQSAsynchronousOperation> asynchronousReadContentsOfURL_receiveDataBlock_progressBlock_completionBlock(
        NSURL* url, std::function<void(NSData*)> receiveDataBlock, std::function<void(int64_t)> progressBlock,
        std::function<void(NSError*)> completionBlock);
    Ref<TQSAsynchronousOperation> asynchronousWriteData_toURL_atomically_progressBlock_completionBlock(
        NSData* data, NSURL* url, bool atomically, std::function<void(int64_t)> progressBlock,
        std::function<void(NSError*)> completionBlock);

    // The wished-for URL when nothing is there, else the first free numbered name beside it
    // ("Report 2.txt", "Report 3.txt"...); null when a lookup fails.
    Ref<NSURL> availableURL(NSURL* wishedURL);

    // The operations every concrete manager supplies. A missing item gives a record that does
    // not exist, not an error.
    virtual Ref<TQSFileInfo> fileInfoAtURL_error(NSURL* url, Ref<NSError>* outError);
    // The records of the folder's items (not of the folder); with an extension only names with
    // that extension, without regard to case.
    virtual Ref<NSArray> directoryContentsAtURL_havingExtension_options_error(NSURL* url, NSString* extension,
                                                                             NSUInteger options, Ref<NSError>* outError);
    Ref<NSArray> directoryContentsAtURL_havingExtension_error(NSURL* url, NSString* extension, Ref<NSError>* outError);
    // Every item; each redirect met is appended to the list when one is given.
    virtual Ref<NSArray> directoryContentsAtURL_collectingRedirects_options_error(NSURL* url, NSMutableArray* redirects,
                                                                                 NSUInteger options,
                                                                                 Ref<NSError>* outError);
    virtual Ref<NSData> dataWithContentsOfURL_error(NSURL* url, Ref<NSError>* outError);
    // The URL at which the data now lies.
    virtual Ref<NSURL> writeData_toURL_atomically_error(NSData* data, NSURL* url, bool atomically,
                                                        Ref<NSError>* outError);
    virtual Ref<NSURL> createDirectoryAtURL_attributes_error(NSURL* url, NSDictionary* attributes,
                                                            Ref<NSError>* outError);
    [[nodiscard]] virtual bool moveURL_toURL_error(NSURL* url, NSURL* destination, Ref<NSError>* outError);
    [[nodiscard]] virtual bool deleteURL_error(NSURL* url, Ref<NSError>* outError);

private:
    Ref<NSURL> _baseURL;
};
