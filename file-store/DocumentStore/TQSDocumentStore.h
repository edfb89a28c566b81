#pragma once
// The library of an application's documents: the files of its local documents folder and, with
// cloud access, of its cloud containers' documents folders. It keeps one file item per document
// and one group item per group folder (a folder with the extension "folder"), publishes them in
// the observable sets "fileItems" and "topLevelItems", and runs all of its file work on one
// serial queue, "TQSDocumentStore file actions", so that file work of one store never overlaps.
//
// Public operations, the sets and their change notices belong to the main thread. A scan walks
// the scopes on the serial queue and merges on the main queue; the merge keeps the item objects
// of files it already knew (so pickers keep their views) and replaces a set only when its
// contents changed.
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file-store/DocumentStore/TQSDocumentStoreDelegate.h"
#include "file-store/DocumentStore/TQSDocumentStoreScope.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMetadataQuery.h"
#include "platform/Foundation/NSOperationQueue.h"

class TQSDocumentStoreGroupItem;

inline constexpr NSString* TQSDocumentStoreFileItemContentsChangedNotification = NS("TQSDocumentStoreFileItemContentsChanged");
inline constexpr NSString* TQSDocumentStoreFileItemFinishedDownloadingNotification =
    NS("TQSDocumentStoreFileItemFinishedDownloading");
inline constexpr NSString* TQSDocumentStoreFileItemInfoKey = NS("fileItem");

class TQSDocumentStore : public TQObject {
    VORN_DECLARE_CLASS(TQSDocumentStore)
public:
    using Action = std::function<void()>;

    // Makes the store and requests its first scan; the handler runs on the main thread after the
    // first merge. The delegate is not owned: it outlives the store.
    [[nodiscard]] static Ref<TQSDocumentStore> initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        NSURL* directoryURL, NSArray* containerScopes, TQSDocumentStoreDelegate* delegate, Action handler);
    TQSDocumentStore(NSURL* directoryURL, NSArray* containerScopes, TQSDocumentStoreDelegate* delegate);
    ~TQSDocumentStore() override;

    // The user's documents folder, standardized; made when missing, computed once.
    static NSURL* userDocumentsDirectoryURL();
    // A container URL exists, and the user answered the cloud question with yes.
    static bool isUbiquityAccessEnabled();
    // "Inbox" is the last path component of the URL or of its folder.
    static bool isURLInInbox(NSURL* url);

    TQSDocumentStoreDelegate* delegate() const { return _nonretained_delegate; }
    NSSet* fileItems() const { return _fileItems; }
    NSSet* topLevelItems() const { return _topLevelItems; }
    NSArray* ubiquitousScopes() const { return _ubiquitousScopes; }
    TQSDocumentStoreScope* localScope() const { return _localScope; }
    NSUInteger metadataUpdateVersionNumber() const { return _metadataUpdateVersionNumber; }
    bool hasFinishedInitialMetdataQuery() const { return !_metadataQuery || _metadataInitialScanFinished; }
    bool hasDocuments() const { return _fileItems->count() > 0; }
    Ref<NSString> documentTypeForNewFiles();

    // File work, run one at a time on the serial queue.
    void performAsynchronousFileAccessUsingBlock(Action action);
    // Runs the action on the caller's operation queue once the file work queued before it has
    // run; a caller outside any queue gets it on the serial queue.
    void afterAsynchronousFileAccessFinishes(Action action);

    // Requests a scan; the action runs on the main thread after its merge. Requests made while a
    // scan runs or while scans are deferred wait, and each starts one further scan.
    void scanItemsWithCompletionHandler(Action action);
    void startDeferringScanRequests();
    void stopDeferringScanRequests(Action action);
    // Runs on the main thread once the first complete scan is done and the file work queued
    // before it has run.
    void addAfterInitialDocumentScanAction(Action action);
    void addAfterMetadataUpdateAction(Action action);

    TQSDocumentStoreFileItem* fileItemWithURL(NSURL* url) const;
    TQSDocumentStoreFileItem* fileItemNamed(NSString* name) const;
    TQSDocumentStoreScope* scopeForFileURL(NSURL* url) const;
    static Ref<NSString> folderNameForFileURL(NSURL* url);
    TQSDocumentStoreScope* scopeForFileName_inFolder(NSString* fileName, NSString* folderName) const;
    TQSDocumentStoreScope* _defaultScope() const;
    TQSDocumentStoreScope* defaultUbiquitousScope() const;

    void applicationWillEnterForegroundWithCompletionHandler(Action action);

    // Relayed from file items, on the main thread.
    void _fileWithURL_andDate_didMoveToURL(NSURL* oldURL, NSDate* date, NSURL* newURL);
    void _fileItem_didGainVersion(TQSDocumentStoreFileItem* item, NSFileVersion* version);
    void _fileItemFinishedDownloading(TQSDocumentStoreFileItem* item);

    // What one walk found.
    struct ScannedFile {
        std::string path;
        Ref<NSDate> date;
        std::string key;
        bool ubiquitous;
    };

private:
    void _scanItems(Action action);
    std::vector<Ref<TQSDocumentStoreScope>> _scanItemsScopes() const;
    void _mergeScannedFiles(const std::vector<ScannedFile>& scanned, Action action);
    Ref<NSSet> _mergeFileItems(const std::vector<ScannedFile>& scanned);
    void _mergeGroups(NSSet* fileItems);
    Ref<TQSDocumentStoreFileItem> _newFileItemForURL_date(NSURL* url, NSDate* date);
    void _flushAfterInitialDocumentScanActions();
    void _performActions(std::vector<Action> actions);
    void _invalidateItems();

    TQSDocumentStoreDelegate* _nonretained_delegate;
    bool _lastNotifiedUbiquityEnabled = false;
    Ref<NSMetadataQuery> _metadataQuery;
    bool _metadataInitialScanFinished = false;
    std::vector<Action> _afterInitialDocumentScanActions;
    std::vector<Action> _afterMetadataUpdateActions;
    NSUInteger _metadataUpdateVersionNumber = 0;
    bool _isScanningItems = false;
    NSUInteger _deferScanRequestCount = 0;
    std::vector<Action> _deferredScanCompletionHandlers;
    Ref<NSMutableSet> _fileItems = NSMutableSet::set();
    Ref<NSDictionary> _groupItemByName = NSDictionary::dictionary();
    Ref<NSMutableSet> _topLevelItems = NSMutableSet::set();
    Ref<NSMutableSet> _ubiquitiousFileItemsToAutomaticallyDownload = NSMutableSet::set();
    Ref<NSOperationQueue> _actionOperationQueue = make<NSOperationQueue>();
    Ref<NSArray> _ubiquitousScopes;
    Ref<TQSDocumentStoreScope> _localScope;
    // The path key of each file item with the URL it was worked out for: a rescan resolves
    // only the paths of items that moved.
    std::unordered_map<const TQSDocumentStoreFileItem*, std::pair<Ref<NSURL>, std::string>> _pathKeyByItem;
};
