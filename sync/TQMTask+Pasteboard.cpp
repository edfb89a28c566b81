/*
 * Puts a task on the pasteboard in up to three forms and makes an object from what a pasteboard
 * holds. Both directions pick the XML vocabulary from the data store through configurationOfStore,
 * so a copy and its paste speak the same one when they get the same store. Pasting prefers the
 * tasks type, which goes through pasteXML and its importer, and turns to plain text only when that
 * type is absent or no store is given.
 */
#include "sync/TQMTask+Pasteboard.h"

#include "model/TQMContainerDescription.h"
#include "model/TQMDataStore.h"
#include "model/TQMModelKeys.h"
#include "model/TQMOutsideText.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIPasteboard.h"
#include "sync/XMLData/PasteboardXMLExporter.h"
#include "sync/XMLData/PasteboardXMLImporter.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLImporter+Removal.h"

namespace {

// The document store's own vocabulary; any other store speaks the contents vocabulary of its model.
Ref<XMLConfiguration> configurationOfStore(TQMDataStore* store) {
    if (auto* documentStore = cast<XMLDataStore>(store))
        return documentStore->xmlConfiguration();
    return XMLMakeTransactionContentsConfiguration(store->model(), true);
}

Ref<VYVObject> pasteXML(NSData* data, VYVEditingContext* context, TQMDataStore* store) {
    Ref<PasteboardXMLImporter> importer = make<PasteboardXMLImporter>(
        context, configurationOfStore(store),
        TQMContainerDescription::containerDescriptionWithContainer_entityName(nullptr, TQMTaskEntityName));
    Ref<NSError> error;
    Ref<NSArray> roots;
    if (importer->readXMLData_fileURL_error(data, PasteboardXMLImporter::fileURL(), &error))
        roots = importer->rootObjects();
    // Only the first root is handed back, though the importer may have inserted more objects than
    // that.
    if (roots && roots->count() > 0)
        return cast<VYVObject>(roots->objectAtIndex(0));
    if (error)
        NSLog(NS("Unable to paste: %@"), error);
    // Reached after a failed read and also after a good read that found no root; what was inserted
    // by then is taken out of the context again.
    XMLImporterRemoveInsertedObjects(importer);
    return nullptr;
}

}  // namespace

void writeToPasteboard_withDataStore(TQMTask* self, UIPasteboard* pasteboard, TQMDataStore* store) {
    if (!self || !pasteboard)
        return;
    Ref<NSMutableDictionary> item = NSMutableDictionary::dictionary();
    if (Ref<NSString> name = cast<NSString>(self->name()))
        item->setObject_forKey(name, NS("public.utf8-plain-text"));
    if (Ref<NSURL> link = self->urlInFile(nullptr))
        item->setObject_forKey(link, NS("public.url"));
    Ref<PasteboardXMLExporter> exporter = store ? PasteboardXMLExporter::initWithRootObjects_configuration_delegate(
                                                      NSSet::setWithObject(self), configurationOfStore(store), nullptr)
                                                : nullptr;
    Ref<NSError> error;
    // A failure here costs the tasks type alone: the name and the link already in the item still
    // reach the pasteboard.
    if (Ref<NSData> xml = exporter ? exporter->generateXMLData(&error) : nullptr)
        item->setObject_forKey(xml, TQMPasteboardTypeTasks);
    else
        NSLog(NS("Unable to copy %@ as XML: %@"), self->shortDescription(), error);
    pasteboard->setItems(NSArray::arrayWithObject(item));
}

Ref<VYVObject> TQMTask_Pasteboard::createFromPasteboard_inEditingContext_withDataStore(UIPasteboard* pasteboard,
                                                                                      VYVEditingContext* context,
                                                                                      TQMDataStore* store) {
    if (!pasteboard || !context)
        return nullptr;
    // Once the tasks type is there its result is final: XML that cannot be read gives null, and
    // the text is not tried instead.
    if (store && pasteboard->containsPasteboardTypes(NSArray::arrayWithObject(TQMPasteboardTypeTasks)))
        return pasteXML(pasteboard->dataForPasteboardType(TQMPasteboardTypeTasks), context, store);
    if (!pasteboard->containsPasteboardTypes(UIPasteboardTypeListString()))
        return nullptr;
    Ref<NSString> text = pasteboard->string();
    if (!text)
        return nullptr;
    Ref<TQMTask> task = cast<TQMTask>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMTaskEntityName, context));
    if (task)
        task->setName(TQMNameFromOutsideText(text));
    return task;
}
