/*
 * Holds the parts of a fetch and shows them for debugging; nothing here runs it.
 */
#include "object-database/VYVFetchRequest.h"

#include "object-database/VYVEntity.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(VYVFetchRequest, TQObject)

VYVFetchRequest::~VYVFetchRequest() = default;

void VYVFetchRequest::setEntity(VYVEntity* entity) { _entity = entity; }

// Copies, so that a mutable string the caller changes later leaves the stored reason as it was;
// null clears it.
void VYVFetchRequest::setReason(NSString* reason) {
    _reason = reason ? Ref<NSString>(static_cast<NSString*>(reason->copy().get())) : nullptr;
}

Ref<NSMutableDictionary> VYVFetchRequest::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setValue_forKey(_entity ? _entity->name() : nullptr, NS("entity"));
    dictionary->setValue_forKey(_predicate, NS("predicate"));
    dictionary->setValue_forKey(_sortDescriptors, NS("sortDescriptors"));
    dictionary->setValue_forKey(_reason, NS("reason"));
    return dictionary;
}
