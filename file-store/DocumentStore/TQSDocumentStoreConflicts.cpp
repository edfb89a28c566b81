// Resolving the conflicting cloud versions of a file. The further kept versions are written as
// new files first, each staged and renamed to a free name without replacing; only then is the
// file replaced by the first kept version, so a current version kept under a new name is on disk
// before it is overwritten. Versions are marked resolved once every kept one is written.
#include <cerrno>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"

// Writes the versions of a conflicted file that the user keeps, then settles the conflict. The
// resolving method picks a free name for each kept version after the first and calls the replace
// method for it with replacing off. It ends by putting the first version in the file's place, with
// replacing on. Both ways of writing report a false result with an error, and the first failure
// that is not a taken name ends the run before any version is marked resolved. The file work goes
// through the store's asynchronous file access, and the handler is called on the main queue.
bool TQSDocumentStore::_replaceURL_withVersion_replacing_error(NSURL* url, NSFileVersion* version, bool replacing,
                                                               Ref<NSError>* outError) {
    Ref<NSError> error;
    bool replaced = false;
    if (replacing) {
        // The version's replacement is itself a coordinated write for replacing.
        replaced = version->replaceItemAtURL_options_error(url, 0, &error) != nullptr;
    } else {
        auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(url, 0, &error, [&](NSURL* newURL) {
            // A new file never lands over another: staged whole, then renamed without replacing.
            std::string folder = stringByDeletingLastPathComponent(newURL->path())->UTF8String();
            std::string staged = TQSDocumentStoreStageCopy(version->URL()->path()->UTF8String(), folder,
                                                           lastPathComponent(newURL->path())->UTF8String());
            // A failed staging gives an empty path, and the rename is then skipped, so errno still
            // tells why the copy failed.
            replaced = !staged.empty() && TQSDocumentStoreRenameNoReplace(staged, newURL->path()->UTF8String());
            // The error is built from errno before the staging cleanup below, whose own file calls
            // could change it.
            if (!replaced)
                error = NSFileSystemError(errno, newURL->path(), true);
            else
                TQSDocumentStoreSyncFolder(folder);
            if (!staged.empty())
                TQSDocumentStoreEndStaging(staged);
        });
    }
    // Also reached when coordination itself fails: the block then never ran and the flag kept its
    // first value.
    if (!replaced) {
        NSLog(NS("Error replacing %@ with version %@: %@"), url, version,
              outError ? toPropertyList(error.get()).get() : (NSObject*)NS("???"));
        if (outError)
            *outError = error;
    }
    return replaced;
}

void TQSDocumentStore::resolveConflictForFileURL_keepingFileVersions_completionHandler(NSURL* url, NSArray* versions,
                                                                                       ErrorHandler handler) {
    // The block runs after this call has returned, so it holds its own references to the URL and
    // the versions.
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), url = Ref<NSURL>(url),
                                             versions = Ref<NSArray>(versions), handler] {
        Ref<NSError> error = self->_resolveConflictForFileURL_keepingFileVersions(url.get(), versions.get());
        if (handler)
            NSOperationQueue::mainQueue()->addOperationWithBlock([handler, error] { handler(error.get()); });
    });
}

// Returns null on success. The array needs at least one version, because index 0 is read whatever
// the count.
Ref<NSError> TQSDocumentStore::_resolveConflictForFileURL_keepingFileVersions(NSURL* url, NSArray* versions) {
    // Current version and conflicts are read before anything is written, so the steps below work
    // from the state at the start.
    Ref<NSFileVersion> current = NSFileVersion::currentVersionOfItemAtURL(url);
    Ref<NSArray> conflicts = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url);
    Ref<NSError> error;
    if (versions->count() > 1) {
        Ref<NSMutableSet> used = _copyCurrentlyUsedFileNames(nullptr);
        Ref<NSString> name = lastPathComponent(url->path());
        Ref<NSString> extension = pathExtension(name.get());
        Ref<NSString> baseName;
        NSInteger split = 0;
        // For "Report 3.vdoc" the extension is "vdoc", the base "Report" and the counter 3. Base
        // and counter are shared by all further versions, so the search for names carries on from
        // one version to the next.
        splitName_andCounter(stringByDeletingPathExtension(name.get()).get(), &baseName, &split);
        NSUInteger counter = NSUInteger(split);
        Ref<NSString> folder = stringByDeletingLastPathComponent(url->path());
        for (NSUInteger index = 1; index < versions->count(); ++index) {
            auto* version = cast<NSFileVersion>(versions->objectAtIndex(index));
            for (;;) {
                Ref<NSString> free = _availableFileNameAvoidingUsedFileNames_withBaseName_extension_counter(
                    used.get(), baseName.get(), extension.get(), &counter);
                // Added before the write is tried, so neither a retry nor the next version is
                // offered this name again.
                used->addObject(free.get());
                Ref<NSURL> target = NSURL::fileURLWithPath(stringByAppendingPathComponent(folder.get(), free.get()).get());
                error = nullptr;
                if (_replaceURL_withVersion_replacing_error(target.get(), version, false, &error))
                    break;
                // A name taken since the names were read: the next free one.
                auto* underlying = error ? cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey)) : nullptr;
                // Only a taken name is worth another try. Other failures return here, with the
                // original file not yet replaced and the conflicts still unresolved; copies
                // written in earlier rounds stay.
                if (!underlying || underlying->code() != EEXIST)
                    return error;
            }
        }
    }
    auto* first = cast<NSFileVersion>(versions->objectAtIndex(0));
    // Two objects can stand for the same version, so persistent identifiers are compared when the
    // pointers differ. If the first kept version is the current one, the file already has the
    // right contents and is left alone. If an identifier is missing, the versions count as
    // different and the replacement is made.
    if (first != current.get() && !(current && first->persistentIdentifier() && current->persistentIdentifier() &&
                                    first->persistentIdentifier()->isEqualToString(current->persistentIdentifier())) &&
        !_replaceURL_withVersion_replacing_error(url, first, true, &error))
        return error;
    // Every conflict read at the start is marked, including those not kept. One that turns up
    // during the writes is not in this list and stays unresolved.
    for (const id& conflict : *conflicts)
        cast<NSFileVersion>(conflict.get())->setResolved(true);
    return nullptr;
}
