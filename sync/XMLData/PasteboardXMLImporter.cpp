/*
 * Turns pasteboard XML into objects of an editing context in three passes: the leading "root"
 * elements are consumed and their identifiers noted, the top-level elements are scanned for
 * references, and then the base importer reads the objects. The overrides used in that last pass
 * consult the two identifier sets to decide between linking to an existing object and making a
 * copy. Objects made for roots are noted as they are inserted, so rootObjects() has nothing to
 * return before a read. The sets are not cleared between reads, so use a new importer for each
 * document.
 */
#include "sync/XMLData/PasteboardXMLImporter.h"

#include "file-store/Zip/YJZipMember.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/TQMAttachment.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMObject+Names.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/PasteboardXMLExporter.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"

VORN_DEFINE_CLASS(PasteboardXMLImporter, XMLImporter)

namespace {

bool isNonEmpty(NSString* text) { return text && text->length() > 0; }

}  // namespace

Ref<NSURL> PasteboardXMLImporter::fileURL() { return NSURL::URLWithString(NS("x-pasteboard://")); }

// Takes a copy of the description, so the importer holds its own object and not the caller's; null
// stays null.
PasteboardXMLImporter::PasteboardXMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration,
                                             TQMContainerDescription* containerDescription)
    : XMLImporter(editingContext, configuration),
      _containerDescription(containerDescription ? cast<TQMContainerDescription>(containerDescription->copy())
                                                 : nullptr) {}

PasteboardXMLImporter::~PasteboardXMLImporter() = default;

// Peeks before it consumes, so the cursor stops in front of the first element that is not a "root"
// and the base importer starts there. The set answers membership, the array keeps document order:
// idrefs a, b, a give the array a, b. Roots with an empty or repeated idref are consumed but not
// recorded.
void PasteboardXMLImporter::readRootElements(TQXMLCursor* cursor) {
    while (TQXMLElement* next = XMLCursorPeekNextElement(cursor)) {
        if (!next->name()->isEqualToString(NS("root")))
            break;
        NSString* identifier = next->attributeNamed(NS("idref"));
        if (isNonEmpty(identifier) && !_rootPersistentIdentifierSet->containsObject(identifier)) {
            _rootPersistentIdentifierSet->addObject(identifier);
            _rootPersistentIdentifierArray->addObject(identifier);
        }
        cursor->nextChild();
    }
}

// Walks the children of the document's top element instead of the cursor, which must stay where
// readRootElements() left it. Text between elements is skipped, and an element without an "op" is
// no reference.
void PasteboardXMLImporter::collectReferenceIdentifiers(TQXMLCursor* cursor) {
    TQXMLElement* top = cursor->document()->rootElement();
    if (NSArray* children = top->children())
        for (const id& child : *children) {
            auto* element = cast<TQXMLElement>(child);
            if (!element)
                continue;
            NSString* identifier = element->attributeNamed(NS("id"));
            NSString* operation = element->attributeNamed(NS("op"));
            if (isNonEmpty(identifier) && operation &&
                XMLOperationNameTable()->enumForName(operation) == XMLOperationReference)
                _referenceObjectIDSet->addObject(identifier);
        }
    // An identifier that is both a root and a reference counts as a root: it is pasted as a copy,
    // not linked. This needs the root set to be complete already.
    _referenceObjectIDSet->minusSet(_rootPersistentIdentifierSet);
}

bool PasteboardXMLImporter::readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) {
    if (outError)
        *outError = nullptr;
    readRootElements(cursor);
    if (_rootPersistentIdentifierArray->count() == 0)
        return false;
    // Must come before the base read, because the overrides called during it look identifiers up
    // in the reference set.
    collectReferenceIdentifiers(cursor);
    if (!XMLImporter::readDocumentContent_error(cursor, outError))
        return false;
    // Runs last because it goes through the inserted objects, which exist only once the base read
    // is done.
    dropUnsafeAttachmentFiles();
    return true;
}

Ref<VYVObject> PasteboardXMLImporter::readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier,
                                                                         VYVEntity* entity, Ref<NSError>* outError) {
    // Resolving the identifier first settles which kind of reference this is. A linked object is
    // returned before its element is read, so pasted values cannot overwrite the stored ones; an
    // object just inserted for a missing reference goes on to the base class to be filled in.
    if (identifier && _referenceObjectIDSet->containsObject(identifier)) {
        Ref<VYVObject> object =
            objectForIdentifier_entityName_topLevel_error(identifier, entity->name(), true, outError);
        if (!object || _linkedObjects->containsObject(object))
            return object;
    }
    return XMLImporter::readObject_identifier_entity_error(cursor, identifier, entity, outError);
}

// References are looked up in the database before anything is inserted. Identifiers that are no
// references, and references that find nothing, go to the base class for insertion.
VYVObject* PasteboardXMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier,
                                                                                    NSString* entityName,
                                                                                    bool topLevel,
                                                                                    Ref<NSError>* outError) {
    if (identifier && _referenceObjectIDSet->containsObject(identifier)) {
        // A local error tells a failed lookup from one that found nothing: the first ends here
        // with null, the second goes on to insert.
        Ref<NSError> lookupError;
        Ref<VYVObject> existing = lookupObjectWithPersistentIdentifier_entityName_inContext_error(
            identifier, entityName, cast<TQMEditingContext>(editingContext()), &lookupError);
        if (lookupError) {
            if (outError)
                *outError = lookupError;
            return nullptr;
        }
        if (existing) {
            _linkedObjects->addObject(existing);
            registerObject_forIdentifier(existing, identifier);
            // The identifier map now holds it.
            VYVObject* linked = existing;
            return linked;
        }
    }
    VYVObject* inserted =
        XMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(identifier, entityName, topLevel, outError);
    // Keyed by the identifier in the document, which is what the root elements name, even though
    // the copy itself gets a new one.
    if (inserted && identifier && _rootPersistentIdentifierSet->containsObject(identifier))
        _createdRootObjectsByManagedObjectIDString->setObject_forKey(inserted, identifier);
    return inserted;
}

bool PasteboardXMLImporter::shouldResetIdentifierForEntityName_identifier(NSString*, NSString* identifier) {
    return !(identifier && _referenceObjectIDSet->containsObject(identifier));
}

// A root whose identifier led to no insertion is left out, so the result can be shorter than the
// list of roots: roots a, b with an element only for a give one object.
Ref<NSArray> PasteboardXMLImporter::rootObjects() {
    Ref<NSMutableArray> roots = NSMutableArray::array();
    for (const id& identifier : *_rootPersistentIdentifierArray)
        if (auto* inserted = cast<VYVObject>(_createdRootObjectsByManagedObjectIDString->objectForKey(identifier)))
            if (VYVObject* replacement = replacementObjectForReadingFromPasteboard(inserted))
                roots->addObject(replacement);
    return roots;
}

void PasteboardXMLImporter::dropUnsafeAttachmentFiles() {
    for (const id& object : *insertedObjects()) {
        auto* attachment = cast<TQMAttachment>(object);
        NSArray* members = attachment ? attachment->rootZipMembers() : nullptr;
        if (!members)
            continue;
        Ref<NSMutableArray> kept = NSMutableArray::array();
        for (const id& member : *members) {
            // A member of another class gets a null name, which the name check refuses, so it is
            // dropped too.
            NSString* name = cast<YJZipMember>(member) ? static_cast<YJZipMember*>(member.get())->name() : nullptr;
            if (XMLIsSafeFlatFileName(name))
                kept->addObject(member);
            else
                NSLog(NS("Dropping the file \"%@\" of pasted attachment %@: not a plain file name"), name,
                      attachment->persistentIdentifier());
        }
        // Sets the members only when something was dropped, leaving other attachments untouched.
        if (kept->count() != members->count())
            attachment->setRootZipMembers(kept);
    }
}

VYVObject* replacementObjectForReadingFromPasteboard(VYVObject* self) {
    if (auto* task = cast<TQMTask>(self))
        if (TQMProjectInfo* project = task->projectInfo())
            return project;
    return self;
}

// A project is judged by its task, and one without a task gets false from the null check. A null
// type matches nothing.
bool canBeRootObjectInPasteboardOfType(VYVObject* self, NSString* type) {
    if (!self)
        return false;
    if (cast<TQMTask>(self) || cast<TQMFolder>(self))
        return type && type->isEqualToString(TQMPasteboardTypeTasks);
    if (auto* project = cast<TQMProjectInfo>(self))
        return canBeRootObjectInPasteboardOfType(project->task(), type);
    if (cast<TQMContext>(self))
        return type && type->isEqualToString(TQMPasteboardTypeContexts);
    KZRaiseAbstract(self, "canBeRootObjectInPasteboardOfType:");
}

// Looks at single characters, not at patterns: "a/b" and ".." are refused, while "notes..txt"
// passes. The backslash counts as a separator on every platform, and a NUL would cut the name
// short wherever it is used as a C string.
bool XMLIsSafeFlatFileName(NSString* name) {
    if (!name || name->length() == 0 || name->isEqualToString(NS(".")) || name->isEqualToString(NS("..")))
        return false;
    for (NSUInteger index = 0; index < name->length(); ++index) {
        unichar character = name->characterAtIndex(index);
        if (character == '/' || character == '\\' || character == 0)
            return false;
    }
    return true;
}
