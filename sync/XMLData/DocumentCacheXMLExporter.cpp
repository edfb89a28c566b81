/*
 * Supplies the XML exporter with the objects of a live editing context: asked for an entity name,
 * it fetches that entity's objects in the configuration's sort order, and a failed fetch comes
 * back as null.
 */
#include "sync/XMLData/DocumentCacheXMLExporter.h"

#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"

VORN_DEFINE_CLASS(DocumentCacheXMLExporter, XMLExporter)

DocumentCacheXMLExporter::DocumentCacheXMLExporter(VYVEditingContext* editingContext, XMLConfiguration* configuration)
    : XMLExporter(configuration), _editingContext(editingContext) {}

DocumentCacheXMLExporter::~DocumentCacheXMLExporter() = default;

Ref<NSArray> DocumentCacheXMLExporter::instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>* outError) {
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(VYVEntity_VYVEditingContext::entityForName_inEditingContext(entityName, _editingContext));
    // Without sort descriptors a fetch promises no order, so two exports of the same objects could
    // list them differently.
    request->setSortDescriptors(configuration()->instanceWritingSortDescriptors());
    return _editingContext->executeFetchRequest_error(request, outError);
}
