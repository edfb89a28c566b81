#pragma once
// Writes the changes of one operation set as a transaction: the changed objects with their
// operations, plus the objects they refer to as references. The objects a deleted object refers
// to are not pulled in through it.
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLOperationSet.h"

class TransactionXMLExporter : public XMLExporter, public XMLExporterObjectCollectionDelegate {
    VORN_DECLARE_CLASS(TransactionXMLExporter)
public:
    TransactionXMLExporter(XMLOperationSet* operationSet, XMLConfiguration* configuration);

    XMLOperationSet* operationSet() const { return _operationSet; }

    int32_t operationForObject(NSObject* object) override;
    // The objects of that entity to write; empty for an entity with none.
    Ref<NSArray> instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>* outError) override;
    bool shouldWriteContainerRelationshipForObject(NSObject*) override { return true; }
    void xmlExporter_applyFunctionToReferencedObjects_ofObject_withContext(XMLExporter* exporter,
                                                                           XMLObjectFunction function, NSObject* object,
                                                                           void* context) override;

private:
    Ref<XMLOperationSet> _operationSet;
    Ref<NSDictionary> _objectsByEntityName;
};
