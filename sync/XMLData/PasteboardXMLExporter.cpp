/*
 * Writes a partial document for the pasteboard, with a list of its roots in front so that a reader
 * can tell the chosen objects from their contents. It also leaves out containers that lie outside
 * the chosen roots.
 */
#include "sync/XMLData/PasteboardXMLExporter.h"

#include "foundation/XML/TQXMLDocument.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSSet.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"

VORN_DEFINE_CLASS(PasteboardXMLExporter, PartialDocumentXMLExporter)

Ref<PasteboardXMLExporter> PasteboardXMLExporter::initWithRootObjects_configuration_delegate(
    NSSet* rootObjects, XMLConfiguration* configuration, XMLExporterObjectCollectionDelegate* delegate) {
    Ref<PasteboardXMLExporter> exporter = make<PasteboardXMLExporter>(configuration);
    return exporter->gatherRootObjects_delegate(rootObjects, delegate) ? exporter : nullptr;
}

PasteboardXMLExporter::PasteboardXMLExporter(XMLConfiguration* configuration) : PartialDocumentXMLExporter(configuration) {
    // Uncompressed, the pasteboard data is plain XML that a reader can parse as it stands.
    setCompressesXML(false);
    setMarksReferenceDataInserted(false);
}

bool PasteboardXMLExporter::appendDocumentContent_forEntitiesNamed_error(TQXMLDocument* document, NSArray* entityNames,
                                                                        Ref<NSError>* outError) {
    Ref<NSDictionary> roots = partitionObjectsByEntityName(rootObjects());
    // Going by the configuration's entity names groups the roots in that order, which a dictionary
    // would not promise. The entityNames argument plays no part here and is only passed on.
    for (const id& entityName : *configuration()->entityNames()) {
        auto* instances = cast<NSArray>(roots->objectForKey(entityName));
        if (!instances)
            continue;
        for (const id& root : *instances) {
            document->pushElement(NS("root"));
            document->setAttribute_string(NS("idref"), identifierStringForObject(root));
            document->popElement();
        }
    }
    return PartialDocumentXMLExporter::appendDocumentContent_forEntitiesNamed_error(document, entityNames, outError);
}

// True when the container or one further up is a root. With t1 as root, a task inside t1 keeps its
// link; t1's own container, if not chosen, is not written.
bool PasteboardXMLExporter::shouldWriteContainerRelationshipForObject(NSObject* container) {
    // Containers come from the database, but a chain is followed only until it repeats.
    Ref<NSMutableSet> seen = NSMutableSet::set();
    for (id current = container; current && !seen->containsObject(current); current = xmlContainer(cast<VYVObject>(current))) {
        if (rootObjects()->containsObject(current))
            return true;
        seen->addObject(current);
    }
    return false;
}
