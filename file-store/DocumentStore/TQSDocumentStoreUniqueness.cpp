// After every merge, documents that show the same name get unique file names: of each set of
// same-named documents the first (cloud before local, outside group folders before inside, then
// by URL) keeps its name and the others are renamed one after another on the serial queue, so
// each target is chosen with the renames before it already on disk.
#include <algorithm>
#include <map>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSOperation.h"
#include "platform/Foundation/NSPathUtilities.h"

namespace {

// Only the folder directly around the file counts: "/d/Trip.folder/a.vdoc" is grouped,
// "/d/Trip.folder/Sub/a.vdoc" is not. The extension is compared with its case, so "Trip.FOLDER"
// does not match here.
bool isInGroupFolder(NSURL* url) {
    return pathExtension(stringByDeletingLastPathComponent(url->path()).get())->isEqualToString(NS("folder"));
}

}  // namespace

NSOperationQueue* TQSDocumentStore::notificationCompletionQueue() {
    // One queue serves all stores. A static local is initialised once, even when several threads
    // make the first call together.
    static NSOperationQueue* const queue = [] {
        NSOperationQueue* made = immortal(make<NSOperationQueue>());
        made->setName(NS("TQSFileStore notification completion notification queue"));
        return made;
    }();
    return queue;
}

void TQSDocumentStore::_checkFileItemsForUniqueFileNames() {
    // Renames still under way would show up here as duplicates again, so a check that comes during
    // them does nothing.
    if (_isRenamingForUniqueness)
        return;
    // Names are keyed by their exact UTF-16 text, so "a" and "A" count as different; items without
    // a name share the empty key.
    std::map<std::u16string, std::vector<Ref<TQSDocumentStoreFileItem>>> itemsByName;
    for (const id& object : *_fileItems) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        Ref<NSString> name = item->name();
        itemsByName[std::u16string(name ? name->characters() : std::u16string_view())].emplace_back(item);
    }
    std::vector<Ref<NSOperation>> renamings;
    for (auto& [name, items] : itemsByName)
        if (items.size() > 1)
            renamings.push_back(_renameFileItemsToHaveUniqueFileNames_withScope(items, defaultUbiquitousScope()));
    if (renamings.empty())
        return;
    // This operation waits for the completion of each set, so the flag falls once, after the last
    // of them, and through the main queue.
    Ref<NSBlockOperation> done = NSBlockOperation::blockOperationWithBlock([self = TQSDocumentStoreMainThreadReference(this)] {
        NSOperationQueue::mainQueue()->addOperationWithBlock([self] { self->_isRenamingForUniqueness = false; });
    });
    for (const Ref<NSOperation>& renaming : renamings)
        done->addDependency(renaming.get());
    notificationCompletionQueue()->addOperation(done.get());
}

Ref<NSOperation> TQSDocumentStore::_renameFileItemsToHaveUniqueFileNames_withScope(
    std::vector<Ref<TQSDocumentStoreFileItem>> items, TQSDocumentStoreScope*) {
    // Raised at once rather than inside the block, so that a check made before the block gets to
    // run already sees it.
    _isRenamingForUniqueness = true;
    // An empty operation that stands for the whole set. It is returned before its dependencies are
    // known, which works because it is queued only after the last one has been added.
    Ref<NSBlockOperation> completion = NSBlockOperation::blockOperationWithBlock([] {});
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), items = std::move(items), completion]() mutable {
        struct Keyed {
            Ref<TQSDocumentStoreFileItem> item;
            Ref<NSURL> url;
            bool local;
            bool grouped;
        };
        std::vector<Keyed> sorted;
        for (Ref<TQSDocumentStoreFileItem>& item : items) {
            Ref<NSURL> url = item->fileURL();
            TQSDocumentStoreScope* scope = self->scopeForFileURL(url.get());
            // A file without a scope is ranked as local, behind the cloud files.
            sorted.push_back({std::move(item), url, !scope || !scope->isUbiquitous(), isInGroupFolder(url.get())});
        }
        // Place is compared before grouping, so a cloud file in a group folder still comes ahead
        // of a local file outside one. The URL text settles what is left and keeps the order the
        // same from run to run.
        std::sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
            if (a.local != b.local)
                return !a.local;
            if (a.grouped != b.grouped)
                return !a.grouped;
            return a.url->absoluteString()->compare(b.url->absoluteString()) == NSOrderedAscending;
        });
        // Index 0 keeps its name; of three items, those at 1 and 2 are renamed.
        for (size_t index = 1; index < sorted.size(); ++index) {
            TQSDocumentStoreFileItem* item = sorted[index].item.get();
            Ref<NSURL> target = self->_renameTargetURLForFileItem_usedFilenames_counter(item, nullptr, nullptr);
            Ref<NSOperation> renaming = self->_performCoordinatedRenameOfFileItem_sourceURL_destinationURL_completionQueue_handler(
                item, sorted[index].url.get(), target.get(), notificationCompletionQueue(),
                [item = sorted[index].item, target](NSURL* url, NSError* error) {
                    // A failed rename is only logged. The loop does not look at the outcome and
                    // goes on with the next item.
                    if (!url)
                        NSLog(NS("Error performing rename for uniqueness of %@ to %@: %@"), item->shortDescription().get(),
                              target.get(), toPropertyList(error).get());
                });
            completion->addDependency(renaming.get());
        }
        // Queued any earlier, the operation could finish before the renames it stands for.
        notificationCompletionQueue()->addOperation(completion.get());
    });
    return completion;
}

Ref<NSURL> TQSDocumentStore::_renameTargetURLForFileItem_usedFilenames_counter(TQSDocumentStoreFileItem* item, NSSet*, NSUInteger*) {
    Ref<NSURL> url = item->fileURL();
    Ref<NSString> folder = stringByDeletingLastPathComponent(url->path());
    Ref<NSString> name = lastPathComponent(url->path());
    Ref<NSString> extension = pathExtension(name.get());
    Ref<NSString> stem = stringByDeletingPathExtension(name.get());
    // The group's name goes into the stem: "A.vdoc" in "Trip.folder" starts from "A (Trip)". The
    // file itself stays in its folder, since the same folder is passed on below.
    if (isInGroupFolder(url.get()))
        stem = NSString::stringWithFormat(NS("%@ (%@)"), stem.get(), stringByDeletingPathExtension(lastPathComponent(folder.get()).get()).get());
    Ref<NSString> baseName;
    NSInteger split = 0;
    // A counter already in the stem is split off first, so the search for a free name carries on
    // from it instead of adding a second one.
    splitName_andCounter(stem.get(), &baseName, &split);
    NSUInteger counter = NSUInteger(split);
    return _availableURLInDirectoryAtURL_baseName_extension_counter_scope(NSURL::fileURLWithPath(folder.get()).get(), baseName.get(),
                                                                          extension.get(), &counter, scopeForFileURL(url.get()));
}
