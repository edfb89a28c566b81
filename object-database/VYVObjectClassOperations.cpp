/*
 * Keeps a process-wide map from classes to their operations and answers a look-up by climbing the
 * superclass chain. Registration and look-up take the same mutex. The default operations gather
 * names by walking an entity's to-many relationships.
 */
#include "object-database/VYVObjectClassOperations.h"

#include <map>
#include <mutex>

#include "object-database/VYVEntity.h"
#include "object-database/VYVProperty.h"
#include "platform/Foundation/Class.h"

namespace {

struct Registry {
    std::mutex lock;
    std::map<const Class*, VYVObjectClassOperations*> operations;
};

Registry& registry() {
    // Built at the first call, so registrations run at load time find it ready whatever their
    // order, and never destroyed, so it outlasts static destruction.
    static Registry* const shared = new Registry;
    return *shared;
}

}  // namespace

void VYVObjectClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    for (const id& relationship : *entity->toManyRelationships())
        names->addObject(static_cast<VYVProperty*>(relationship.get())->name());
}

void VYVObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                VYVEntity* entity) {
    addDerivedPropertyNames_withEntity(names, entity);
}

VYVObjectClassOperations* VYVObjectClassOperations::forClass(Class* cls) {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    // The nearest registered class wins, hiding its superclasses' operations; a chain with none
    // ends in null.
    for (; cls; cls = cls->superclass()) {
        auto found = shared.operations.find(cls);
        if (found != shared.operations.end())
            return found->second;
    }
    return nullptr;
}

void VYVObjectClassOperations::registerForClass(Class* cls, VYVObjectClassOperations* operations) {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    shared.operations[cls] = operations;
}
