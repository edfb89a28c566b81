/*
 * Holds a group's name and member items, and derives its date and readiness from the members on
 * each call. The setters skip equal values, store copies and announce the change under their own
 * key.
 */
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"

VORN_DEFINE_CLASS(TQSDocumentStoreGroupItem, TQSDocumentStoreItem)

VORN_PROPERTIES(TQSDocumentStoreGroupItem,
    VORN_PROPERTY(name, &TQSDocumentStoreGroupItem::name, &TQSDocumentStoreGroupItem::setName),
    VORN_PROPERTY(fileItems, &TQSDocumentStoreGroupItem::fileItems, &TQSDocumentStoreGroupItem::setFileItems),
    VORN_READONLY_PROPERTY(date, &TQSDocumentStoreGroupItem::date))

void TQSDocumentStoreGroupItem::setName(NSString* name) {
    if (TQSDocumentStoreObjectsEqual(_name.get(), name))
        return;
    willChangeValueForKey(NS("name"));
    _name = name ? Ref<NSString>(cast<NSString>(name->copy())) : nullptr;
    didChangeValueForKey(NS("name"));
}

void TQSDocumentStoreGroupItem::setFileItems(NSSet* fileItems) {
    // Counted across all groups, not per group: the first call takes it from 2 to 1 and gives the
    // first note, the second takes it to 0 and gives the other, and later calls give none.
    static int notesLeft = 2;
    if (notesLeft > 0) {
        --notesLeft;
        if (notesLeft == 1)
            KZFinishPortingLater("Recompute our derived date and fix up KVO for file item dates");
        else
            KZFinishPortingLater("Observe the our file items and update ourselves if a document is renamed");
    }
    if (TQSDocumentStoreObjectsEqual(_fileItems.get(), fileItems))
        return;
    willChangeValueForKey(NS("fileItems"));
    _fileItems = fileItems ? Ref<NSSet>(cast<NSSet>(fileItems->copy())) : nullptr;
    didChangeValueForKey(NS("fileItems"));
}

Ref<NSDate> TQSDocumentStoreGroupItem::date() {
    Ref<NSDate> latest;
    if (_fileItems)
        for (const id& member : *_fileItems) {
            // The cast is unchecked, so the set must hold only TQSDocumentStoreItem objects.
            Ref<NSDate> date = static_cast<TQSDocumentStoreItem*>(member.get())->date();
            // Members without a date are skipped, and on a tie the first one met stays. Dates of 3
            // May, none and 7 May give 7 May; a group with no dated member gives null.
            if (date && (!latest || date->compare(latest.get()) == NSOrderedDescending))
                latest = date;
        }
    return latest;
}

// Stops at the first member that is not ready. A group with no members, or no set at all, counts
// as ready.
bool TQSDocumentStoreGroupItem::isReady() {
    if (_fileItems)
        for (const id& member : *_fileItems)
            if (!static_cast<TQSDocumentStoreItem*>(member.get())->isReady())
                return false;
    return true;
}
