// Importing another document into the open one, as the application does with its default
// document.
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/VYVObject+TQMExtensions.h"
#include "platform/Foundation/NSMutableArray.h"
#include "sync/XMLData/DocumentXMLImporter.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLImporter+Removal.h"

namespace {

// Places imported objects as one block at the index among their siblings, by rewriting ranks under
// TQMRankKey. The same array is passed as the visible and as the contained objects, so the index
// counts over the whole list.
void moveToIndex(NSArray* objects, NSUInteger index, NSObject* container, NSString* entityName, NSArray* siblings) {
    if (!objects || objects->count() == 0)
        return;
    Ref<NSArray> among = siblings ? Ref<NSArray>(siblings) : NSArray::array();
    moveObjects_toIndex_ofContainer_containerEntityName_amongVisibleObjects_allContainedObjects_sortedByIntegerKey(
        objects, index, container, entityName, among, among, TQMRankKey);
}

}  // namespace

bool XMLDataStore::
    importContentsOfURL_sectionsContainer_sectionsChildIndex_existingSectionSiblings_contextsContainer_contextsChildIndex_existingContextSiblings_appendingWarningsToArray_error(
        NSURL* url, NSObject* sectionsContainer, NSUInteger sectionsChildIndex, NSArray* existingSectionSiblings,
        NSObject* contextsContainer, NSUInteger contextsChildIndex, NSArray* existingContextSiblings,
        NSMutableArray* warnings, Ref<NSError>* outError) {
    // The inbox as it stands before the import adds to it.
    Ref<NSMutableArray> inbox = NSMutableArray::array();
    if (TQMDataStoreCaches* storeCaches = caches())
        if (NSSet* items = storeCaches->inboxTaskFetch()->objects())
            for (const id& item : *items)
                inbox->addObject(item);
    // The fetch hands out a set, which has no order; sorted by rank, a position in the array is a
    // position in the inbox.
    inbox->sortUsingDescriptors(TQMRankSortDescriptors());

    // The first true resets identifiers, so importing the same document again adds second copies
    // instead of meeting the first ones.
    Ref<DocumentXMLImporter> importer =
        DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_resetIdentifiersOnAllImportedObjects_shouldResetDates_error(
            editingContext(), _configuration, url, true, true, outError);
    if (!importer)
        return false;
    if (!importer->read_status_appendingWarningsToArray(outError, nullptr, warnings)) {
        // A read can fail with part of the document already inserted; that part is taken out again
        // here.
        XMLImporterRemoveInsertedObjects(importer);
        return false;
    }
    moveToIndex(importer->topLevelInsertedSections(), sectionsChildIndex, sectionsContainer, TQMFolderEntityName,
                existingSectionSiblings);
    moveToIndex(importer->topLevelInsertedContexts(), contextsChildIndex, contextsContainer, TQMContextEntityName,
                existingContextSiblings);
    // The index is the count from before the import, so new items go last: with three items at 0
    // to 2, they start at 3.
    moveToIndex(importer->topLevelInsertedInboxItems(), inbox->count(), nullptr, TQMTaskEntityName, inbox);
    // Nothing is saved here; the imported objects stay pending until the caller saves a
    // transaction.
    return true;
}
