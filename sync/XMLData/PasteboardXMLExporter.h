#pragma once
// Pasteboard XML: a readable contents document that first names its root objects with one empty
// "root" element each, carries attachments' files inline instead of in a zip, and writes a
// container relationship only where the container is a root or lies inside one, so that pasted
// copies never hang under the originals' containers.
#include "sync/XMLData/PartialDocumentXMLExporter.h"

// Pasteboard types of the system's own.
inline constexpr NSString* TQMPasteboardTypeTasks = NS("com.tarvelworks.vornix.pboard.tasks.v1");
inline constexpr NSString* TQMPasteboardTypeContexts = NS("com.tarvelworks.vornix.pboard.contexts.v1");

class PasteboardXMLExporter : public PartialDocumentXMLExporter {
    VORN_DECLARE_CLASS(PasteboardXMLExporter)
public:
    static Ref<PasteboardXMLExporter> initWithRootObjects_configuration_delegate(
        NSSet* rootObjects, XMLConfiguration* configuration, XMLExporterObjectCollectionDelegate* delegate);

    explicit PasteboardXMLExporter(XMLConfiguration* configuration);

    bool appendDocumentContent_forEntitiesNamed_error(TQXMLDocument* document, NSArray* entityNames,
                                                      Ref<NSError>* outError) override;
    bool supportsZipData() override { return false; }
    bool shouldWriteContainerRelationshipForObject(NSObject* container) override;
};
