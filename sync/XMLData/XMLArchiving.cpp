/*
 * Holds the process-wide table from classes to their archiving operations, and the default
 * operations registered for VYVObject. Registrations fill the table at load time; a lookup climbs
 * from the given class through its superclasses and takes the first entry it meets. The defaults
 * refuse to read or write full contents, raise for the two walks, and otherwise give neutral
 * answers. One lock guards the table and another the cache of default element names.
 */
#include "sync/XMLData/XMLArchiving.h"

#include <map>
#include <mutex>

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/TQMObject.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/Class.h"
#include "sync/XMLData/XMLDataErrors.h"

namespace {

struct Registry {
    std::mutex lock;
    // The table never deletes the operations it points to.
    std::map<const Class*, XMLArchiving*> archivings;
};

// Made on first use, because registrations run during static initialization, whose order across
// source files is not fixed. It is never destroyed, so lookups also work while the process exits.
Registry& registry() {
    static Registry* const shared = new Registry;
    return *shared;
}

NSString* entityNameOf(VYVObject* object) {
    VYVEntity* entity = object ? object->entity() : nullptr;
    return entity ? entity->name() : nullptr;
}

}  // namespace

// The defaults every persistent object answers.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool xml_archiving_VYVObject =
    (XMLArchiving::registerForClass(VYVObject::classObject(), new XMLArchiving), true);
VORN_LOAD_TIME_REGISTRATION_END

NSString* XMLArchiving::xmlElementName(Class* cls) {
    // Element names are asked per object written; each class's name is made once.
    static std::mutex lock;
    static std::map<const Class*, Ref<NSString>>* const names = new std::map<const Class*, Ref<NSString>>;
    std::lock_guard guard(lock);
    // The entry is created empty on first request and never removed, so the returned pointer stays
    // valid after the lock is released. A null class has an entry of its own, "BAD-nil".
    Ref<NSString>& name = (*names)[cls];
    if (!name)
        name = NSString::stringWithUTF8String("BAD-" + (cls ? cls->name() : std::string("nil")));
    return name;
}

bool XMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor*, XMLImporter*, Ref<NSError>* outError) {
    XMLDataFillError(outError, XMLDataErrorCannotRead, NS("Unable to read document."),
                     NSString::stringWithFormat(XMLDataLocalizedString(NS("Unable to read instances of \"%@\".")),
                                                entityNameOf(object)));
    return false;
}

bool XMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument*, XMLExporter*,
                                                   Ref<NSError>* outError) {
    XMLDataFillError(outError, XMLDataErrorCannotWrite, NS("Unable to save document."),
                     NSString::stringWithFormat(XMLDataLocalizedString(NS("Unable to write instances of \"%@\".")),
                                                entityNameOf(object)));
    return false;
}

// Unlike the full contents, a summary with nothing to write counts as success.
bool XMLArchiving::writeSummaryContentsXML_exporter_error(VYVObject*, TQXMLDocument*, XMLExporter*, Ref<NSError>*) {
    return true;
}

id XMLArchiving::xmlContainer(VYVObject*) { return nullptr; }

bool XMLArchiving::needsRecordIdentifier(VYVObject*) { return true; }

VYVObject* XMLArchiving::replacementObjectForWritingToXML(VYVObject* object) { return object; }

void XMLArchiving::applyFunctionToContainedObjects_withContext(VYVObject* object, XMLObjectFunction, void*) {
    KZRaiseAbstract(object, "applyFunctionToContainedObjects:withContext:");
}

void XMLArchiving::applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction, void*) {
    KZRaiseAbstract(object, "applyFunctionToReferencedObjects:withContext:");
}

void XMLArchiving::awakeFromInsertionInImporter_identifier(VYVObject*, XMLImporter*, NSString*) {}

// Goes through the virtual call, so a class that overrides only awakeFromUnarchive is still
// reached from the importer.
void XMLArchiving::awakeFromUnarchiveInXMLImporter(VYVObject* object, XMLImporter*) { awakeFromUnarchive(object); }

void XMLArchiving::awakeFromUnarchive(VYVObject* object) {
    if (auto* modelObject = cast<TQMObject>(object))
        modelObject->awakeFromUnarchive();
}

XMLArchiving* XMLArchiving::forClass(Class* cls) {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    // The nearest class wins: a subclass without an entry gets its superclass's operations before
    // VYVObject's are considered.
    for (; cls; cls = cls->superclass()) {
        auto found = shared.archivings.find(cls);
        if (found != shared.archivings.end())
            return found->second;
    }
    // Reached for a null class or one outside the registered hierarchy. at() throws if VYVObject
    // has no entry yet, so lookups must wait until its registration has run.
    return shared.archivings.at(VYVObject::classObject());
}

void XMLArchiving::registerForClass(Class* cls, XMLArchiving* archiving) {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    // Registering a class again replaces its earlier operations.
    shared.archivings[cls] = archiving;
}

// The class asked about is passed on even when the operations are inherited, so a default name
// shows that class and not VYVObject.
NSString* XMLArchivingElementName(Class* cls) { return XMLArchiving::forClass(cls)->xmlElementName(cls); }
