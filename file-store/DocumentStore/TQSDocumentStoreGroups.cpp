// Making groups. Moving documents into a group folder is not supported yet: the request is
// answered as cancelled and nothing moves.
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSPathUtilities.h"

// Picks a group name that none of the items' present groups uses, then passes the items and that
// name to the move. fileItems must not be null.
void TQSDocumentStore::makeGroupWithFileItems_completionHandler(NSSet* fileItems, GroupHandler handler) {
    KZFinishPortingLater("Should we rescan before finding an available path, or depend on the caller to know things are up to date?");
    auto groupNames = NSMutableSet::set();
    for (const id& object : *fileItems) {
        // An item at "/docs/Trip.folder/a.txt" adds "Trip.folder" to the names to avoid, extension
        // included. An item whose parent lacks that extension adds nothing.
        Ref<NSString> folder = stringByDeletingLastPathComponent(cast<TQSDocumentStoreFileItem>(object.get())->fileURL()->path());
        if (pathExtension(folder.get())->isEqualToString(NS("folder")))
            groupNames->addObject(lastPathComponent(folder.get()).get());
    }
    NSUInteger counter = 0;
    Ref<NSString> name =
        _availableFileNameAvoidingUsedFileNames_withBaseName_extension_counter(groupNames.get(), NS("Folder"), NS("folder"), &counter);
    moveItems_toFolderNamed_completionHandler(fileItems, name.get(), std::move(handler));
}

void TQSDocumentStore::moveItems_toFolderNamed_completionHandler(NSSet*, NSString*, GroupHandler handler) {
    KZFinishPortingLater("No group support");
    // Called before this method returns, so a caller must be ready for its handler to run at once.
    if (handler)
        handler(nullptr, TQSDocumentStoreUserCancelledError().get());
}
