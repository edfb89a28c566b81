/*
 * Turns a folder of transactions into objects of an editing context. The graph puts the
 * transactions in order, a loader reads them, the merge makes one tree of them, and the inherited
 * reader walks that tree with the overrides here deciding about identifiers. The set of element
 * identifiers, filled before the walk, tells deleted objects from live ones. When identifiers are
 * reset, settings and perspectives take their own path, which keeps the object the open document
 * already has. Spent loaders and trees go to a background thread, one at a time.
 */
#include "sync/XMLData/DocumentXMLImporter.h"

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLElement.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "sync/XMLData/XMLTransactionContentsLoader.h"

VORN_DEFINE_CLASS(DocumentXMLImporter, XMLImporter)

DocumentXMLImporter::DocumentXMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration)
    : XMLImporter(editingContext, configuration) {}

// Destroying a std::thread that is still joinable ends the program, so the join has to come before
// the members go.
DocumentXMLImporter::~DocumentXMLImporter() {
    if (_discarding.joinable())
        _discarding.join();
}

Ref<DocumentXMLImporter>
DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_resetIdentifiersOnAllImportedObjects_shouldResetDates_error(
    VYVEditingContext* editingContext, XMLConfiguration* configuration, NSURL* absoluteURL,
    bool resetIdentifiersOnAllImportedObjects, bool shouldResetDates, Ref<NSError>* outError) {
    auto importer = make<DocumentXMLImporter>(editingContext, configuration);
    importer->_wrapperURL = absoluteURL;
    importer->_resetIdentifiersOnAllImportedObjects = resetIdentifiersOnAllImportedObjects;
    importer->_shouldResetDates = shouldResetDates;
    importer->_transactionGraph = XMLTransactionGraph::initWithDocumentURL_error(absoluteURL, outError);
    // An importer is handed out only with a graph, which is why the other methods use
    // _transactionGraph without checking it.
    return importer->_transactionGraph ? importer : nullptr;
}

// With no resetting, importsKeyedEntityNamed() is false for every entity, so settings and
// perspectives are read like the rest.
Ref<DocumentXMLImporter> DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_error(
    VYVEditingContext* editingContext, XMLConfiguration* configuration, NSURL* absoluteURL, Ref<NSError>* outError) {
    return initWithEditingContext_configuration_absoluteURL_resetIdentifiersOnAllImportedObjects_shouldResetDates_error(
        editingContext, configuration, absoluteURL, false, false, outError);
}

// A second call before the read keeps the loader that is already at work. Kept leaves the
// documents the merge has taken with the loader, so that letting go of the loader is what takes
// them apart; the read moves that to another thread.
void DocumentXMLImporter::startLoadingContents() {
    if (!_contentsLoader)
        _contentsLoader = std::make_unique<XMLTransactionContentsLoader>(
            _transactionGraph->orderedTransactions(), _transactionGraph->documentURL(), configuration(),
            XMLTransactionContentsLoader::TakenDocuments::Kept);
}

bool DocumentXMLImporter::read_status_appendingWarningsToArray(Ref<NSError>* outError, XMLDataStoreStatus* status,
                                                               NSMutableArray*) {
    // Each read starts a new dictionary, which the merge fills, so transactionNameForIdentifier()
    // does not answer from an earlier read.
    _elementIDToTransaction = NSMutableDictionary::dictionary();
    bool wasCompressed = false;
    // Does nothing when the caller has started the loading ahead of time.
    startLoadingContents();
    // Taken out first: a read that fails or raises leaves no half-used loader behind.
    std::unique_ptr<XMLTransactionContentsLoader> loader = std::move(_contentsLoader);
    Ref<TQXMLDocument> merged = XMLTransactionGraph::
        mergedDocumentFromLoader_transactions_documentURL_configuration_wasCompressed_elementIDToTransaction_status_error(
            *loader, _transactionGraph->orderedTransactions(), _transactionGraph->documentURL(), configuration(),
            &wasCompressed, _elementIDToTransaction, status, outError);
    // The transactions' documents hold what the merge replaced; the merged tree shares the rest
    // and stays whole while the importer reads it, so another thread takes them apart meanwhile.
    discardInBackground(std::move(loader));
    if (!merged)
        return false;
    setWasCompressed(wasCompressed);
    // On success the second discardInBackground() first joins the thread that had the loader, so
    // it may wait here, and the importer never has two such threads. On failure the tree is let go
    // on this thread.
    if (readXMLDocument_fileURL_error(merged, _wrapperURL, outError)) {
        // Nothing refers into the merged tree once it is read, and taking a whole history's tree
        // apart is not quick: another thread does it while the caller saves.
        discardInBackground(std::move(merged));
        return true;
    }
    // Only a failed reading of the tree gets here. A failed merge has returned earlier, before the
    // reader was given anything to insert.
    editingContext()->reset();
    return false;
}

// The set has to be complete before the first reference is read, because an element may refer to
// one further down. Only direct children of the cursor's element count, and those without an id
// are passed over. It is emptied first so that a second read does not see the first one's
// identifiers.
bool DocumentXMLImporter::readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) {
    _identifiersWithElements->removeAllObjects();
    if (NSArray* children = cursor->children())
        for (const id& child : *children)
            if (auto* element = cast<TQXMLElement>(child.get()))
                if (NSString* identifier = element->attributeNamed(NS("id")))
                    _identifiersWithElements->addObject(identifier);
    return XMLImporter::readDocumentContent_error(cursor, outError);
}

// If the history deletes c1 while a task still has a reference to c1, the merged tree has no
// element c1 and the answer is true. The entity is not looked at, and a null identifier does not
// count as deleted.
bool DocumentXMLImporter::referenceIsToDeletedObject_entityName(NSString* identifier, NSString*) {
    return identifier && !_identifiersWithElements->containsObject(identifier);
}

NSString* DocumentXMLImporter::transactionNameForIdentifier(NSString* identifier) {
    auto* transaction = identifier ? cast<XMLTransaction>(_elementIDToTransaction->objectForKey(identifier)) : nullptr;
    return transaction ? transaction->fileName() : nullptr;
}

bool DocumentXMLImporter::importsKeyedEntityNamed(NSString* entityName) const {
    return _resetIdentifiersOnAllImportedObjects && entityName &&
           (entityName->isEqualToString(TQMSettingEntityName) || entityName->isEqualToString(TQMPerspectiveEntityName));
}

// A setting under a fresh identifier would be one that nothing asks for.
bool DocumentXMLImporter::shouldResetIdentifierForEntityName_identifier(NSString* entityName, NSString*) {
    return _resetIdentifiersOnAllImportedObjects && !importsKeyedEntityNamed(entityName);
}

VYVObject* DocumentXMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier,
                                                                                  NSString* entityName, bool topLevel,
                                                                                  Ref<NSError>* outError) {
    if (identifier && importsKeyedEntityNamed(entityName)) {
        VYVEntity* entity = configuration()->model()->entityNamed(entityName);
        // Three results are told apart below: null is a failed fetch and ends the lookup, a
        // VYVObject is the open document's own, and anything else, such as the NSNull put here for
        // an unknown entity, goes on to the inherited way of making an object.
        id found = entity
                       ? editingContext()->fetchObjectWithObjectID_error(make<VYVObjectID>(entity, identifier), outError)
                       : id(NSNull::null());
        if (!found)
            return nullptr;
        if (auto* own = cast<VYVObject>(found.get())) {
            NSLog(NS("Keeping this document's %@ \"%@\"; the imported one is left out."), entityName, identifier);
            // Registering the object under the imported identifier lets references in the imported
            // document lead to it. The set entry tells readObject_identifier_entity_error() to
            // leave it unread.
            registerObject_forIdentifier(own, identifier);
            _keptOwnObjects->addObject(own);
            return own;
        }
    }
    return XMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(identifier, entityName, topLevel, outError);
}

Ref<VYVObject> DocumentXMLImporter::readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier,
                                                                      VYVEntity* entity, Ref<NSError>* outError) {
    if (identifier && importsKeyedEntityNamed(entity->name())) {
        // The lookup comes first because it is what puts a kept object into _keptOwnObjects.
        // Returning before the inherited reader leaves the element's values unused, so the open
        // document's setting is not overwritten; a null object is a failure and is passed on.
        VYVObject* object = objectForIdentifier_entityName_topLevel_error(identifier, entity->name(), true, outError);
        if (!object || _keptOwnObjects->containsObject(object))
            return object;
    }
    return XMLImporter::readObject_identifier_entity_error(cursor, identifier, entity, outError);
}
