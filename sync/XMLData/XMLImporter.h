#pragma once
// Reads one XML document of objects into an editing context: parses it with the configuration's
// document class, checks the root element and the format version, then reads the root's element
// children one by one. The element name selects the entity, "id" the object, and the object reads
// its own children. Objects are found or made by identifier, so an "idref" may name an object
// whose element comes later. Subclasses decide how identifiers map to existing objects. Used on
// the thread that owns the editing context.
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSURL.h"
#include "sync/XMLData/XMLConfiguration.h"

class TQXMLCursor;
class TQXMLDocument;
class VYVEditingContext;
class VYVEntity;
class VYVObject;

// Documents from other devices: a contents document larger than this is refused as unreadable
// rather than parsed into memory.
inline constexpr NSUInteger XMLImporterMaximumDocumentLength = 256u * 1024u * 1024u;

class XMLImporter : public NSObject {
    VORN_DECLARE_CLASS(XMLImporter)
public:
    XMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration);
    ~XMLImporter() override;

    VYVEditingContext* editingContext() const { return _editingContext; }
    XMLConfiguration* configuration() const { return _configuration; }
    NSArray* insertedObjects() const { return _insertedObjects; }
    bool wasCompressed() const { return _wasCompressed; }
    // The current calendar, made once for the whole document.
    NSCalendar* calendar();
    void setWasCompressed(bool compressed) { _wasCompressed = compressed; }
    bool didResetSomeIdentifiers() const { return _didResetSomeIdentifiers; }

    // Parses, checks and reads. Failures, an exception included, are code 2 errors.
    [[nodiscard]] bool readXMLData_fileURL_error(NSData* data, NSURL* fileURL, Ref<NSError>* outError);
    static Ref<TQXMLDocument> xmlDocumentFromData_configuration_fileURL_error_wasCompressed(
        NSData* data, XMLConfiguration* configuration, NSURL* fileURL, Ref<NSError>* outError, bool* outWasCompressed);
    // The two halves of the above: parsing, which touches nothing shared and may run on any
    // thread, and the version check, which may ask the delegate.
    static Ref<TQXMLDocument> uncheckedXMLDocumentFromData_configuration_fileURL_error_wasCompressed(
        NSData* data, XMLConfiguration* configuration, NSURL* fileURL, Ref<NSError>* outError, bool* outWasCompressed);
    [[nodiscard]] static bool checkParsedXMLDocument_configuration_fileURL_error(TQXMLDocument* document,
                                                                                XMLConfiguration* configuration,
                                                                                NSURL* fileURL, Ref<NSError>* outError);
    // The root's name must be the configuration's; a namespace of a newer format version is read
    // only when the configuration's delegate allows it (else a user-cancelled error).
    [[nodiscard]] static bool checkXMLDocumentVersion_configuration_fileURL_error(TQXMLDocument* document,
                                                                                 XMLConfiguration* configuration,
                                                                                 NSURL* fileURL,
                                                                                 Ref<NSError>* outError);
    [[nodiscard]] bool readXMLDocument_fileURL_error(TQXMLDocument* document, NSURL* fileURL, Ref<NSError>* outError);
    [[nodiscard]] virtual bool readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError);
    virtual Ref<VYVObject> readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier,
                                                              VYVEntity* entity, Ref<NSError>* outError);
    VYVEntity* entityForElementNamed(NSString* elementName);

    // The object met under the identifier, which must be of the entity (code 4 otherwise), else a
    // new or existing one through cacheObjectForIdentifier_entityName_topLevel_error.
    VYVObject* objectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                             bool topLevel, Ref<NSError>* outError);
    // The object a reference ("idref") of an element names, as objectForIdentifier answers it,
    // except an object the history deleted: null without an error, and outGone set. However the
    // history is read, a reference to a deleted object is none and no stand-in is made for it.
    VYVObject* referencedObjectForIdentifier_entityName_gone_error(NSString* identifier, NSString* entityName,
                                                                   bool* outGone, Ref<NSError>* outError);
    // Whether a reference to an identifier that this document has not met names an object the
    // history deleted. Subclasses that read a history know; the base answers false.
    virtual bool referenceIsToDeletedObject_entityName(NSString* identifier, NSString* entityName);
    // The object met under the identifier in this document, or null; never makes one.
    VYVObject* objectMetForIdentifier(NSString* identifier) const;
    // Inserts a new object; subclasses look for an existing one first.
    virtual VYVObject* cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                                          bool topLevel, Ref<NSError>* outError);
    Ref<VYVObject> insertNewObjectForEntityForName_identifier(NSString* entityName, NSString* identifier);
    void registerObject_forIdentifier(VYVObject* object, NSString* identifier);
    // The object met or registered under the identifier in this document, else null.
    VYVObject* registeredObjectForIdentifier(NSString* identifier) const;
    void objectNeedsAwakeFromUnarchive(VYVObject* object);
    // An object a reader inserted beside the importer (a project's info): listed as inserted and
    // awakened after the import.
    void recordInsertedObject(VYVObject* object);

    virtual bool shouldResetDates() { return false; }
    // Provided by subclasses.
    virtual bool shouldResetIdentifierForEntityName_identifier(NSString* entityName, NSString* identifier);
    virtual NSString* transactionNameForIdentifier(NSString* identifier);

    // Inserted folders without a parent, tasks whose project has no folder and project infos
    // without a folder; inserted contexts without a parent; inserted inbox tasks. Each by rank,
    // then date added.
    Ref<NSArray> topLevelInsertedSections();
    Ref<NSArray> topLevelInsertedContexts();
    Ref<NSArray> topLevelInsertedInboxItems();

private:
    Ref<VYVEditingContext> _editingContext;
    Ref<XMLConfiguration> _configuration;
    Ref<NSMutableDictionary> _entityForElementNamed = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> _identifierToObject;
    Ref<NSMutableSet> _processedIdentifiers;
    Ref<NSMutableArray> _insertedObjects = NSMutableArray::array();
    Ref<NSMutableArray> _objectsNeedingAwake = NSMutableArray::array();
    Ref<NSCalendar> _calendar;
    bool _wasCompressed = false;
    bool _didResetSomeIdentifiers = false;
};

// Applies one transaction file to a cache that holds its predecessors, following each element's
// "op": inserts, updates (the object's whole stored state), deletes and references. Identifiers
// are kept as the document gives them. A failed read resets the editing context, so that a
// half-applied transaction is never saved as a local edit.
class TransactionXMLImporter : public XMLImporter {
    VORN_DECLARE_CLASS(TransactionXMLImporter)
public:
    TransactionXMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration,
                           NSString* transactionName = nullptr);
    NSString* transactionName() const { return _transactionName; }

    // Takes the transaction's name from the URL's last path component.
    [[nodiscard]] bool readXMLData_fileURL_error(NSData* data, NSURL* fileURL, Ref<NSError>* outError);
    // A merged document of several transactions.
    [[nodiscard]] bool readXMLDocument_fileURL_error(TQXMLDocument* document, NSURL* fileURL, Ref<NSError>* outError);

    // Reads the document's deletes after its other elements, as a whole history's merge applies
    // them, so that where a delete stands in the document changes nothing.
    bool readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) override;
    Ref<VYVObject> readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier, VYVEntity* entity,
                                                      Ref<NSError>* outError) override;
    VYVObject* cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                                  bool topLevel, Ref<NSError>* outError) override;
    // An object that neither the cache nor this document has an element for: every object of a
    // history is inserted before it is referred to, so the history deleted it. (An object a
    // merged document both inserted and deleted has its delete element, and is made for the
    // reference so that the delete takes along what refers to it.)
    bool referenceIsToDeletedObject_entityName(NSString* identifier, NSString* entityName) override;
    bool shouldResetIdentifierForEntityName_identifier(NSString*, NSString*) override { return false; }
    NSString* transactionNameForIdentifier(NSString*) override { return _transactionName; }

private:
    [[nodiscard]] bool registerExistingObjects_error(TQXMLCursor* cursor, Ref<NSError>* outError);
    VYVObject* existingObject(VYVEntity* entity, NSString* identifier);
    // The cache's object of that key, registered under it: from the editing context or fetched;
    // null when the cache has none, and with outFailed set and the error when the fetch fails.
    VYVObject* registerCachedObject_entity_failed_error(NSString* identifier, VYVEntity* entity, bool* outFailed,
                                                       Ref<NSError>* outError);

    Ref<NSString> _transactionName;
    Ref<NSMutableSet> _identifiersToInsert = NSMutableSet::set();
    // The identifiers of the document's elements.
    Ref<NSMutableSet> _identifiersWithElements = NSMutableSet::set();
    // What the cache held before this document: fetched, or already in the editing context.
    Ref<NSMutableSet> _preexistingIdentifiers = NSMutableSet::set();
};
