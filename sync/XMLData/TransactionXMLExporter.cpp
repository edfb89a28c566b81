/*
 * Gathers everything to be written in the constructor: the operation set's objects joined with the
 * objects they refer to, grouped by entity name. The export methods then only answer from those
 * groups and from the operation set.
 */
#include "sync/XMLData/TransactionXMLExporter.h"

VORN_DEFINE_CLASS(TransactionXMLExporter, XMLExporter)

TransactionXMLExporter::TransactionXMLExporter(XMLOperationSet* operationSet, XMLConfiguration* configuration)
    : XMLExporter(configuration), _operationSet(operationSet) {
    Ref<NSMutableSet> objects = _operationSet->copyAllObjects();
    // The collection gets this object as its delegate, whose callback reads _operationSet, so that
    // member must be set by now.
    objects->unionSet(collectObjectsReferencedBy_delegate(objects, this));
    _objectsByEntityName = partitionObjectsByEntityName(objects);
}

int32_t TransactionXMLExporter::operationForObject(NSObject* object) {
    return _operationSet->operationForObject(object);
}

Ref<NSArray> TransactionXMLExporter::instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>*) {
    auto* instances = cast<NSArray>(_objectsByEntityName->objectForKey(entityName));
    return instances ? Ref<NSArray>(instances) : NSArray::array();
}

void TransactionXMLExporter::xmlExporter_applyFunctionToReferencedObjects_ofObject_withContext(
    XMLExporter* exporter, XMLObjectFunction function, NSObject* object, void* context) {
    // Returning early means the function is applied to none of the deleted object's references.
    if (_operationSet->operationForObject(object) == XMLOperationDelete)
        return;
    XMLExporterObjectCollectionDelegate::xmlExporter_applyFunctionToReferencedObjects_ofObject_withContext(
        exporter, function, object, context);
}
