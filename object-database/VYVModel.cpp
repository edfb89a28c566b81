/*
 * Turns a model file into entities held by name, in two phases. While the file is read, each
 * entity is checked and added to a mutable dictionary; finishLoading_error then freezes it and
 * finalizes the entities, which may by then refer to one another. Code that builds a model without
 * a file takes the same steps in the same order: setPath, addEntity_error, finishLoading_error.
 * The table of interned names is shared by all models and outlives them.
 */
#include "object-database/VYVModel.h"

#include "foundation/XML/TQXMLCursor.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSSet.h"

#include <mutex>

VORN_DEFINE_CLASS(VYVModel, TQObject)

VYVModel::~VYVModel() {
    // Without this, entities whose relationships refer to each other would stay alive after the
    // dictionary lets go of them.
    for (const auto& entry : *_entitiesByName)
        static_cast<VYVEntity*>(entry.value.get())->_breakRelationshipCycles();
}

// Models load on whichever thread opens a document, so the shared table of names is locked.
NSString* VYVModel::internName(NSString* name) {
    // Never released, so the bare pointers handed out stay valid for the life of the process.
    static NSMutableSet* const names = make<NSMutableSet>().leakRef();
    static std::mutex namesLock;
    if (!name)
        return nullptr;
    // Held over both the look-up and the insertion, or two threads could each register an equal
    // name.
    std::lock_guard<std::mutex> locked(namesLock);
    if (auto* interned = static_cast<NSString*>(names->member(name)))
        return interned;
    // A copy, since a mutable string changed later would no longer match its place in the set.
    names->addObject(name->copy());
    return static_cast<NSString*>(names->member(name));
}

Ref<VYVModel> VYVModel::initWithContentsOfFile_error(NSString* path, Ref<NSError>* outError) {
    setPath(path);
    auto document = make<TQXMLDocument>();
    if (!document->initWithContentsOfFile_whitespaceBehavior_error(path, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(),
                                                                   outError)) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."), NS("Couldn't create TQXMLDocument."));
        return nullptr;
    }
    auto cursor = make<TQXMLCursor>(document);
    if (!cursor->name()->isEqualToString(NS("model"))) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Wrong root element name.  Was expecting '%@' but found '%@'."), NS("model"), cursor->name());
        return nullptr;
    }
    NSString* namespaceURI = cursor->attributeNamed(NS("xmlns"));
    // The constant is the receiver because a root without xmlns yields null here, which must
    // compare as unequal.
    if (!VYVModelNamespaceURI->isEqual(namespaceURI)) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Wrong root element namespace.  Was expecting '%@' but found '%@'."), VYVModelNamespaceURI,
                     namespaceURI);
        return nullptr;
    }
    while (cursor->openNextChildElementNamed(NS("entity"))) {
        Ref<VYVEntity> entity = make<VYVEntity>()->initWithCursor_model_error(cursor, this, outError);
        if (!entity || !addEntity_error(entity, outError))
            return nullptr;
        // Returns to the root's level, where the next search for an entity goes on.
        cursor->closeElement();
    }
    return finishLoading_error(outError) ? this : nullptr;
}

VYVEntity* VYVModel::entityNamed(NSString* name) const {
    return static_cast<VYVEntity*>(_entitiesByName->objectForKey(name));
}

void VYVModel::setPath(NSString* path) { _path = path ? NSString::stringWithString(path) : nullptr; }

bool VYVModel::addEntity_error(VYVEntity* entity, Ref<NSError>* outError) {
    if (entity->name()->isEqualToString(NS("VYVMetadata"))) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."), NS("Entity name '%@' is reserved."),
                     entity->name());
        return false;
    }
    // Checked before storing, as setObject_forKey would silently replace the earlier entity.
    if (entityNamed(entity->name())) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Model '%@' has multiple properties named '%@'."), _path, entity->name());
        return false;
    }
    // The cast holds only until finishLoading_error swaps in the immutable copy, so no entity may
    // be added after that.
    static_cast<NSMutableDictionary*>(_entitiesByName.get())->setObject_forKey(entity, entity->name());
    return true;
}

bool VYVModel::finishLoading_error(Ref<NSError>* outError) {
    _entitiesByName = static_cast<NSDictionary*>(_entitiesByName->copy().get());
    // Waits for the full dictionary because a relationship may name an entity that stands later in
    // the file.
    for (const auto& entry : *_entitiesByName) {
        if (!static_cast<VYVEntity*>(entry.value.get())->finalizeModelLoading(outError))
            return false;
    }
    return true;
}

Ref<NSMutableDictionary> VYVModel::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setValue_forKey(_path, NS("path"));
    dictionary->setValue_forKey(_entitiesByName->allKeys(), NS("entities"));
    return dictionary;
}
