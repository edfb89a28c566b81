/*
 * Deletes what a failed read left in the editing context, working from the importer's own list; a
 * deletion that fails is logged and the rest still go ahead.
 */
#include "sync/XMLData/XMLImporter+Removal.h"

#include "object-database/VYVEditingContext.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSLog.h"

void XMLImporterRemoveInsertedObjects(XMLImporter* importer) {
    if (!importer)
        return;
    VYVEditingContext* context = importer->editingContext();
    // Walks a copy, so changes to the importer's list cannot upset the index.
    Ref<NSArray> inserted = NSArray::arrayWithArray(importer->insertedObjects());
    for (NSUInteger index = inserted->count(); index > 0; --index) {
        auto* object = static_cast<VYVObject*>(inserted->objectAtIndex(index - 1));
        if (object->isInvalid() || object->isDeleted())
            continue;
        Ref<NSError> error;
        if (!context->deleteObject_error(object, &error))
            NSLog(NS("Unable to remove %@ after a failed read: %@"), object->shortDescription(), error);
    }
    context->processPendingChanges();
}
