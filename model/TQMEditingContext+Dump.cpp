// The editing context's dump of the whole database, for debugging and for checking the database
// against an outside reading of its file.
#include "model/TQMEditingContext.h"
#include "model/TQMIndexPath.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNull.h"

namespace {

// A to-one destination stands as its primary key, an index path as its indexes.
id dumpedValue(NSObject* value) {
    // Null tells dumpOfObject to leave the property out, so an unset value and a stored NSNull
    // both leave no key in the dump.
    if (!value || cast<NSNull>(value))
        return nullptr;
    if (auto* destination = cast<VYVObject>(value))
        return destination->objectID()->primaryKey();
    if (auto* path = cast<TQMIndexPath>(value)) {
        Ref<NSMutableString> text = NSMutableString::string();
        // The separator comes before each index but the first, so the indexes 2147483648 and 7
        // give "2147483648, 7". The unsigned format keeps indexes from 2147483648 up from printing
        // as negative numbers; an empty path gives an empty string.
        for (uint32_t position = 0; position < path->length(); ++position)
            text->appendString(NSString::stringWithFormat(position ? NS(", %u") : NS("%u"),
                                                          path->indexAtPosition(position)));
        return text;
    }
    return value;
}

Ref<NSDictionary> dumpOfObject(VYVObject* object) {
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    for (const id& member : *object->entity()->properties()) {
        auto* property = static_cast<VYVProperty*>(member.get());
        auto* attribute = cast<VYVAttribute>(property);
        // The primary key is left out here because dumpAsDictionary files the whole object under
        // it.
        if ((attribute && attribute->isPrimaryKey()) || property->isToMany())
            continue;
        if (id value = dumpedValue(object->primitiveValueForProperty(property)))
            values->setObject_forKey(value, property->name());
    }
    return values;
}

}  // namespace

Ref<NSDictionary> TQMEditingContext::dumpAsDictionary(Ref<NSError>* outError) {
    Ref<NSMutableDictionary> dump = NSMutableDictionary::dictionary();
    dump->setObject_forKey(database()->committedMetadata(), NS("__metadata__"));
    for (const auto& entry : *database()->model()->entitiesByName()) {
        auto* entity = static_cast<VYVEntity*>(entry.value.get());
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(entity);
        request->setReason(NS("dumping"));
        Ref<NSMutableArray> objects = executeFetchRequest_error(request, outError);
        // One entity that cannot be fetched ends the whole dump: the caller gets null, not a
        // dictionary that silently lacks some entities.
        if (!objects)
            return nullptr;
        Ref<NSMutableDictionary> byKey = NSMutableDictionary::dictionary();
        for (const id& member : *objects) {
            auto* object = static_cast<VYVObject*>(member.get());
            byKey->setObject_forKey(dumpOfObject(object), object->objectID()->primaryKey());
        }
        // Set outside the inner loop, so an entity without objects still appears, with an empty
        // dictionary. A reader can thus tell an empty entity from one the model does not have.
        dump->setObject_forKey(byKey, entity->name());
    }
    return dump;
}
