#pragma once
// Writes chosen root objects, everything they contain and, as references, the objects they refer
// to that are neither roots nor contained in them: a document that stands on its own and links
// to what the reader's database may already hold.
#include "sync/XMLData/XMLExporter.h"

class PartialDocumentXMLExporter : public XMLExporter {
    VORN_DECLARE_CLASS(PartialDocumentXMLExporter)
public:
    // Each object stands as it is written (a project info as its task); null when none is left.
    static Ref<PartialDocumentXMLExporter> initWithRootObjects_configuration_delegate(
        NSSet* rootObjects, XMLConfiguration* configuration, XMLExporterObjectCollectionDelegate* delegate);

    explicit PartialDocumentXMLExporter(XMLConfiguration* configuration);
    ~PartialDocumentXMLExporter() override;

    NSSet* rootObjects() const { return _rootObjects; }
    NSDictionary* objectsByEntityName() const { return _objectsByEntityName; }
    bool marksReferenceDataInserted() const { return _marksReferenceDataInserted; }
    void setMarksReferenceDataInserted(bool marks) { _marksReferenceDataInserted = marks; }
    bool isReferenceObject(NSObject* object) const;

    // A referenced object is a reference unless referenced objects are marked inserted.
    int32_t operationForObject(NSObject* object) override;
    Ref<NSArray> instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>* outError) override;
    bool shouldWriteContainerRelationshipForObject(NSObject*) override { return true; }

protected:
    // Gathers the roots, their contents and their references; false when no root is left.
    bool gatherRootObjects_delegate(NSSet* rootObjects, XMLExporterObjectCollectionDelegate* delegate);

private:
    Ref<NSSet> _rootObjects;
    Ref<NSMutableSet> _referencedObjects;
    Ref<NSDictionary> _objectsByEntityName;
    bool _marksReferenceDataInserted = false;
};
