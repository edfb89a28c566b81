#pragma once
// A file attached to a task, context, folder or perspective (entity "Attachment"), kept in the
// transaction zips of the document. The database holds only its name, preview and the name of
// the transaction whose zip holds its files under "data/<identifier>/"; until a save writes them,
// its zip members hold the new content.
#include "model/TQMDatedObject.h"

class NSFileWrapper;
class YJUnzipArchive;
class YJUnzipEntry;
class TQMDataStore;

enum : NSInteger {
    // The attachment's files cannot be found.
    TQMModelErrorAttachmentNotFound = 13,
};

class TQMAttachmentClassOperations : public TQMObjectClassOperations {
public:
    // Adds "containingTransactionHint", which each device works out for itself.
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMAttachment : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMAttachment)
public:
    // A new attachment of a task, folder or perspective holding the data as one file of the
    // name; null (nothing inserted) for any other owner.
    static Ref<TQMAttachment> insertAttachmentWithOwner_name_flatFileContents(VYVObject* owner, NSString* name,
                                                                              NSData* contents);

    // The files as one member made from the wrapper; an attachment without a name takes the
    // wrapper's.
    void setOriginalFileWrapper(NSFileWrapper* wrapper);
    NSFileWrapper* originalFileWrapper();
    // A wrapper from its serialized form, or else one file "attachment" holding the data.
    void setSerializedFileWrapper(NSData* data);
    void setFlatFileContents_withName_andDate(NSData* contents, NSString* name, NSDate* date);
    void setRootZipMembers(NSArray* members);
    NSArray* rootZipMembers();

    // The task, else the context, else the folder, else the perspective.
    VYVObject* owner();
    VYVObject* ownerIfPresent() { return owner(); }

    // The zip of the transaction named by the hint, from the cache (transaction name to archive)
    // when it holds it, else opened through the store and added to the cache.
    Ref<YJUnzipArchive> findUnzipArchiveWithCache_error(NSMutableDictionary* cache, Ref<NSError>* outError);
    Ref<YJUnzipArchive> findUnzipArchive(Ref<NSError>* outError);
    // The archive's entries under the attachment's data prefix; null without a store.
    Ref<NSArray> readUnzipEntriesFromArchive_error(YJUnzipArchive* archive, Ref<NSError>* outError);
    void setContainingTransactionHint(NSString* hint) { setContainingTransactionHint_withUnzipArchiveCache(hint, nullptr); }
    // Stores a different name, then (for a name) refers the members to the entries of its zip.
    void setContainingTransactionHint_withUnzipArchiveCache(NSString* hint, NSMutableDictionary* cache);
    void _cacheRawZipMembersWithUnzipArchiveCache(NSMutableDictionary* cache);

    // The last entry of the attachment: its data, name and date; null on failure.
    Ref<NSData> flatFileContentsWithName_andDate(Ref<NSString>* outName, Ref<NSDate>* outDate);
    Ref<NSFileWrapper> readUnzipEntriesIntoFileWrapper(Ref<NSError>* outError);
    Ref<NSData> serializedFileWrapper(Ref<NSError>* outError);
    // The same, logging a failure.
    Ref<NSData> serializedFileWrapper();
    Ref<NSFileWrapper> _wrapperForUnzipEntry_inArchive_error(YJUnzipEntry* entry, YJUnzipArchive* archive,
                                                             Ref<NSError>* outError);

    // A new attachment with the name and preview, whose members copy the source's entries into
    // its own data folder.
    Ref<TQMAttachment> cloneForRepetition();

    // After compaction replaced the named transactions by a new one: loaded attachments with
    // unsaved changes take the new name, other loaded ones are read again, and the database's
    // rows are rewritten.
    [[nodiscard]] static bool attachmentsWithTransactionHints_movedToTransactionHint_dataStore_error(
        NSArray* oldHints, NSString* newHint, TQMDataStore* store, Ref<NSError>* outError);

    void awakeFromFetch() override;
    // After the dates of the save are set, an attachment without exactly one owner is deleted.
    void willInsert() override;
    void willUpdate() override;

private:
    Ref<NSString> dataPrefix();
    // The entries under the prefix with their archive; null with the error when there are none.
    Ref<NSArray> entries_archive_cache_error(Ref<YJUnzipArchive>* outArchive, NSMutableDictionary* cache,
                                             Ref<NSError>* outError);
    void fillNotFoundError(Ref<NSError>* outError, NSString* suggestion);
    void deleteUnlessOneOwner();
};
