// Making attachments, finding their files in the transaction zips, reading them back, copying
// them for a repeating task and following the zips through compaction.
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "file-store/Zip/YJZipRawFileMember.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMAttachment.h"
#include "model/TQMAttachmentUnzipping.h"
#include "model/TQMConcreteDataStore.h"
#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSLog.h"

namespace {

// The order decides what owner() returns when more than one link is set: with a task and a folder
// it returns the task. deleteUnlessOneOwner() counts over the same list, so a kind of owner
// missing here would make its attachments count as having none and be deleted at the save.
constinit NSString* const ownerKeys[] = {TQMTaskKey, TQMContextKey, TQMFolderKey, TQMPerspectiveKey};

// SQLite allows at least 999 bound values in one statement.
constexpr NSUInteger kHintsPerStatement = 500;

}  // namespace

// The owner's class picks the relationship to fill. The name serves twice, as the attachment's own
// name and as the name of its single zip member, and the member is dated with the moment of the
// call.
Ref<TQMAttachment> TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(VYVObject* owner, NSString* name,
                                                                                  NSData* contents) {
    NSString* link = nullptr;
    if (cast<TQMTask>(owner))
        link = TQMTaskKey;
    else if (cast<TQMFolder>(owner))
        link = TQMFolderKey;
    else if (cast<TQMPerspective>(owner))
        link = TQMPerspectiveKey;
    // Leaving before the insert keeps the editing context unchanged for an owner that is refused.
    if (!link)
        return nullptr;
    Ref<TQMAttachment> attachment = cast<TQMAttachment>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMAttachmentEntityName,
                                                                                      owner->editingContext()));
    // Exactly one link has to be in place by the time of the save, because willInsert() deletes an
    // attachment without it.
    attachment->setValue_forKey(owner, link);
    attachment->setValue_forKey(name, TQMNameKey);
    attachment->setFlatFileContents_withName_andDate(contents, name, make<NSDate>());
    return attachment;
}

void TQMAttachment::setOriginalFileWrapper(NSFileWrapper* wrapper) {
    Ref<YJZipMember> member = YJZipMember::initWithFileWrapper(wrapper);
    // A wrapper that gives no member is stored as an empty array, not as null. Null members would
    // let _cacheRawZipMembersWithUnzipArchiveCache() fill in the entries of the named zip, while
    // an empty array counts as already worked out.
    setRootZipMembers(member ? NSArray::arrayWithObject(member) : NSArray::array());
    VYVObjectSetPrimitiveValueIfChanged(this, TQMOriginalFileWrapperKey, wrapper, nullptr);
    // A name already present wins, even an empty one, since only a missing value is replaced.
    id current = valueForKey(TQMNameKey);
    if (!current && wrapper)
        setValue_forKey(wrapper->preferredFilename(), TQMNameKey);
}

NSFileWrapper* TQMAttachment::originalFileWrapper() {
    id value = VYVObjectGetPrimitiveValueForKey(this, TQMOriginalFileWrapperKey);
    // The object keeps its values while it is registered, so the borrowed pointer stays valid.
    return cast<NSFileWrapper>(value.get());
}

// Data that is not a serialized wrapper is taken as the contents of a plain file, so the call sets
// a wrapper either way.
void TQMAttachment::setSerializedFileWrapper(NSData* data) {
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initWithSerializedRepresentation(data);
    if (!wrapper) {
        wrapper = NSFileWrapper::initRegularFileWithContents(data);
        // setOriginalFileWrapper() hands this on as the attachment's name when it has none yet.
        wrapper->setPreferredFilename(NS("attachment"));
    }
    setOriginalFileWrapper(wrapper);
}

// Only the members change here. A caller that wants the attachment itself to carry the name sets
// it separately, as insertAttachmentWithOwner_name_flatFileContents() does.
void TQMAttachment::setFlatFileContents_withName_andDate(NSData* contents, NSString* name, NSDate* date) {
    setRootZipMembers(NSArray::arrayWithObject(YJZipFileMember::initWithName_date_contents(name, date, contents)));
}

// Null and an empty array mean different things: null says the members have not been worked out,
// so the next caching call looks in the zip, and an empty array says there are none and stops that
// lookup.
void TQMAttachment::setRootZipMembers(NSArray* members) {
    VYVObjectSetPrimitiveValueIfChanged(this, TQMRootMembersKey, members, nullptr);
}

NSArray* TQMAttachment::rootZipMembers() {
    id value = VYVObjectGetPrimitiveValueForKey(this, TQMRootMembersKey);
    return cast<NSArray>(value.get());
}

VYVObject* TQMAttachment::owner() {
    for (NSString* key : ownerKeys) {
        id value = VYVObjectGetPrimitiveValueForKey(this, key);
        if (auto* object = cast<VYVObject>(value.get()))
            return object;
    }
    return nullptr;
}

Ref<NSString> TQMAttachment::dataPrefix() { return TQMAttachmentDataPrefix(persistentIdentifier()); }

// The failed lookups of this class share one error code and one description, made from the name
// and identifier. The suggestion is the part that tells the causes apart.
void TQMAttachment::fillNotFoundError(Ref<NSError>* outError, NSString* suggestion) {
    id name = valueForKey(TQMNameKey);
    KZFillError(outError, TQMModelErrorDomain, TQMModelErrorAttachmentNotFound,
                {{NSLocalizedDescriptionKey,
                  NSString::stringWithFormat(TQMLocalizedString(NS("Unable to find attachment %@ (%@).")), name,
                                             persistentIdentifier())},
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
}

// The lookup goes from the hint to the cache and only then to the store. Each step that fails ends
// with the not-found code and its own suggestion, so callers can test for a single code.
Ref<YJUnzipArchive> TQMAttachment::findUnzipArchiveWithCache_error(NSMutableDictionary* cache, Ref<NSError>* outError) {
    id hintValue = VYVObjectGetPrimitiveValueForKey(this, TQMContainingTransactionHintKey);
    auto* hint = cast<NSString>(hintValue.get());
    id name = valueForKey(TQMNameKey);
    if (!hint) {
        fillNotFoundError(outError, NSString::stringWithFormat(
                                        TQMLocalizedString(NS("Attachment %@ (%@) is missing its containing transaction hint")),
                                        name, persistentIdentifier()));
        return nullptr;
    }
    // The cache is keyed by transaction name, so attachments whose files lie in the same zip share
    // one opened archive when the caller passes the same dictionary.
    if (cache)
        if (auto* cached = cast<YJUnzipArchive>(cache->objectForKey(hint)))
            return cached;
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(this);
    if (!store) {
        fillNotFoundError(outError, NSString::stringWithFormat(
                                        TQMLocalizedString(NS("Attachment %@ (%@) is not registered with the data store")),
                                        name, persistentIdentifier()));
        return nullptr;
    }
    // A store of another class has no way to open the zip here and ends in the same error as a zip
    // that fails to open.
    auto* concrete = dynamic_cast<TQMConcreteDataStore*>(store);
    Ref<YJUnzipArchive> archive = concrete ? concrete->unzipArchiveForTransactionNamed_error(hint, outError) : nullptr;
    if (!archive) {
        // Filled after the attempt to open, so the caller gets the not-found code whatever the
        // opening reported.
        fillNotFoundError(outError,
                          NSString::stringWithFormat(TQMLocalizedString(NS("Unable to open zip archive %@.")), hint));
        return nullptr;
    }
    // Only archives that opened are kept; a zip that failed is tried again for the next attachment
    // that names it.
    if (cache)
        cache->setObject_forKey(archive, hint);
    return archive;
}

Ref<YJUnzipArchive> TQMAttachment::findUnzipArchive(Ref<NSError>* outError) {
    return findUnzipArchiveWithCache_error(nullptr, outError);
}

// The error argument is left untouched even when null is returned, so a caller that reports errors
// has to fill its own, as entries_archive_cache_error() does.
Ref<NSArray> TQMAttachment::readUnzipEntriesFromArchive_error(YJUnzipArchive* archive, Ref<NSError>*) {
    if (!TQMDataStore::dataStoreForManagedObject(this))
        return nullptr;
    // The prefix ends in "/", which keeps the identifier "note" from also matching entries under
    // "data/note2/".
    return archive->entriesWithNamePrefix(dataPrefix());
}

// The shared first step of reading and caching. An archive without entries for this attachment
// counts as a failure, so a returned array holds at least one entry, and the archive is handed out
// only together with such an array.
Ref<NSArray> TQMAttachment::entries_archive_cache_error(Ref<YJUnzipArchive>* outArchive, NSMutableDictionary* cache,
                                                        Ref<NSError>* outError) {
    Ref<YJUnzipArchive> archive = findUnzipArchiveWithCache_error(cache, outError);
    if (!archive) {
        NSLog(NS("Error: Unable to find zip archive attachment %@ (%@): %@"), valueForKey(TQMNameKey),
              persistentIdentifier(), outError ? toPropertyList(*outError) : nullptr);
        return nullptr;
    }
    Ref<NSArray> entries = readUnzipEntriesFromArchive_error(archive, outError);
    if (!entries || entries->count() == 0) {
        fillNotFoundError(outError, NSString::stringWithFormat(
                                        TQMLocalizedString(NS("Zip archive at %@ appears to be empty")), archive->path()));
        return nullptr;
    }
    if (outArchive)
        *outArchive = archive;
    return entries;
}

// The hint has to be stored before the caching, which reads it back to find the zip. Members that
// are already there stay, even under a new name, so a caller that wants them taken from the new
// zip sets them to null first. A null hint leaves the members alone.
void TQMAttachment::setContainingTransactionHint_withUnzipArchiveCache(NSString* hint, NSMutableDictionary* cache) {
    VYVObjectSetPrimitiveValueIfChanged(this, TQMContainingTransactionHintKey, hint, nullptr);
    if (hint)
        _cacheRawZipMembersWithUnzipArchiveCache(cache);
}

void TQMAttachment::_cacheRawZipMembersWithUnzipArchiveCache(NSMutableDictionary* cache) {
    // Members already set may be new content that no zip holds yet, and must not be replaced by
    // entries of the zip.
    if (rootZipMembers())
        return;
    Ref<NSMutableArray> members = NSMutableArray::array();
    Ref<YJUnzipArchive> archive;
    Ref<NSError> error;
    if (Ref<NSArray> entries = entries_archive_cache_error(&archive, cache, &error))
        for (NSObject* entry : *entries)
            members->addObject(YJZipRawFileMember::initWithEntry_archive(cast<YJUnzipEntry>(entry), archive));
    // Stored even when the lookup failed. The empty array then makes later calls return at the
    // check above instead of searching for the zip again.
    setRootZipMembers(members);
}

// Reads from the zip that the hint names, not from the members, so an attachment whose content was
// set but never given a hint yields null. The name handed out is the full entry name, such as
// "data/note/readme.txt", with the data prefix still on it.
Ref<NSData> TQMAttachment::flatFileContentsWithName_andDate(Ref<NSString>* outName, Ref<NSDate>* outDate) {
    Ref<YJUnzipArchive> archive;
    Ref<NSError> error;
    Ref<NSArray> entries = entries_archive_cache_error(&archive, nullptr, &error);
    if (!entries)
        return nullptr;
    // For entries listed as "Pics/", "Pics/a.png", "Pics/b.png" this is "Pics/b.png". The array is
    // never empty here, since entries_archive_cache_error() turns that case into null.
    auto* last = cast<YJUnzipEntry>(entries->lastObject());
    Ref<NSData> data = archive->dataForEntry_error(last, &error);
    if (!data)
        return nullptr;
    // The out values are written only once the data has been read, so a failure leaves the
    // caller's variables as they were.
    if (outName)
        *outName = last->name();
    if (outDate)
        *outDate = last->date();
    return data;
}

Ref<NSFileWrapper> TQMAttachment::_wrapperForUnzipEntry_inArchive_error(YJUnzipEntry* entry, YJUnzipArchive* archive,
                                                                        Ref<NSError>* outError) {
    return TQMAttachmentWrapperForUnzipEntry(entry, archive, dataPrefix(), outError);
}

Ref<NSFileWrapper> TQMAttachment::readUnzipEntriesIntoFileWrapper(Ref<NSError>* outError) {
    Ref<YJUnzipArchive> archive;
    Ref<NSArray> entries = entries_archive_cache_error(&archive, nullptr, outError);
    if (!entries)
        return nullptr;
    return TQMAttachmentFileWrapperFromUnzipEntries(entries, archive, dataPrefix(), outError);
}

Ref<NSData> TQMAttachment::serializedFileWrapper(Ref<NSError>* outError) {
    // A wrapper set on this object comes first, which lets new content be serialized before it is
    // in any zip. Only without one are the entries read back.
    Ref<NSFileWrapper> wrapper = originalFileWrapper();
    if (!wrapper)
        wrapper = readUnzipEntriesIntoFileWrapper(outError);
    return wrapper ? wrapper->serializedRepresentation() : nullptr;
}

Ref<NSData> TQMAttachment::serializedFileWrapper() {
    Ref<NSError> error;
    Ref<NSData> data = serializedFileWrapper(&error);
    if (!data)
        NSLog(NS("Error serializing data for %@: %@"), shortDescription(), error ? toPropertyList(error) : nullptr);
    return data;
}

// The copy comes back without an owner, and the caller has to link it to exactly one before the
// save or willInsert() deletes it. When the source's files cannot be read, the failure is logged
// and the copy still returns with its name and preview, but without members.
Ref<TQMAttachment> TQMAttachment::cloneForRepetition() {
    Ref<TQMAttachment> copy = cast<TQMAttachment>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMAttachmentEntityName,
                                                                                      editingContext()));
    // The transaction hint is not copied: it names the source's zip, which holds nothing under the
    // copy's own prefix.
    for (NSString* key : {TQMNameKey, TQMPreviewPNGDataKey})
        copy->setValue_forKey(VYVObjectGetPrimitiveValueForKey(this, key), key);
    Ref<NSError> error;
    Ref<YJUnzipArchive> archive = findUnzipArchive(&error);
    if (!archive) {
        NSLog(NS("Unable to find unzip archive when cloning attachment %@: %@"), shortDescription(),
              error ? toPropertyList(error) : nullptr);
        return copy;
    }
    Ref<NSArray> entries = readUnzipEntriesFromArchive_error(archive, &error);
    if (!entries || entries->count() == 0) {
        NSLog(NS("Unable to read zip entries when cloning attachment %@: %@"), shortDescription(),
              error ? toPropertyList(error) : nullptr);
        return copy;
    }
    Ref<NSString> sourcePrefix = dataPrefix();
    Ref<NSString> copyPrefix = copy->dataPrefix();
    Ref<NSMutableArray> members = NSMutableArray::array();
    for (NSObject* item : *entries) {
        auto* entry = cast<YJUnzipEntry>(item);
        // With the source prefix "data/pics/", 10 characters long, "data/pics/Pics/a.png" leaves
        // "Pics/a.png", which is then put behind the copy's prefix. Every entry name starts with
        // the source prefix, because the entries were selected by it.
        Ref<NSString> rest = entry->name()->substringFromIndex(sourcePrefix->length());
        members->addObject(YJZipRawFileMember::initWithName_entry_archive(copyPrefix->stringByAppendingString(rest),
                                                                          entry, archive));
    }
    copy->setRootZipMembers(members);
    return copy;
}

// Objects in memory are brought in line first, then the rows. An empty list of old names changes
// nothing and succeeds.
bool TQMAttachment::attachmentsWithTransactionHints_movedToTransactionHint_dataStore_error(NSArray* oldHints,
                                                                                          NSString* newHint,
                                                                                          TQMDataStore* store,
                                                                                          Ref<NSError>* outError) {
    VYVEditingContext* context = store->editingContext();
    Ref<NSDictionary> registered = context->registeredObjectByID();
    Ref<NSArray> objects = registered->allValues();
    for (NSObject* object : *objects) {
        auto* attachment = cast<TQMAttachment>(object);
        // A fault holds no values to correct and reads its row when it is next used. An inserted
        // attachment has no row yet, and a deleted one is on its way out.
        if (!attachment || attachment->isFault() || attachment->isDeleted() || attachment->isInserted())
            continue;
        id hint = VYVObjectGetPrimitiveValueForKey(attachment, TQMContainingTransactionHintKey);
        if (!hint || !oldHints->containsObject(hint))
            continue;
        // Turning a changed attachment into a fault would throw away its unsaved changes, so it is
        // corrected in place.
        if (attachment->isUpdated()) {
            // The members point into a zip that is gone: they are taken again from the new one.
            attachment->setRootZipMembers(nullptr);
            // Has to follow the clearing of the members, since the caching this call triggers
            // returns early while members are present.
            attachment->setContainingTransactionHint(newHint);
        } else {
            // The next use reads the row again, by then with the name written by the statements
            // below.
            attachment->turnIntoFault();
        }
    }
    // The names come from other devices' files: they are bound, never spliced into the text.
    for (NSUInteger start = 0; start < oldHints->count(); start += kHintsPerStatement) {
        // For 1200 old names the batches hold 500, 500 and 200. The new name takes one more
        // binding, so a full batch binds 501 values.
        NSUInteger length = std::min(kHintsPerStatement, oldHints->count() - start);
        Ref<NSMutableString> sql = NSMutableString::stringWithString(
            NS("UPDATE Attachment SET containingTransactionHint = ? WHERE containingTransactionHint IN ("));
        Ref<NSMutableArray> bindings = NSMutableArray::array();
        // Bound first because its placeholder, in the SET clause, stands before those of the IN
        // list.
        bindings->addObject(newHint);
        for (NSUInteger index = 0; index < length; ++index) {
            // Three names give "?, ?, ?", with the bindings in the same order. The loop around it
            // never runs with a length of zero, so the list is never empty.
            sql->appendString(index == 0 ? NS("?") : NS(", ?"));
            bindings->addObject(oldHints->objectAtIndex(start + index));
        }
        sql->appendString(NS(")"));
        // A failure stops at this batch. Earlier batches and the changes to loaded objects are not
        // undone here.
        if (!store->database()->executeSQLWithoutResults_bindings_error(sql, bindings, outError))
            return false;
    }
    return true;
}

void TQMAttachment::awakeFromFetch() {
    TQMDatedObject::awakeFromFetch();
    // Runs after the base class has done its part. Without a cache, each fetched attachment asks
    // the store for its archive.
    _cacheRawZipMembersWithUnzipArchiveCache(nullptr);
}

void TQMAttachment::willInsert() {
    TQMDatedObject::willInsert();
    deleteUnlessOneOwner();
}

void TQMAttachment::willUpdate() {
    TQMDatedObject::willUpdate();
    deleteUnlessOneOwner();
}

// Both no owner and several owners lead to deletion. An attachment linked to a task and a folder
// counts 2 and goes, just like one that counts 0.
void TQMAttachment::deleteUnlessOneOwner() {
    if (isDeleted())
        return;
    int owners = 0;
    for (NSString* key : ownerKeys)
        owners += VYVObjectGetPrimitiveValueForKey(this, key) ? 1 : 0;
    if (owners == 1)
        return;
    NSLog(NS("Attachment %@ has %d owners when it should have one!"), shortDescription(), owners);
    Ref<NSError> error;
    // A refused deletion raises instead of returning, as the save would otherwise go on with an
    // attachment that breaks the one-owner rule.
    if (!editingContext()->deleteObject_error(this, &error))
        KZRaiseInvalidCall(this, "deleteUnlessOneOwner", __FILE__, __LINE__, NS("Deletion should always work here."));
}
