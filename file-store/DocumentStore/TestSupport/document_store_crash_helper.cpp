// One operation of the document store in a process of its own, for the crash checks that kill it
// at each of its file steps (document_store_crash_check.py builds the tree and judges what a kill
// leaves):
//
//   document_store_crash_helper ROOT OPERATION
//
// The store is made over ROOT/Documents with the application's cloud scope, cloud access on and
// ROOT/home as the application's container (its cloud container, versions and preferences),
// ROOT/tmp as the temporary folder (the bundle of document types is made in ROOT). It waits for the first scan, runs the operation, waits for
// its answer and for the file work it queued, and exits 0 on success, 1 when the operation
// answered an error (printed). The operations:
//   open                    nothing: a new store removes what a crash left staged
//   add0                    adds ROOT/Sources/New.vdoc keeping its name
//   add1 | add2             adds ROOT/Sources/Plan.vdoc replacing Plan.vdoc, or under a free name
//   add-package             adds ROOT/Sources/Album.vpkg under a free name
//   move                    moves Plan.vdoc into the group folder "Trip.folder"
//   rename | rename-case    renames Album.vpkg to "Albums", or Plan.vdoc to "PLAN"
//   delete                  deletes Plan.vdoc
//   inbox-file | inbox-zip  clones ROOT/Inbox/Handed.vdoc or ROOT/Inbox/Handed.zip
//   cloud-in | cloud-out    moves Plan.vdoc into the cloud, or the cloud's Shared.vdoc out of it
//   migrate-copy            copies every local document into the cloud scope
//   migrate-move            moves every cloud document into the local scope
//   prepare-conflicts       gives Plan.vdoc the conflict versions ROOT/Sources/theirs and other
//                           (saved by "Tablet" and "Phone")
//   resolve-1 | resolve-2 | resolve-all
//                           resolves Plan.vdoc keeping theirs; the current one and theirs; theirs,
//                           the current one and the other
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentTypesBundle.h"
#include "file-store/DocumentStore/TestSupport/EveryFileDelegate.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"

namespace {

std::string root;

Ref<NSURL> url(const std::string& relative) {
    return NSURL::fileURLWithPath(NSString::stringWithUTF8String(root + "/" + relative).get());
}

// Runs the main loop until the answer came and the file work queued before it has run.
int await(TQSDocumentStore* store, bool& answered, Ref<NSError>& error) {
    if (!vorn_test::spinRunLoopUntil([&] { return answered; }, 120)) {
        std::fprintf(stderr, "no answer\n");
        return 1;
    }
    bool settled = false;
    store->scanItemsWithCompletionHandler([&] { settled = true; });
    vorn_test::spinRunLoopUntil([&] { return settled; }, 120);
    if (error) {
        std::fprintf(stderr, "%s\n", toPropertyList(error.get())->description()->UTF8String().c_str());
        return 1;
    }
    return 0;
}

Ref<NSFileVersion> conflictSavedBy(NSURL* file, NSString* computer) {
    Ref<NSArray> conflicts = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(file);
    for (const id& object : *conflicts) {
        auto* version = cast<NSFileVersion>(object.get());
        if (version->localizedNameOfSavingComputer()->isEqualToString(computer))
            return version;
    }
    return nullptr;
}

int run(const std::string& operation) {
    document_store_test::EveryFileDelegate delegate;
    bool scanned = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        url("Documents").get(), TQSDocumentStore::defaultUbiquitousScopes().get(), &delegate, [&] { scanned = true; });
    if (!vorn_test::spinRunLoopUntil([&] { return scanned; }, 120)) {
        std::fprintf(stderr, "no first scan\n");
        return 1;
    }
    bool answered = false;
    Ref<NSError> error;
    auto itemHandler = [&](TQSDocumentStoreFileItem*, NSError* failure) {
        answered = true;
        error = failure;
    };
    auto dictionariesHandler = [&](NSDictionary*, NSDictionary* failed) {
        answered = true;
        if (failed->count() > 0)
            error = cast<NSError>(failed->allValues()->objectAtIndex(0));
    };
    auto errorHandler = [&](NSError* failure) {
        answered = true;
        error = failure;
    };
    TQSDocumentStoreFileItem* plan = store->fileItemWithURL(url("Documents/Plan.vdoc").get());
    TQSDocumentStoreScope* cloud = store->defaultUbiquitousScope();
    if (operation == "open") {
        answered = true;
    } else if (operation == "add0" || operation == "add1" || operation == "add2") {
        store->addDocumentWithScope_inFolderNamed_fromURL_option_completionHandler(
            store->localScope(), nullptr, url(operation == "add0" ? "Sources/New.vdoc" : "Sources/Plan.vdoc").get(),
            operation.back() - '0', itemHandler);
    } else if (operation == "add-package") {
        store->addDocumentWithScope_inFolderNamed_fromURL_option_completionHandler(
            store->localScope(), nullptr, url("Sources/Album.vpkg").get(), TQSDocumentStore::TQSDocumentStoreAddWithUniqueName,
            itemHandler);
    } else if (operation == "move") {
        store->moveDocumentFromURL_toScope_inFolderNamed_completionHandler(url("Documents/Plan.vdoc").get(), store->localScope(),
                                                                           NS("Trip.folder"), itemHandler);
    } else if (operation == "rename" || operation == "rename-case") {
        bool package = operation == "rename";
        TQSDocumentStoreFileItem* item = package ? store->fileItemWithURL(url("Documents/Album.vpkg").get()) : plan;
        store->renameFileItem_baseName_fileType_completionQueue_handler(
            item, package ? NS("Albums") : NS("PLAN"), package ? NS("com.example.vpkg") : NS("com.example.vdoc"),
            NSOperationQueue::mainQueue(), [&](NSURL*, NSError* failure) { errorHandler(failure); });
    } else if (operation == "delete") {
        store->deleteItem_completionHandler(plan, errorHandler);
    } else if (operation == "inbox-file" || operation == "inbox-zip") {
        store->cloneInboxItem_completionHandler(url(operation == "inbox-file" ? "Inbox/Handed.vdoc" : "Inbox/Handed.zip").get(),
                                                itemHandler);
    } else if (operation == "cloud-in" || operation == "cloud-out") {
        bool in = operation == "cloud-in";
        TQSDocumentStoreFileItem* item =
            in ? plan : store->fileItemWithURL(NSURL::fileURLWithPath(NSString::stringWithFormat(
                                                   NS("%@/Shared.vdoc"), cloud->documentsURL(nullptr)->path()).get()).get());
        store->moveFileItems_toCloud_completionHandler(NSSet::setWithObject(item).get(), in, itemHandler);
    } else if (operation == "migrate-copy") {
        store->migrateDocumentsInScope_toScope_byMoving_completionHandler(store->localScope(), cloud, false, dictionariesHandler);
    } else if (operation == "migrate-move") {
        store->migrateDocumentsInScope_toScope_byMoving_completionHandler(cloud, store->localScope(), true, dictionariesHandler);
    } else if (operation == "prepare-conflicts") {
        for (const char* computer : {"Tablet", "Phone"}) {
            Ref<NSURL> contents = url(std::string("Sources/") + (computer == std::string("Tablet") ? "theirs" : "other"));
            if (!FileVersionStore::addVersion(url("Documents/Plan.vdoc").get(), contents.get(),
                                              NSString::stringWithUTF8String(computer).get(), NSDate::date().get(), true, &error))
                break;
        }
        answered = true;
    } else if (operation.rfind("resolve-", 0) == 0) {
        Ref<NSURL> file = url("Documents/Plan.vdoc");
        Ref<NSFileVersion> current = NSFileVersion::currentVersionOfItemAtURL(file.get());
        Ref<NSFileVersion> theirs = conflictSavedBy(file.get(), NS("Tablet"));
        Ref<NSFileVersion> other = conflictSavedBy(file.get(), NS("Phone"));
        if (!current || !theirs || !other) {
            std::fprintf(stderr, "the conflict versions are missing\n");
            return 1;
        }
        Ref<NSArray> kept = operation == "resolve-1"   ? NSArray::arrayWithObject(theirs.get())
                            : operation == "resolve-2" ? NSArray::arrayWithObjects({current.get(), theirs.get()})
                                                       : NSArray::arrayWithObjects({theirs.get(), current.get(), other.get()});
        store->resolveConflictForFileURL_keepingFileVersions_completionHandler(file.get(), kept.get(), errorHandler);
    } else {
        std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
        return 2;
    }
    return await(store.get(), answered, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: document_store_crash_helper ROOT OPERATION\n");
        return 2;
    }
    root = argv[1];
    setenv("VORNIX_HOME", (root + "/home").c_str(), 1);
    unsetenv("VORNIX_CLOUD");
    // The bundle's folder outlives the process: it goes into the tree, apart from the
    // temporary folder the operations use.
    setenv("TMPDIR", root.c_str(), 1);
    document_store_test::useDocumentTypes(true);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    return run(argv[2]);
}
