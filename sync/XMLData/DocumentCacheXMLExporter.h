#pragma once
// Writes every object of an editing context, each in its current state and as an insert: one
// root transaction that stands for the whole document, as a new document starts with.
#include "sync/XMLData/XMLExporter.h"

class VYVEditingContext;

class DocumentCacheXMLExporter : public XMLExporter {
    VORN_DECLARE_CLASS(DocumentCacheXMLExporter)
public:
    DocumentCacheXMLExporter(VYVEditingContext* editingContext, XMLConfiguration* configuration);
    ~DocumentCacheXMLExporter() override;

    VYVEditingContext* editingContext() const { return _editingContext; }

    // Every object of the entity, fetched, in the configuration's writing order; null with the
    // fetch's error.
    Ref<NSArray> instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>* outError) override;
    bool shouldWriteContainerRelationshipForObject(NSObject*) override { return true; }

private:
    Ref<VYVEditingContext> _editingContext;
};
