/*
 * Turns a document folder's transaction history into the content of one new root transaction. The
 * graph first merges the XML of its transactions; the merged elements then move under the new
 * document's root, stripped of their operations, while their ids are gathered. With those ids the
 * given transaction zips are walked from newest to oldest, and each id takes its attachment files
 * from the first zip that has some. The merge must come first, because it decides which ids are
 * still live.
 */
#include "sync/XMLData/DocumentMergeXMLExporter.h"

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipRawFileMember.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/XMLTransactionGraph.h"

VORN_DEFINE_CLASS(DocumentMergeXMLExporter, XMLExporter)

namespace {

NSString* const kNotObjectBased = NS("DocumentMergeXMLExporter isn't a object-based exporter");

}  // namespace

// Only the graph is built here. Merging and copying attachments wait until the document is
// written, so a zip that is damaged after this call makes the export fail instead.
Ref<DocumentMergeXMLExporter> DocumentMergeXMLExporter::initWithDocumentURL_configuration_error(
    NSURL* documentURL, XMLConfiguration* configuration, Ref<NSError>* outError) {
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(documentURL, outError);
    if (!graph)
        return nullptr;
    return make<DocumentMergeXMLExporter>(graph, graph->orderedTransactions(), configuration);
}

// A null list becomes an empty one: the contents are still merged from the whole graph, but no
// attachment files are copied.
DocumentMergeXMLExporter::DocumentMergeXMLExporter(XMLTransactionGraph* graph, NSArray* orderedTransactions,
                                                   XMLConfiguration* configuration)
    : XMLExporter(configuration),
      _graph(graph),
      _orderedTransactions(orderedTransactions ? NSArray::arrayWithArray(orderedTransactions) : NSArray::array()) {}

DocumentMergeXMLExporter::~DocumentMergeXMLExporter() = default;

Ref<NSArray> DocumentMergeXMLExporter::instancesOfEntityNamed_error(NSString*, Ref<NSError>*) {
    KZRaiseInvalidCall(this, "instancesOfEntityNamed:error:", __FILE__, __LINE__, kNotObjectBased);
}

bool DocumentMergeXMLExporter::shouldWriteContainerRelationshipForObject(NSObject*) {
    KZRaiseInvalidCall(this, "shouldWriteContainerRelationshipForObject:", __FILE__, __LINE__, kNotObjectBased);
}

// If a zip can't be opened after the merge, the document already holds the moved elements, so a
// caller that gets false must drop it.
bool DocumentMergeXMLExporter::appendDocumentContent_error(TQXMLDocument* document, Ref<NSError>* outError) {
    bool wasCompressed = false;
    Ref<TQXMLDocument> merged =
        _graph->mergedXMLDocument_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray(
            outError, configuration(), &wasCompressed, configuration()->elementNames(), nullptr, nullptr, nullptr);
    if (!merged)
        return false;
    Ref<NSMutableSet> wanted = NSMutableSet::set();
    TQXMLElement* top = document->topElement();
    if (NSArray* children = merged->rootElement()->children()) {
        // The loop runs over a copy of the child list, so that moving elements to another parent
        // can't disturb it.
        Ref<NSArray> elements = NSArray::arrayWithArray(children);
        for (const id& child : *elements) {
            auto* element = cast<TQXMLElement>(child);
            if (!element)
                continue;
            // Ids of all kinds of element are gathered, not just those of attachments; one without
            // a data/ folder in the zips simply finds no match later.
            if (NSString* identifier = element->attributeNamed(NS("id")))
                wanted->addObject(identifier);
            // An element without op is an insert. A task last written with op="update" would
            // otherwise remain an update in a root that has nothing before it to update.
            element->removeAttributeNamed(NS("op"));
            top->appendChild(element);
        }
    }
    return collectAttachmentDataForIdentifiers_error(wanted, outError);
}

// Uses up the wanted set: an id leaves it once a zip has supplied files for it. If the first zip
// has data/a1/old.txt and the second data/a1/new.txt, the second is read first and old.txt is then
// passed over.
bool DocumentMergeXMLExporter::collectAttachmentDataForIdentifiers_error(NSMutableSet* wanted, Ref<NSError>* outError) {
    NSURL* documentURL = _graph->documentURL();
    for (NSUInteger index = _orderedTransactions->count(); index > 0; --index) {
        auto* transaction = static_cast<XMLTransaction*>(_orderedTransactions->objectAtIndex(index - 1));
        Ref<YJUnzipArchive> archive = XMLTransactionGraph::unzipArchiveForTransactionURL_error(
            transaction->urlRelativeToDocumentURL(documentURL), outError);
        if (!archive)
            return false;
        // Ids are set aside until the whole zip has been read. Taking a1 out of wanted at its
        // first file would lose the other files that the same zip holds for it.
        Ref<NSMutableSet> supplied = NSMutableSet::set();
        NSArray* entries = archive->entries();
        // Each file is put in front of those already held for its id, so reading the entries from
        // last to first restores the zip's order: more.txt is prepended, then new.txt ahead of it.
        for (NSUInteger entryIndex = entries ? entries->count() : 0; entryIndex > 0; --entryIndex) {
            auto* entry = static_cast<YJUnzipEntry*>(entries->objectAtIndex(entryIndex - 1));
            NSString* name = entry->name();
            if (!name || !name->hasPrefix(NS("data/")))
                continue;
            // A refused name costs only that entry; the export goes on with the rest.
            if (!XMLIsSafeZipEntryName(name)) {
                NSLog(NS("Skipping the zip entry \"%@\" of %@: not a plain relative name"), name,
                      transaction->fileName());
                continue;
            }
            Ref<NSArray> components = name->componentsSeparatedByString(NS("/"));
            // A file needs three parts, as in data, a1, x.txt; "data/t3" has two and names no file
            // inside a folder.
            if (components->count() <= 2)
                continue;
            auto* identifier = static_cast<NSString*>(components->objectAtIndex(1));
            // The id belongs to no live object, or a newer transaction has already supplied its
            // files.
            if (!wanted->containsObject(identifier))
                continue;
            prependZipData_forIdentifier(YJZipRawFileMember::initWithEntry_archive(entry, archive), identifier);
            supplied->addObject(identifier);
        }
        wanted->minusSet(supplied);
    }
    // Ids still wanted here had no files in the given transactions, which is normal for tasks and
    // not an error.
    return true;
}

bool XMLIsSafeZipEntryName(NSString* name) {
    if (!name || name->length() == 0 || name->hasPrefix(NS("/")))
        return false;
    // A NUL could end the name early for code that reads C strings, and some systems take a
    // backslash as a path separator, which the split on "/" below would not see.
    for (NSUInteger index = 0; index < name->length(); ++index) {
        unichar character = name->characterAtIndex(index);
        if (character == '\\' || character == 0)
            return false;
    }
    // Whole segments are compared, so "data/.." is refused while "data/a1/..x" passes.
    Ref<NSArray> components = name->componentsSeparatedByString(NS("/"));
    for (const id& component : *components)
        if (static_cast<NSString*>(component.get())->isEqualToString(NS("..")))
            return false;
    return true;
}
