/*
 * Builds the description of an XML document kind that exporters and importers consult. The
 * constructor copies its names, settles the document class, and derives element names by looking
 * each entity up in the model and asking the archiving operations of its instance class. The
 * function at the end supplies the values for transaction contents.
 */
#include "sync/XMLData/XMLConfiguration.h"

#include "foundation/XML/TQXMLDocument.h"
#include "model/TQMContentsXML.h"
#include "model/TQMUnparsedTextXMLDocument.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "sync/XMLData/XMLArchiving.h"

VORN_DEFINE_CLASS(XMLConfiguration, NSObject)

namespace {

// Copying keeps the configuration fixed even if the caller passed a mutable string and changes it
// later.
Ref<NSString> copied(NSString* string) { return string ? cast<NSString>(string->copy()) : nullptr; }

}  // namespace

XMLConfiguration::XMLConfiguration(NSString* rootElementName, NSString* namespace_, Class* documentClass,
                                   NSString* persistentIdentifierKey, VYVModel* model, NSArray* entityNames,
                                   TQXMLWhitespaceBehavior* whitespaceBehavior,
                                   TQXMLWhitespaceBehavior* compressedWhitespaceBehavior)
    : _rootElementName(copied(rootElementName)),
      _namespace(copied(namespace_)),
      _documentClass(documentClass && documentClass->isSubclassOfClass(TQXMLDocument::classObject())
                         ? documentClass
                         : TQXMLDocument::classObject()),
      _persistentIdentifierKey(copied(persistentIdentifierKey)),
      _model(model),
      _entityNames(entityNames ? NSArray::arrayWithArray(entityNames) : NSArray::array()),
      _whitespaceBehavior(whitespaceBehavior),
      _compressedWhitespaceBehavior(compressedWhitespaceBehavior) {
    // Creation ordinal decides between objects with equal dates. Objects added on days 1, 2 and 3
    // sort as 3, 2, 1, and a writer going from last to first puts day 1 first.
    _instanceWritingSortDescriptors = NSArray::arrayWithObjects(
        {NSSortDescriptor::sortDescriptorWithKey_ascending(NS("dateAdded"), false),
         NSSortDescriptor::sortDescriptorWithKey_ascending(NS("creationOrdinal"), false)});
    Ref<NSMutableArray> elementNames = NSMutableArray::array();
    // Needs _model and _entityNames, both set by the initializers above. Entities the model lacks
    // are skipped, so the element names can be fewer than the entity names and must not be matched
    // to them by index.
    for (const id& name : *_entityNames)
        if (NSString* elementName = elementNameForEntityName(static_cast<NSString*>(name.get())))
            elementNames->addObject(elementName);
    _elementNames = Ref<NSArray>(elementNames);
}

// The name depends on the operations registered for the instance class; an entity whose class only
// has the defaults gets a "BAD-" name, not null.
NSString* XMLConfiguration::elementNameForEntityName(NSString* entityName) const {
    VYVEntity* entity = _model ? _model->entityNamed(entityName) : nullptr;
    return entity ? XMLArchivingElementName(entity->instanceClass()) : nullptr;
}

Ref<XMLConfiguration> XMLMakeTransactionContentsConfiguration(VYVModel* model, bool unparsedText) {
    // This is the writing order: tasks follow the contexts and folders they can refer to, and
    // attachments follow their tasks.
    Ref<NSArray> entityNames = NSArray::arrayWithObjects(
        {NS("Setting"), NS("Context"), NS("Folder"), NS("Task"), NS("Attachment"), NS("Perspective")});
    return make<XMLConfiguration>(
        NS("vornix"), XMLTransactionContentsNamespace,
        unparsedText ? TQMUnparsedTextXMLDocument::classObject() : TQXMLDocument::classObject(),
        NS("persistentIdentifier"), model, entityNames, TQMContentsReadableWhitespaceBehavior(),
        TQMContentsCompactWhitespaceBehavior());
}
