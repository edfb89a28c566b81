/*
 * Pairs a container with the entity name of its children; both factories go through make, and the
 * second fills the pair through the setters, so the name is copied there too.
 */
#include "model/TQMContainerDescription.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQMContainerDescription, TQObject)

Ref<TQMContainerDescription> TQMContainerDescription::containerDescription() {
    return make<TQMContainerDescription>();
}

Ref<TQMContainerDescription> TQMContainerDescription::containerDescriptionWithContainer_entityName(
    NSObject* container, NSString* entityName) {
    Ref<TQMContainerDescription> description = make<TQMContainerDescription>();
    description->setContainer(container);
    description->setEntityName(entityName);
    return description;
}

void TQMContainerDescription::setEntityName(NSString* entityName) {
    _entityName = entityName ? cast<NSString>(entityName->copy()) : nullptr;
}

id TQMContainerDescription::copy() {
    // Instantiating objectClass() makes the copy of a subclass an instance of that subclass.
    Ref<TQMContainerDescription> copy = cast<TQMContainerDescription>(objectClass()->createInstance());
    copy->_container = _container;
    // Both descriptions share one string here; setEntityName replaces the pointer, not the text,
    // so renaming one leaves the other alone.
    copy->_entityName = _entityName;
    return copy;
}

Ref<NSMutableDictionary> TQMContainerDescription::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // Unset fields are left out of the dictionary.
    if (_container)
        dictionary->setObject_forKey(_container, NS("_container"));
    if (_entityName)
        dictionary->setObject_forKey(_entityName, NS("_entityName"));
    return dictionary;
}
