/*
 * Applies one transaction document to an editing context. Before any element is read, the objects
 * its identifiers name are fetched in batches and registered, so that reading can tell objects
 * that were there before from those the document makes. Elements are then read with deletes last,
 * each one updating, inserting, deleting or linking according to its "op". References that were
 * not registered are looked up one at a time. If reading fails, the context is reset so that no
 * half-applied transaction stays in it.
 */
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLElement.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectID.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"

namespace {

constexpr NSUInteger IdentifiersPerFetch = 500;

void fillImportError(Ref<NSError>* outError, NSInteger code, NSString* description) {
    KZFillError(outError, XMLDataErrorDomain, code,
                {{NSLocalizedDescriptionKey, description},
                 {NSLocalizedRecoverySuggestionErrorKey, NS("Unable to import transaction.")}});
}

// Gives the text after the last slash: "/in/a.zip" yields "a.zip", and a path without a slash is
// returned whole. Null when there is no URL or no path.
Ref<NSString> lastPathComponent(NSURL* url) {
    NSString* path = url ? url->path() : nullptr;
    if (!path)
        return nullptr;
    std::u16string_view text = path->characters();
    size_t slash = text.rfind(u'/');
    return NSString::stringWithUTF16(std::u16string(slash == std::u16string_view::npos ? text : text.substr(slash + 1)));
}

// An element without an "op" is an insert.
int32_t operationNamed(NSString* name) {
    return name ? XMLOperationNameTable()->enumForName(name) : XMLOperationInsert;
}

}  // namespace

// The name is set before reading, so it is in place while the elements are read. A URL without a
// path leaves the earlier name as it was.
bool TransactionXMLImporter::readXMLData_fileURL_error(NSData* data, NSURL* fileURL, Ref<NSError>* outError) {
    if (Ref<NSString> name = lastPathComponent(fileURL))
        _transactionName = name;
    if (XMLImporter::readXMLData_fileURL_error(data, fileURL, outError))
        return true;
    editingContext()->reset();
    return false;
}

// The same rule for a document that is already parsed: a failed read resets the context.
bool TransactionXMLImporter::readXMLDocument_fileURL_error(TQXMLDocument* document, NSURL* fileURL,
                                                           Ref<NSError>* outError) {
    if (XMLImporter::readXMLDocument_fileURL_error(document, fileURL, outError))
        return true;
    editingContext()->reset();
    return false;
}

// Sorts the elements into deletes and others, keeping the order within each group: delete A,
// insert B, update C is read as B, C, A. Elements that follow a delete are thus read while the
// object is still there.
bool TransactionXMLImporter::readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) {
    // Must come first: the read overrides depend on the identifier sets and registrations that it
    // fills.
    if (!registerExistingObjects_error(cursor, outError))
        return false;
    NSArray* children = cursor->children();
    Ref<NSMutableArray> others = NSMutableArray::array();
    Ref<NSMutableArray> deletes = NSMutableArray::array();
    bool deleteBeforeOther = false;
    for (NSUInteger index = 0, count = children ? children->count() : 0; index < count; ++index) {
        NSObject* child = children->objectAtIndex(index);
        auto* element = cast<TQXMLElement>(child);
        if (element && operationNamed(element->attributeNamed(NS("op"))) == XMLOperationDelete) {
            deletes->addObject(child);
        } else {
            // Only an element after a delete forces a reorder. Text between or after deletes, such
            // as line breaks, does not.
            deleteBeforeOther = deleteBeforeOther || (element && deletes->count() > 0);
            others->addObject(child);
        }
    }
    // Most documents end with their deletes and are read as they stand.
    if (!deleteBeforeOther)
        return XMLImporter::readDocumentContent_error(cursor, outError);
    others->addObjectsFromArray(deletes);
    // The base importer reads from a cursor, so the new order is wrapped in an element of the same
    // name with a cursor of its own on the same document.
    Ref<TQXMLElement> reordered = make<TQXMLElement>(cursor->name());
    reordered->setChildren(others);
    return XMLImporter::readDocumentContent_error(make<TQXMLCursor>(cursor->document(), reordered), outError);
}

// Goes through the children without moving the cursor, then fetches per entity, since one request
// covers one entity. Inserts and deletes are looked up as well as updates, because an insert may
// meet an object that already exists. Elements without an "id" are passed over. The sets are
// emptied first, so nothing carries over from an earlier document.
bool TransactionXMLImporter::registerExistingObjects_error(TQXMLCursor* cursor, Ref<NSError>* outError) {
    _identifiersToInsert->removeAllObjects();
    _identifiersWithElements->removeAllObjects();
    _preexistingIdentifiers->removeAllObjects();
    // Element names in first-met order, each with its identifiers.
    Ref<NSMutableDictionary> identifiersByElementName = NSMutableDictionary::dictionary();
    if (NSArray* children = cursor->children()) {
        for (const id& child : *children) {
            auto* element = cast<TQXMLElement>(child.get());
            NSString* identifier = element ? element->attributeNamed(NS("id")) : nullptr;
            if (!identifier)
                continue;
            int32_t operation = operationNamed(element->attributeNamed(NS("op")));
            if (operation == XMLOperationInsert)
                _identifiersToInsert->addObject(identifier);
            // Holds the identifiers of all operations, so that
            // referenceIsToDeletedObject_entityName() can tell whether this document has an
            // element for an object.
            _identifiersWithElements->addObject(identifier);
            auto* identifiers = cast<NSMutableArray>(identifiersByElementName->objectForKey(element->name()));
            if (!identifiers) {
                Ref<NSMutableArray> created = NSMutableArray::array();
                identifiersByElementName->setObject_forKey(created, element->name());
                identifiers = created;
            }
            identifiers->addObject(identifier);
        }
    }
    for (const auto& entry : *identifiersByElementName) {
        auto* elementName = cast<NSString>(entry.key.get());
        VYVEntity* entity = entityForElementNamed(elementName);
        // An unknown element name fails the import here, before any element has been applied.
        if (!entity) {
            fillImportError(outError, XMLDataErrorUnknownElement,
                            NSString::stringWithFormat(NS("No entity found for the element \"%@\"."), elementName));
            return false;
        }
        VYVAttribute* primaryKey = entity->primaryKeyAttribute();
        // Identifiers in the XML are strings and are compared directly with the primary key, so a
        // key of another type cannot be matched.
        if (!primaryKey || primaryKey->type() != VYVAttributeTypeString) {
            fillImportError(outError, XMLDataErrorNonStringPrimaryKey,
                            NSString::stringWithFormat(NS("Entity \"%@\" doesn't have string primary keys."),
                                                       entity->name()));
            return false;
        }
        // In batches: SQLite takes a bounded number of parameters per statement, and a large
        // transaction lists more identifiers than that.
        auto* identifiers = cast<NSArray>(entry.value.get());
        // With 1200 identifiers this makes three fetches, of 500, 500 and 200; the minimum keeps
        // the last range inside the array.
        for (NSUInteger start = 0; start < identifiers->count(); start += IdentifiersPerFetch) {
            NSRange batch = NSMakeRange(start, std::min(IdentifiersPerFetch, identifiers->count() - start));
            Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
            request->setEntity(entity);
            request->setPredicate(VYVKeyPathCompareToValue(primaryKey->name(), NSInPredicateOperatorType,
                                                           identifiers->subarrayWithRange(batch)));
            request->setReason(NS("Importing transaction"));
            Ref<NSMutableArray> found = editingContext()->executeFetchRequest_error(request, outError);
            // Null means the fetch failed. An empty result is no error: those objects just stay
            // unregistered.
            if (!found)
                return false;
            for (const id& member : *found) {
                auto* object = cast<VYVObject>(member.get());
                auto* identifier = cast<NSString>(object->objectID()->primaryKey());
                // Registered under its own primary key, so later references to that identifier
                // resolve to this object.
                registerObject_forIdentifier(object, identifier);
                _preexistingIdentifiers->addObject(identifier);
            }
        }
    }
    return true;
}

// Finds the object for an identifier if it was there before this document. It asks only the
// context's registered objects and fetches nothing, so it relies on
// registerExistingObjects_error() having brought them in. Deleted objects count as missing.
VYVObject* TransactionXMLImporter::existingObject(VYVEntity* entity, NSString* identifier) {
    if (!identifier)
        return nullptr;
    VYVObject* registered = editingContext()->objectRegisteredForID(make<VYVObjectID>(entity, identifier));
    if (!registered || registered->isDeleted())
        return nullptr;
    // An object that an earlier element of this document made (through a reference) is no
    // object of the cache.
    VYVObject* met = registeredObjectForIdentifier(identifier);
    if (met == registered && !_preexistingIdentifiers->containsObject(identifier))
        return nullptr;
    // An object met here for the first time is noted as preexisting, so the check above lets it
    // through next time. If the identifier is already registered to another object, that
    // registration stays.
    if (!met) {
        registerObject_forIdentifier(registered, identifier);
        _preexistingIdentifiers->addObject(identifier);
    }
    return registered;
}

// Settles what the "op" means for the object at hand, then lets the base class read the element.
// Updates and inserts are forgiving: an update of a missing object inserts it, and an insert of an
// existing one updates it. Only a delete without a target is an error.
Ref<VYVObject> TransactionXMLImporter::readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier,
                                                                          VYVEntity* entity, Ref<NSError>* outError) {
    Ref<VYVObject> existing = existingObject(entity, identifier);
    switch (operationNamed(cursor->attributeNamed(NS("op")))) {
    case XMLOperationUpdate:
        if (!existing)
            NSLog(NS("Warning: Transaction wanted to update object with identifier %@, but it doesn't exist.  Will "
                     "insert it."),
                  identifier);
        break;
    case XMLOperationDelete:
        // An object that a reference earlier in this document made goes too, and its delete rules
        // reach what refers to it, as when each transaction is applied in turn.
        if (!existing)
            if (VYVObject* met = registeredObjectForIdentifier(identifier);
                met && !met->isDeleted() && met->entity() == entity)
                existing = met;
        if (!existing) {
            KZFillError(outError, XMLDataErrorDomain, XMLDataErrorDeleteOfMissingObject,
                        {{NSLocalizedDescriptionKey,
                          NSString::stringWithFormat(NS("Received delete for %@/%@, but there is no such local object."),
                                                     entity->name(), identifier)}});
            return nullptr;
        }
        // Returns the deleted object to signal success, because null means failure. The strong
        // reference keeps it alive until then.
        return editingContext()->deleteObject_error(existing, outError) ? existing : nullptr;
    case XMLOperationReference:
        // A reference that finds its object ends here, so the element's content is not applied. A
        // missing one is read like an insert.
        if (existing)
            return existing;
        NSLog(NS("Warning: Referenced object with identifier %@, but it didn't exist -- will reinsert it."), identifier);
        break;
    default:
        if (existing)
            NSLog(NS("Warning: Transaction wanted to insert object with identifier %@, but it already exists.  Will "
                     "update it."),
                  identifier);
        break;
    }
    // An object yet to be made has no old values to clear.
    if (!existing)
        return XMLImporter::readObject_identifier_entity_error(cursor, identifier, entity, outError);
    // The element is the object's whole stored state: what it leaves out returns to its default.
    existing->setDefaultAttributeValues();
    objectNeedsAwakeFromUnarchive(existing);
    return XMLImporter::readObject_identifier_entity_error(cursor, identifier, entity, outError);
}

VYVObject* TransactionXMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier,
                                                                                      NSString* entityName,
                                                                                      bool topLevel,
                                                                                      Ref<NSError>* outError) {
    // The base class handles top-level elements, and also references to objects this document
    // inserts, which may be met before their own element. Everything else is expected to exist, so
    // the database is asked before a new object is made.
    if (topLevel || !identifier || _identifiersToInsert->containsObject(identifier))
        return XMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(identifier, entityName, topLevel,
                                                                               outError);
    NSLog(NS("Reference to %@/%@ that didn't get registered.  Make sure you are writing elements with "
             "op=\"reference\" correctly!"),
          entityName, identifier);
    VYVEntity* entity = configuration()->model()->entityNamed(entityName);
    if (entity && entity->primaryKeyAttribute()) {
        bool failed = false;
        if (VYVObject* cached = registerCachedObject_entity_failed_error(identifier, entity, &failed, outError))
            return cached;
        // After a failed lookup nothing is inserted, since the object may well exist.
        if (failed)
            return nullptr;
    }
    return XMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(identifier, entityName, topLevel, outError);
}

// True only when the document has no element with the identifier and neither the context nor the
// database has the object. A reference to c3 that has an element anywhere in the document gives
// false, because that element will supply the object. An object that is found gets registered as a
// side effect.
bool TransactionXMLImporter::referenceIsToDeletedObject_entityName(NSString* identifier, NSString* entityName) {
    if (!identifier || _identifiersWithElements->containsObject(identifier))
        return false;
    VYVEntity* entity = configuration()->model()->entityNamed(entityName);
    if (!entity || !entity->primaryKeyAttribute())
        return false;
    // A lookup that fails answers no: the reference then goes the usual way, which reports it.
    bool failed = false;
    Ref<NSError> ignored;
    return !registerCachedObject_entity_failed_error(identifier, entity, &failed, &ignored) && !failed;
}

// Tries the context first, then the database, and registers what it finds as preexisting. Null has
// two meanings, which outFailed separates: true for a fetch that failed, false for an object that
// does not exist.
VYVObject* TransactionXMLImporter::registerCachedObject_entity_failed_error(NSString* identifier, VYVEntity* entity,
                                                                           bool* outFailed, Ref<NSError>* outError) {
    *outFailed = false;
    if (VYVObject* registered = editingContext()->objectRegisteredForID(make<VYVObjectID>(entity, identifier));
        registered && !registered->isDeleted()) {
        registerObject_forIdentifier(registered, identifier);
        _preexistingIdentifiers->addObject(identifier);
        return registered;
    }
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(entity);
    request->setPredicate(VYVKeyPathEqualToValue(entity->primaryKeyAttribute()->name(), identifier));
    request->setReason(NS("Checking for unregistered referenced object"));
    Ref<NSMutableArray> found = editingContext()->executeFetchRequest_error(request, outError);
    if (!found) {
        *outFailed = true;
        return nullptr;
    }
    // The request compares the primary key, so at most one object is expected; with no match the
    // loop is skipped and null is returned.
    VYVObject* last = nullptr;
    for (const id& member : *found) {
        last = cast<VYVObject>(member.get());
        registerObject_forIdentifier(last, identifier);
        _preexistingIdentifiers->addObject(identifier);
    }
    return last;
}
