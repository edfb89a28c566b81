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
#include "foundation/Network/TQNetReachability.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMetadataQuery.h"
#include "platform/Foundation/NSOperationQueue.h"

class NSNotification;
class TQSDocumentStoreGroupItem;
class YJUnzipArchive;

inline constexpr NSString* TQSDocumentStoreFileItemContentsChangedNotification = NS("TQSDocumentStoreFileItemContentsChanged");
inline constexpr NSString* TQSDocumentStoreFileItemFinishedDownloadingNotification =
    NS("TQSDocumentStoreFileItemFinishedDownloading");
inline constexpr NSString* TQSDocumentStoreFileItemInfoKey = NS("fileItem");
inline constexpr NSString* TQSDocumentStoreUbiquityEnabledChangedNotification = NS("TQSDocumentStoreUbiquityEnabledChanged");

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
    // Cloud access: the default cloud scope's container, asked of the platform on every call;
    // the user's answer is kept in the preference "TQSDocumentStoreUserWantsUbiquity".
    static Ref<NSURL> _ubiquityContainerURL();
    static bool canPromptForUbiquityAccess();
    // True while the user has not answered; without a container the answer is forgotten, so
    // that the question comes again once there is one.
    static bool shouldPromptForUbiquityAccess();
    static void didPromptForUbiquityAccessWithResult(bool wantsUbiquity);
    // A container URL exists, and the user answered the cloud question with yes.
    static bool isUbiquityAccessEnabled();
    // The default cloud scope, or empty when there is none.
    static Ref<NSArray> defaultUbiquitousScopes();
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

    // The metadata query stops in the background; back in the foreground it starts again, and the
    // action waits for its first gathering's scan.
    void applicationDidEnterBackground();
    void applicationWillEnterForegroundWithCompletionHandler(Action action);

    // The metadata query over the cloud documents, running while cloud access is enabled; its
    // first gathering and each update request a scan. Main thread.
    void _startMetadataQuery();
    void _stopMetadataQuery();
    void _metadataQueryDidStartGatheringNotification(NSNotification* notification);
    void _metadataQueryDidGatheringProgressNotification(NSNotification* notification);
    void _metadataQueryDidFinishGatheringNotification(NSNotification* notification);
    void _metadataQueryDidUpdateNotification(NSNotification* notification);
    void _ubiquityAllowedPreferenceChanged(NSNotification* notification);
    // Posts TQSDocumentStoreUbiquityEnabledChangedNotification when access changed since last told.
    void _postUbiquityEnabledChangedIfNeeded();

    // Automatic downloads, one at a time, main thread.
    void _possiblyEnqueueDownloadRequestForNewlyAddedUbiquitousFileItem_metadataItem(TQSDocumentStoreFileItem* item,
                                                                                    NSMetadataItem* metadataItem);
    void _requestDownloadOfUbiquitousItem();

    // Relayed from file items, on the main thread.
    void _fileWithURL_andDate_didMoveToURL(NSURL* oldURL, NSDate* date, NSURL* newURL);
    void _fileWithURL_andDate_didCopyToURL_andDate(NSURL* sourceURL, NSDate* sourceDate, NSURL* copyURL, NSDate* copyDate);
    void _fileItem_didGainVersion(TQSDocumentStoreFileItem* item, NSFileVersion* version);
    void _fileItemFinishedDownloading(TQSDocumentStoreFileItem* item);

    // Operations on documents. Add, move and create answer on the main thread.
    using ItemHandler = std::function<void(TQSDocumentStoreFileItem* item, NSError* error)>;
    using URLHandler = std::function<void(NSURL* url, NSError* error)>;
    using ErrorHandler = std::function<void(NSError* error)>;
    enum AddOption : NSInteger {
        TQSDocumentStoreAddKeepingName = 0,
        TQSDocumentStoreAddReplacingExisting = 1,
        TQSDocumentStoreAddWithUniqueName = 2,
    };
    void addDocumentWithScope_inFolderNamed_fromURL_option_completionHandler(TQSDocumentStoreScope* scope, NSString* folderName,
                                                                             NSURL* fromURL, NSInteger option,
                                                                             ItemHandler handler);
    void addDocumentWithScope_inFolderNamed_baseName_fromURL_option_completionHandler(
        TQSDocumentStoreScope* scope, NSString* folderName, NSString* baseName, NSURL* fromURL, NSInteger option,
        ItemHandler handler);
    void moveDocumentFromURL_toScope_inFolderNamed_completionHandler(NSURL* fromURL, TQSDocumentStoreScope* scope,
                                                                     NSString* folderName, ItemHandler handler);
    void deleteItem_completionHandler(TQSDocumentStoreFileItem* item, ErrorHandler handler);
    // Answers on the completion queue; without one, no completion is called.
    void renameFileItem_baseName_fileType_completionQueue_handler(TQSDocumentStoreFileItem* item, NSString* baseName,
                                                                  NSString* fileType, NSOperationQueue* completionQueue,
                                                                  URLHandler handler);
    using GroupHandler = std::function<void(NSObject* result, NSError* error)>;
    void makeGroupWithFileItems_completionHandler(NSSet* fileItems, GroupHandler handler);
    void moveItems_toFolderNamed_completionHandler(NSSet* items, NSString* folderName, GroupHandler handler);

    // New documents, named from the delegate's base name ("My Document" without one) and the
    // type's extension; a type without an extension is a programmer error.
    Ref<NSURL> urlForNewDocumentOfType(NSString* fileType);
    Ref<NSURL> urlForNewDocumentWithName_ofType(NSString* name, NSString* fileType);
    void createNewDocument(ItemHandler handler);
    // Serial queue: the document moved into the default cloud scope or out to the local scope
    // under its own name, never over another file; out of the cloud only when downloaded and
    // without conflicts (errors 13 and 14).
    Ref<NSURL> _moveURL_toCloud_error(NSURL* url, bool toCloud, Ref<NSError>* outError);
    // Each item's file in turn, stopping at the first failure; the handler gets the item that
    // failed and its error (none when all moved) on the main thread.
    void moveFileItems_toCloud_completionHandler(NSSet* fileItems, bool toCloud, ItemHandler handler);
    // Each URL into the scope's documents folder, or into the folder of that name in it (made when
    // missing), under its own name; the handler gets source URL to new URL and source URL to error
    // on the main thread, after a scan.
    using MigrationHandler = std::function<void(NSDictionary* migrated, NSDictionary* failed)>;
    void moveItemsAtURLs_toCloudFolderInScope_withName_completionHandler(NSArray* urls, TQSDocumentStoreScope* scope,
                                                                         NSString* name, MigrationHandler handler);

    // Every document of the source scope into the destination scope under a free name; cloud
    // documents not downloaded or with conflicts stay. The handler gets source URL to new URL and
    // source URL to error, on the main thread.
    void migrateDocumentsInScope_toScope_byMoving_completionHandler(TQSDocumentStoreScope* sourceScope,
                                                                    TQSDocumentStoreScope* destinationScope, bool byMoving,
                                                                    MigrationHandler handler);
    void _migrateFile_toFolder_byMoving_usedNames_migrated_failed(NSURL* url, NSURL* destinationFolder, bool fromCloud,
                                                                  bool byMoving, NSMutableSet* used, NSMutableDictionary* migrated,
                                                                  NSMutableDictionary* failed);

    // Keeps the versions, the first at the file's URL and the others as new files under free
    // names beside it, then marks the conflicts resolved; the handler runs on the main thread.
    void resolveConflictForFileURL_keepingFileVersions_completionHandler(NSURL* url, NSArray* versions, ErrorHandler handler);
    Ref<NSError> _resolveConflictForFileURL_keepingFileVersions(NSURL* url, NSArray* versions);
    bool _replaceURL_withVersion_replacing_error(NSURL* url, NSFileVersion* version, bool replacing, Ref<NSError>* outError);

    // Handed-over documents: a file of the "Inbox" folder, or a zip archive of one document there,
    // is added to the default scope under a free name; the completion runs on the main thread.
    static bool isZipUTI(NSString* fileType);
    void cloneInboxItem_completionHandler(NSURL* url, ItemHandler handler);
    bool deleteInbox(Ref<NSError>* outError);
    // Error 10 unless the archive holds one document (its "__MACOSX" tree aside) and every entry
    // name stays inside the folder it is written to.
    Ref<NSString> _singleTopLevelEntryNameInArchive_directory_error(YJUnzipArchive* archive, bool* outDirectory,
                                                                    Ref<NSError>* outError);
    Ref<NSString> _fileTypeForDocumentInArchive_error(YJUnzipArchive* archive, Ref<NSError>* outError);

    // Main thread, after every merge: documents showing one name get unique file names.
    void _checkFileItemsForUniqueFileNames();
    Ref<NSOperation> _renameFileItemsToHaveUniqueFileNames_withScope(std::vector<Ref<TQSDocumentStoreFileItem>> items,
                                                                     TQSDocumentStoreScope* scope);
    // The used names and counter are not consulted: the name is chosen against the disk.
    Ref<NSURL> _renameTargetURLForFileItem_usedFilenames_counter(TQSDocumentStoreFileItem* item, NSSet* usedFilenames,
                                                                 NSUInteger* counter);
    // Where uniqueness renames report and their completions run.
    static NSOperationQueue* notificationCompletionQueue();

    // Serial queue: the operation on the item's presenter queue that reports the outcome.
    Ref<NSOperation> _performCoordinatedRenameOfFileItem_sourceURL_destinationURL_completionQueue_handler(
        TQSDocumentStoreFileItem* item, NSURL* sourceURL, NSURL* destinationURL, NSOperationQueue* completionQueue,
        URLHandler handler);

    // Serial queue: the names of the scopes' documents as the disk holds them now.
    Ref<NSMutableSet> _copyCurrentlyUsedFileNames_ignoringFileURL(TQSDocumentStoreScope* scope, NSURL* ignoredURL);
    Ref<NSMutableSet> _copyCurrentlyUsedFileNames(TQSDocumentStoreScope* scope);
    void _addCurrentlyUsedFileNames_inScope_ignoringFileURL(NSMutableSet* names, TQSDocumentStoreScope* scope,
                                                            NSURL* ignoredURL);
    static Ref<NSString> _availableFileNameAvoidingUsedFileNames_withBaseName_extension_counter(
        NSSet* usedFileNames, NSString* baseName, NSString* extension, NSUInteger* counter);
    Ref<NSString> _availableFileNameWithBaseName_extension_counter_scope(NSString* baseName, NSString* extension,
                                                                         NSUInteger* counter, TQSDocumentStoreScope* scope);
    Ref<NSURL> _availableURLInDirectoryAtURL_baseName_extension_counter_scope(NSURL* directoryURL, NSString* baseName,
                                                                              NSString* extension, NSUInteger* counter,
                                                                              TQSDocumentStoreScope* scope);
    Ref<NSURL> _availableURLWithFileName(NSString* fileName);
    Ref<NSURL> _urlForScope_folderName_fileName_error(TQSDocumentStoreScope* scope, NSString* folderName,
                                                      NSString* fileName, Ref<NSError>* outError);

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
    void _registerFileAtURL_ubiquitous_completion(NSURL* url, bool ubiquitous, const ItemHandler& handler);
    Ref<NSURL> _addCopyOfURL_scope_folderName_baseName_option_added_error(NSURL* source, TQSDocumentStoreScope* scope,
                                                                          NSString* folderName, NSString* baseName,
                                                                          NSInteger option, bool* outIgnored,
                                                                          Ref<NSError>* outError);
    Ref<NSURL> _moveURL_toScope_folderName_error(NSURL* source, TQSDocumentStoreScope* scope, NSString* folderName,
                                                 Ref<NSError>* outError);

    TQSDocumentStoreDelegate* _nonretained_delegate;
    bool _lastNotifiedUbiquityEnabled = false;
    Ref<NSMetadataQuery> _metadataQuery;
    Ref<TQNetReachability> _netReachability;
    bool _metadataInitialScanFinished = false;
    std::vector<Action> _afterInitialDocumentScanActions;
    std::vector<Action> _afterMetadataUpdateActions;
    NSUInteger _metadataUpdateVersionNumber = 0;
    bool _isScanningItems = false;
    bool _isRenamingForUniqueness = false;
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
