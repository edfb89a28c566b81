/*
 * Settles at creation which objects the document holds, then answers the inherited writer from
 * that fixed choice. Gathering has to succeed before the exporter is used, so the init method
 * gives out none whose gathering failed. The set of referenced objects decides later whether an
 * object is written in full or as a reference.
 */
#include "sync/XMLData/PartialDocumentXMLExporter.h"

#include "object-database/VYVObject.h"
#include "platform/Foundation/NSSet.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"

VORN_DEFINE_CLASS(PartialDocumentXMLExporter, XMLExporter)

Ref<PartialDocumentXMLExporter> PartialDocumentXMLExporter::initWithRootObjects_configuration_delegate(
    NSSet* rootObjects, XMLConfiguration* configuration, XMLExporterObjectCollectionDelegate* delegate) {
    Ref<PartialDocumentXMLExporter> exporter = make<PartialDocumentXMLExporter>(configuration);
    return exporter->gatherRootObjects_delegate(rootObjects, delegate) ? exporter : nullptr;
}

PartialDocumentXMLExporter::PartialDocumentXMLExporter(XMLConfiguration* configuration) : XMLExporter(configuration) {}

PartialDocumentXMLExporter::~PartialDocumentXMLExporter() = default;

bool PartialDocumentXMLExporter::gatherRootObjects_delegate(NSSet* rootObjects,
                                                           XMLExporterObjectCollectionDelegate* delegate) {
    // Two given objects with the same replacement become one root, and one without a replacement
    // is dropped.
    Ref<NSMutableSet> roots = NSMutableSet::set();
    if (rootObjects)
        for (const id& object : *rootObjects)
            if (VYVObject* replacement = replacementObjectForWritingToXML(cast<VYVObject>(object)))
                roots->addObject(replacement);
    if (roots->count() == 0)
        return false;
    _rootObjects = NSSet::setWithSet(roots);

    // The order matters. References are collected from roots and contents together, then those
    // already written in full are taken out, so no object is both. For a root t1 containing t3 and
    // referring to c1, written is t1 and t3, the references are c1, and the partition holds all
    // three.
    Ref<NSMutableSet> written = NSMutableSet::setWithSet(roots);
    written->unionSet(collectObjectsContainedBy_delegate(roots, delegate));
    _referencedObjects = collectObjectsReferencedBy_delegate(written, delegate);
    _referencedObjects->minusSet(written);
    written->unionSet(_referencedObjects);
    _objectsByEntityName = partitionObjectsByEntityName(written);
    return true;
}

bool PartialDocumentXMLExporter::isReferenceObject(NSObject* object) const {
    return _referencedObjects && _referencedObjects->containsObject(object);
}

int32_t PartialDocumentXMLExporter::operationForObject(NSObject* object) {
    if (!_marksReferenceDataInserted && isReferenceObject(object))
        return XMLOperationReference;
    return XMLExporter::operationForObject(object);
}

// An entity with no gathered objects gives an empty array, not null, and no error is ever set.
Ref<NSArray> PartialDocumentXMLExporter::instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>*) {
    auto* instances = _objectsByEntityName ? cast<NSArray>(_objectsByEntityName->objectForKey(entityName)) : nullptr;
    return instances ? Ref<NSArray>(instances) : NSArray::array();
}
