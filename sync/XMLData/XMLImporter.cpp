/*
 * Turns XML data into model objects in an editing context. Data passes a size check, a parse, and
 * a check of root name and version, each able to stop the read with an error; then the root's
 * children are read into objects. Two tables hold the state of one document: objects by
 * identifier, which lets references and elements meet in either order, and the identifiers already
 * read, which drops repeats. Inserted objects are also listed, for awakening once all content is
 * read and for the queries on top-level objects. A subclass must supply the identifier policy
 * before anything can be inserted.
 */
#include "sync/XMLData/XMLImporter.h"

#include <exception>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMTask.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLData/XMLExporter.h"

VORN_DEFINE_CLASS(XMLImporter, NSObject)
VORN_DEFINE_CLASS(TransactionXMLImporter, XMLImporter)

namespace {

NSString* const kUnableToReadDocument = NS("Unable to read document.");

Ref<NSString> fileNameOf(NSURL* url) { return url ? lastPathComponent(url->path() ? url->path() : url->absoluteString()) : nullptr; }

// The format is localized before the arguments go in, so callers pass the unfilled text with two
// %@ in fixed order: the reason first, the file name second.
void fillReadError(Ref<NSError>* outError, NSString* format, NSString* reason, NSURL* fileURL) {
    XMLDataFillError(outError, XMLDataErrorCannotRead, kUnableToReadDocument,
                     NSString::stringWithFormat(XMLDataLocalizedString(format), reason, fileNameOf(fileURL)));
}

// The first reason or suggestion along the chain of underlying errors: a refusal the user is
// told about as cancelled says why underneath.
NSString* failureReasonOf(NSError* error) {
    // Within one error a reason wins over a suggestion, and an outer error wins over those beneath
    // it. The walk ends when no further NSError is found.
    for (; error; error = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey))) {
        if (NSString* reason = error->localizedFailureReason())
            return reason;
        // The refusal of a newer format carries its explanation as a recovery suggestion, so
        // looking at reasons alone would miss it.
        if (NSString* suggestion = error->localizedRecoverySuggestion())
            return suggestion;
    }
    return nullptr;
}

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// not be null, which holds for std::current_exception called inside a handler.
Ref<NSString> exceptionReason(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const NSException& raised) {
        return raised.reason() ? Ref<NSString>(raised.reason()) : NSString::string();
    } catch (const std::exception& thrown) {
        return NSString::stringWithUTF8String(thrown.what());
    } catch (...) {
        return NSString::stringWithUTF8String("unknown exception");
    }
}

void failReadingAfterException(const std::exception_ptr& exception, NSURL* fileURL, Ref<NSError>* outError) {
    Ref<NSString> reason = exceptionReason(exception);
    NSLog(NS("%@: Exception reading XML: %@"), fileURL, reason);
    fillReadError(outError, NS("Error reading XML: %@ [%@]"), reason, fileURL);
}

// "task" names the entity "Task".
Ref<NSString> entityNameForElementName(NSString* elementName) {
    // An empty name is turned away because it has no first character to take. Only that letter
    // changes, so projectInfo becomes ProjectInfo with its inner capital kept.
    if (!elementName || elementName->length() == 0)
        return nullptr;
    return elementName->substringToIndex(1)->uppercaseString()->stringByAppendingString(
        elementName->substringFromIndex(1));
}

// Gives a state of the model's context a value for as long as the guard lives, then clears it.
template <class Value>
class ContextStateScope {
public:
    using Setter = void (TQMEditingContext::*)(Value);
    // For a context that is not a TQMEditingContext the cast gives null and the guard does
    // nothing. The context is held by a plain pointer, so it must outlive the guard.
    ContextStateScope(VYVEditingContext* context, Setter setter, Value value, Value cleared)
        : _context(cast<TQMEditingContext>(context)), _setter(setter), _cleared(cleared) {
        if (_context)
            (_context->*_setter)(value);
    }
    // Runs on early returns and on exceptions too, so a failed read does not leave the state set.
    // It writes the cleared value, not the one found before, so with two nested guards on one
    // setter the inner would end the state for both.
    ~ContextStateScope() {
        if (_context)
            (_context->*_setter)(_cleared);
    }
    ContextStateScope(const ContextStateScope&) = delete;
    ContextStateScope& operator=(const ContextStateScope&) = delete;

private:
    TQMEditingContext* _context;
    Setter _setter;
    Value _cleared;
};

// Sorts the caller's array in place and returns that same array, not a copy.
Ref<NSArray> sortedByRank(NSMutableArray* objects) {
    objects->sortUsingDescriptors(TQMRankSortDescriptors());
    return objects;
}

}  // namespace

XMLImporter::XMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration)
    : _editingContext(editingContext), _configuration(configuration) {}

XMLImporter::~XMLImporter() = default;

bool XMLImporter::readXMLData_fileURL_error(NSData* data, NSURL* fileURL, Ref<NSError>* outError) {
    try {
        Ref<TQXMLDocument> document = xmlDocumentFromData_configuration_fileURL_error_wasCompressed(
            data, _configuration, fileURL, outError, &_wasCompressed);
        return document && readXMLDocument_fileURL_error(document, fileURL, outError);
    } catch (...) {
        // Parsing and checking catch their own exceptions, so what lands here comes mainly from
        // reading or awakening objects. Objects inserted up to that point remain in
        // insertedObjects, from which XMLImporterRemoveInsertedObjects can delete them.
        NSLog(NS("Exception reading XML: %@"), exceptionReason(std::current_exception()));
        XMLDataFillError(outError, XMLDataErrorCannotRead, kUnableToReadDocument,
                         NSString::stringWithFormat(
                             XMLDataLocalizedString(NS("Error occurred while creating document from XML data in "
                                                       "\"%@\".  Check the console for a more detailed error.")),
                             fileURL));
        return false;
    }
}

Ref<TQXMLDocument> XMLImporter::xmlDocumentFromData_configuration_fileURL_error_wasCompressed(
    NSData* data, XMLConfiguration* configuration, NSURL* fileURL, Ref<NSError>* outError, bool* outWasCompressed) {
    Ref<TQXMLDocument> document = uncheckedXMLDocumentFromData_configuration_fileURL_error_wasCompressed(
        data, configuration, fileURL, outError, outWasCompressed);
    return document && checkParsedXMLDocument_configuration_fileURL_error(document, configuration, fileURL, outError)
               ? document
               : nullptr;
}

Ref<TQXMLDocument> XMLImporter::uncheckedXMLDocumentFromData_configuration_fileURL_error_wasCompressed(
    NSData* data, XMLConfiguration* configuration, NSURL* fileURL, Ref<NSError>* outError, bool* outWasCompressed) {
    if (!data || data->length() == 0) {
        XMLDataFillError(outError, XMLDataErrorCannotRead, kUnableToReadDocument,
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("Error reading XML: missing data [%@]")),
                                                    fileNameOf(fileURL)));
        return nullptr;
    }
    if (outWasCompressed)
        *outWasCompressed = true;
    // Compared before the parser is created. The limit is 256 * 1024 * 1024 = 268435456 bytes:
    // data of exactly that length goes on, and one byte more is refused.
    if (data->length() > XMLImporterMaximumDocumentLength) {
        fillReadError(outError, NS("Error reading XML: %@ [%@]"),
                      NSString::stringWithFormat(NS("document of %u bytes exceeds the limit of %u bytes"),
                                                 data->length(), XMLImporterMaximumDocumentLength),
                      fileURL);
        return nullptr;
    }
    try {
        Ref<TQXMLDocument> document = cast<TQXMLDocument>(configuration->documentClass()->createInstance());
        // A local error, because outError may be null while the reason below is still taken from
        // the parser's error.
        Ref<NSError> parseError;
        if (!document->initWithData_whitespaceBehavior_error(data, configuration->whitespaceBehavior(), &parseError)) {
            if (outError)
                *outError = parseError;
            fillReadError(outError, NS("Error reading XML: %@ [%@]"), failureReasonOf(parseError), fileURL);
            return nullptr;
        }
        return document;
    } catch (...) {
        failReadingAfterException(std::current_exception(), fileURL, outError);
        return nullptr;
    }
}

// Adds two things to the bare version check: an exception becomes an error, and a refusal is
// restated as a read error naming the file, with its explanation found by failureReasonOf.
bool XMLImporter::checkParsedXMLDocument_configuration_fileURL_error(TQXMLDocument* document,
                                                                    XMLConfiguration* configuration, NSURL* fileURL,
                                                                    Ref<NSError>* outError) {
    try {
        Ref<NSError> checkError;
        if (checkXMLDocumentVersion_configuration_fileURL_error(document, configuration, fileURL, &checkError))
            return true;
        if (outError)
            *outError = checkError;
        fillReadError(outError, NS("Error reading XML: %@ [%@]"), failureReasonOf(checkError), fileURL);
        return false;
    } catch (...) {
        failReadingAfterException(std::current_exception(), fileURL, outError);
        return false;
    }
}

bool XMLImporter::checkXMLDocumentVersion_configuration_fileURL_error(TQXMLDocument* document,
                                                                     XMLConfiguration* configuration, NSURL* fileURL,
                                                                     Ref<NSError>* outError) {
    TQXMLElement* root = document->rootElement();
    if (!root->name()->isEqualToString(configuration->rootElementName())) {
        XMLDataFillError(outError, XMLDataErrorCannotRead, kUnableToReadDocument,
                         NSString::stringWithFormat(
                             XMLDataLocalizedString(NS("Root element name is \"%@\", but we expected \"%@\"")),
                             root->name(), configuration->rootElementName()));
        return false;
    }
    NSString* documentNamespace = root->attributeNamed(NS("xmlns"));
    if (documentNamespace && documentNamespace->isEqualToString(configuration->namespace_()))
        return true;
    Ref<TQVersionNumber> documentVersion =
        documentNamespace ? TQVersionNumber::initWithVersionString(lastPathComponent(documentNamespace)) : nullptr;
    Ref<TQVersionNumber> ourVersion =
        TQVersionNumber::initWithVersionString(lastPathComponent(configuration->namespace_()));
    // A document is held back only when its format is known to be newer: without a namespace, or
    // when either version comes out null, it is read. If ours ends in /2.0, documents ending in
    // /1.9 or /2.0 are read, while one ending in /2.1 goes on to the delegate.
    if (!documentVersion || !ourVersion || ourVersion->compareToVersionNumber(documentVersion) != NSOrderedAscending)
        return true;
    XMLConfigurationDelegate* delegate = configuration->delegate();
    if (delegate && delegate->configuration_shouldLoadURL_writtenByNewerVersion_appVersion(configuration, fileURL,
                                                                                           documentVersion, ourVersion))
        return true;
    // Filled before the cancelled error so that it lies beneath it: the outer code says cancelled,
    // and failureReasonOf reaches this suggestion further down the chain. The order of the two
    // calls decides which code callers see first.
    KZFillError(outError, XMLDataErrorDomain, XMLDataErrorCannotRead,
                {{NSLocalizedDescriptionKey, XMLDataLocalizedString(kUnableToReadDocument)},
                 {NSLocalizedRecoverySuggestionErrorKey,
                  NSString::stringWithFormat(
                      XMLDataLocalizedString(NS("The document was written in format %@ by a newer version of the "
                                                "application; this version reads format %@.")),
                      lastPathComponent(documentNamespace), lastPathComponent(configuration->namespace_()))}});
    KZFillError(outError, NSCocoaErrorDomain, NSUserCancelledError, {});
    return false;
}

bool XMLImporter::readXMLDocument_fileURL_error(TQXMLDocument* document, NSURL* fileURL, Ref<NSError>* outError) {
    if (!checkXMLDocumentVersion_configuration_fileURL_error(document, _configuration, fileURL, outError))
        return false;
    // Fresh tables for each document, so an identifier read in an earlier one is neither taken for
    // a duplicate nor resolved to the old object. The base readDocumentContent_error uses both
    // tables and relies on this having run.
    _identifierToObject = NSMutableDictionary::dictionary();
    _processedIdentifiers = NSMutableSet::set();
    Ref<TQXMLCursor> cursor = document->cursor();
    {
        // The inner block ends the reading state before awakening starts; the guard also clears it
        // on the early return.
        ContextStateScope<bool> reading(_editingContext, &TQMEditingContext::setReadingDocument, true, false);
        if (!readDocumentContent_error(cursor, outError))
            return false;
    }
    // A copy taken once all content is read: objects that awakening itself adds to the list are
    // not visited by this loop.
    Ref<NSArray> needingAwake = NSArray::arrayWithArray(_objectsNeedingAwake);
    ContextStateScope<NSSet*> together(_editingContext, &TQMEditingContext::setObjectsAwakingTogether,
                                       NSSet::setWithArray(needingAwake), nullptr);
    for (NSUInteger index = needingAwake->count(); index > 0; --index) {
        auto* object = static_cast<VYVObject*>(needingAwake->objectAtIndex(index - 1));
        // An object can be deleted after it was listed for awakening, so its state is tested again
        // here.
        if (object->isInvalid() || object->isDeleted())
            continue;
        awakeFromUnarchiveInXMLImporter(object, this);
    }
    return true;
}

bool XMLImporter::readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) {
    if (outError)
        *outError = nullptr;
    while (NSObject* child = cursor->nextChild()) {
        if (!cast<TQXMLElement>(child))
            continue;
        // Moves into the child, and closeElement at the end of the loop moves back out. Every path
        // that continues must reach that call, or the next nextChild would search the wrong
        // element.
        cursor->openElement();
        NSString* elementName = cursor->name();
        Ref<NSString> identifier = cursor->attributeNamed(NS("id"));
        VYVEntity* entity = entityForElementNamed(elementName);
        if (!entity) {
            NSLog(NS("Ignoring unknown element '%@'"), elementName);
        } else if (identifier && _processedIdentifiers->containsObject(identifier)) {
            // The first element wins: if two carry the id k1, the second is not read at all.
            // Elements without an id are not compared and are each read.
            NSLog(NS("The identifier '%@' was used multiple times; ignoring duplicate."), identifier);
        } else {
            Ref<NSError> readError;
            Ref<VYVObject> object = readObject_identifier_entity_error(cursor, identifier, entity, &readError);
            // A delete of an object that does not exist is tolerated: the element still counts as
            // read and the loop goes on. Any other null result ends the whole read with its error.
            if (!object && !underlyingErrorWithDomain_code(readError, XMLDataErrorDomain, XMLDataErrorDeleteOfMissingObject)) {
                if (outError)
                    *outError = readError;
                return false;
            }
            if (identifier)
                _processedIdentifiers->addObject(identifier);
        }
        cursor->closeElement();
    }
    // Collects identifiers that were registered, for instance by a reference, but had no element
    // read for them. They are only logged, and the read still succeeds.
    Ref<NSMutableArray> neverRead = NSMutableArray::array();
    for (const auto& entry : *_identifierToObject)
        if (!_processedIdentifiers->containsObject(entry.key))
            neverRead->addObject(entry.key);
    if (neverRead->count() > 0) {
        NSLog(NS("%u objects were referred to but never read in the archive!"), neverRead->count());
        for (const id& identifier : *neverRead)
            NSLog(NS("  %@ -> %@"), identifier,
                  static_cast<VYVObject*>(_identifierToObject->objectForKey(identifier))->entity()->name());
    }
    return true;
}

Ref<VYVObject> XMLImporter::readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier,
                                                               VYVEntity* entity, Ref<NSError>* outError) {
    Ref<VYVObject> object = objectForIdentifier_entityName_topLevel_error(identifier, entity->name(), true, outError);
    if (!object)
        return nullptr;
    // A reference to an object that is not newly inserted leaves it untouched and skips the
    // element's content. For an inserted object the content is read as for any other element.
    NSString* operation = cursor->attributeNamed(NS("op"));
    if (operation && XMLOperationNameTable()->enumForName(operation) == XMLOperationReference && !object->isInserted())
        return object;
    if (!readXML_importer_error(object, cursor, this, outError))
        return nullptr;
    // A child element still ahead marks where the object's reader stopped. One summary element is
    // stepped over silently; anything else is logged, and the object is kept with what was read so
    // far.
    TQXMLElement* next = XMLCursorPeekNextElement(cursor);
    if (next && next->name()->isEqualToString(NS("summary"))) {
        cursor->nextChild();
        next = XMLCursorPeekNextElement(cursor);
    }
    if (next)
        NSLog(NS("Unrecognized element '%@' blocked parsing of some content!"), next->name());
    return object;
}

VYVEntity* XMLImporter::entityForElementNamed(NSString* elementName) {
    if (!elementName)
        return nullptr;
    if (auto* cached = cast<VYVEntity>(_entityForElementNamed->objectForKey(elementName)))
        return cached;
    VYVEntity* entity = _configuration->model()->entityNamed(entityNameForElementName(elementName));
    if (entity)
        _entityForElementNamed->setObject_forKey(entity, elementName);
    return entity;
}

VYVObject* XMLImporter::objectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                                      bool topLevel, Ref<NSError>* outError) {
    // An identifier stands for one entity within a document: once k1 is a Task, asking for k1 as a
    // Folder is an error and makes no second object.
    if (VYVObject* known = registeredObjectForIdentifier(identifier)) {
        NSString* knownName = known->entity() ? known->entity()->name() : nullptr;
        if ((!knownName && !entityName) || (knownName && entityName && knownName->isEqualToString(entityName)))
            return known;
        XMLDataFillError(
            outError, XMLDataErrorEntityMismatch, kUnableToReadDocument,
            NSString::stringWithFormat(
                XMLDataLocalizedString(NS("Requested object with identifier \"%@\" using entity name \"%@\", but it "
                                          "was previously created with the entity named \"%@\".  Returning nil "
                                          "object instead.")),
                identifier, entityName, knownName));
        return nullptr;
    }
    return cacheObjectForIdentifier_entityName_topLevel_error(identifier, entityName, topLevel, outError);
}

VYVObject* XMLImporter::referencedObjectForIdentifier_entityName_gone_error(NSString* identifier, NSString* entityName,
                                                                           bool* outGone, Ref<NSError>* outError) {
    // An object already met answers through isDeleted, and only an unknown identifier is put to
    // the virtual hook. This has to precede the lookup below, which could insert an object for a
    // deleted one.
    VYVObject* known = registeredObjectForIdentifier(identifier);
    *outGone = known ? known->isDeleted() : referenceIsToDeletedObject_entityName(identifier, entityName);
    if (*outGone) {
        NSLog(NS("Reference to %@/%@, which was deleted; it refers to nothing."), entityName, identifier);
        return nullptr;
    }
    // An object inserted here for a forward reference is registered, so its own element later
    // finds and fills the same one.
    return objectForIdentifier_entityName_topLevel_error(identifier, entityName, false, outError);
}

bool XMLImporter::referenceIsToDeletedObject_entityName(NSString*, NSString*) { return false; }

VYVObject* XMLImporter::objectMetForIdentifier(NSString* identifier) const {
    return registeredObjectForIdentifier(identifier);
}

VYVObject* XMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                                           bool, Ref<NSError>*) {
    Ref<VYVObject> inserted = insertNewObjectForEntityForName_identifier(entityName, identifier);
    // The editing context holds what it inserted.
    return inserted ? _editingContext->objectRegisteredForID(inserted->objectID()) : nullptr;
}

Ref<VYVObject> XMLImporter::insertNewObjectForEntityForName_identifier(NSString* entityName, NSString* identifier) {
    NSString* primaryKey = identifier;
    if (shouldResetIdentifierForEntityName_identifier(entityName, identifier)) {
        _didResetSomeIdentifiers = true;
        primaryKey = nullptr;
    }
    Ref<VYVObject> object = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        entityName, _editingContext, primaryKey);
    if (!object)
        return nullptr;
    // Listed before any later step can throw, so that XMLImporterRemoveInsertedObjects can find it
    // after a failure.
    _insertedObjects->addObject(object);
    objectNeedsAwakeFromUnarchive(object);
    // Uses the document's identifier even when the primary key was reset, so references within the
    // document still resolve. It comes before the awakening call, so a lookup made from there
    // finds this object instead of inserting another.
    if (identifier)
        registerObject_forIdentifier(object, identifier);
    awakeFromInsertionInImporter_identifier(object, this, primaryKey);
    return object;
}

NSCalendar* XMLImporter::calendar() {
    if (!_calendar)
        _calendar = NSCalendar::currentCalendar();
    return _calendar;
}

// The table is made on demand, but readXMLDocument_fileURL_error replaces it, so entries made
// before that call are dropped. Registering an identifier a second time replaces its object.
void XMLImporter::registerObject_forIdentifier(VYVObject* object, NSString* identifier) {
    if (!_identifierToObject)
        _identifierToObject = NSMutableDictionary::dictionary();
    _identifierToObject->setObject_forKey(object, identifier);
}

// Only registerObject_forIdentifier fills the table, so its values need no checked cast, which
// costs a class-hierarchy search whenever the model's classes meet in the cast cache.
VYVObject* XMLImporter::registeredObjectForIdentifier(NSString* identifier) const {
    return identifier && _identifierToObject ? static_cast<VYVObject*>(_identifierToObject->objectForKey(identifier))
                                             : nullptr;
}

void XMLImporter::objectNeedsAwakeFromUnarchive(VYVObject* object) { _objectsNeedingAwake->addObject(object); }

// No identifier is registered here, so an object that the document can refer to also needs
// registerObject_forIdentifier.
void XMLImporter::recordInsertedObject(VYVObject* object) {
    _insertedObjects->addObject(object);
    objectNeedsAwakeFromUnarchive(object);
}

// insertNewObjectForEntityForName_identifier asks this on each insertion, so an importer that
// inserts must override it; the base raises.
bool XMLImporter::shouldResetIdentifierForEntityName_identifier(NSString*, NSString*) {
    KZRaiseAbstract(this, "shouldResetIdentifierForEntityName:identifier:");
}

NSString* XMLImporter::transactionNameForIdentifier(NSString*) {
    KZRaiseAbstract(this, "transactionNameForIdentifier:");
}

// Considers only objects this importer inserted. One placed in a folder that existed before is
// left out, since it has a parent.
Ref<NSArray> XMLImporter::topLevelInsertedSections() {
    Ref<NSMutableArray> sections = NSMutableArray::array();
    for (const id& object : *_insertedObjects) {
        if (auto* folder = cast<TQMFolder>(object)) {
            if (!folder->parent())
                sections->addObject(folder);
        } else if (auto* task = cast<TQMTask>(object)) {
            // The folder is asked of the task's project info, not of the task, and a task without
            // a project info is left out. The info can be listed beside its task if it was
            // inserted too.
            TQMProjectInfo* project = task->projectInfo();
            if (project && !project->valueForKey(TQMFolderKey))
                sections->addObject(task);
        } else if (auto* project = cast<TQMProjectInfo>(object)) {
            if (!project->valueForKey(TQMFolderKey))
                sections->addObject(project);
        }
    }
    return sortedByRank(sections);
}

Ref<NSArray> XMLImporter::topLevelInsertedContexts() {
    Ref<NSMutableArray> contexts = NSMutableArray::array();
    for (const id& object : *_insertedObjects) {
        // The cast gives access to the parent, and the entity name then picks out the contexts.
        auto* tree = cast<TQMTreeObject>(object);
        if (tree && tree->entity()->name()->isEqualToString(TQMContextEntityName) && !tree->parent())
            contexts->addObject(tree);
    }
    return sortedByRank(contexts);
}

Ref<NSArray> XMLImporter::topLevelInsertedInboxItems() {
    Ref<NSMutableArray> items = NSMutableArray::array();
    for (const id& object : *_insertedObjects)
        if (auto* task = cast<TQMTask>(object); task && task->ownInInbox())
            items->addObject(task);
    return sortedByRank(items);
}

TransactionXMLImporter::TransactionXMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration,
                                               NSString* transactionName)
    : XMLImporter(editingContext, configuration), _transactionName(transactionName) {}
