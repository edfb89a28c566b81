#include "sync/XMLData/DocumentXMLImporter.h"

#include "foundation/XML/TQXMLDocument.h"
#include "object-database/VYVEditingContext.h"

VORN_DEFINE_CLASS(DocumentXMLImporter, XMLImporter)

DocumentXMLImporter::DocumentXMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration)
    : XMLImporter(editingContext, configuration) {}

DocumentXMLImporter::~DocumentXMLImporter() {
    if (_discarding.joinable())
        _discarding.join();
}

void DocumentXMLImporter::discardInBackground(Ref<TQXMLDocument> document) {
    if (_discarding.joinable())
        _discarding.join();
    _discarding = std::thread([discarded = std::move(document)]() mutable { discarded = nullptr; });
}

Ref<DocumentXMLImporter>
DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_resetIdentifiersOnAllImportedObjects_shouldResetDates_error(
    VYVEditingContext* editingContext, XMLConfiguration* configuration, NSURL* absoluteURL,
    bool resetIdentifiersOnAllImportedObjects, bool shouldResetDates, Ref<NSError>* outError) {
    auto importer = make<DocumentXMLImporter>(editingContext, configuration);
    importer->_wrapperURL = absoluteURL;
    importer->_resetIdentifiersOnAllImportedObjects = resetIdentifiersOnAllImportedObjects;
    importer->_shouldResetDates = shouldResetDates;
    importer->_transactionGraph = XMLTransactionGraph::initWithDocumentURL_error(absoluteURL, outError);
    return importer->_transactionGraph ? importer : nullptr;
}

Ref<DocumentXMLImporter> DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_error(
    VYVEditingContext* editingContext, XMLConfiguration* configuration, NSURL* absoluteURL, Ref<NSError>* outError) {
    return initWithEditingContext_configuration_absoluteURL_resetIdentifiersOnAllImportedObjects_shouldResetDates_error(
        editingContext, configuration, absoluteURL, false, false, outError);
}

bool DocumentXMLImporter::read_status_appendingWarningsToArray(Ref<NSError>* outError, XMLDataStoreStatus* status,
                                                               NSMutableArray* warnings) {
    _elementIDToTransaction = NSMutableDictionary::dictionary();
    bool wasCompressed = false;
    Ref<TQXMLDocument> merged =
        _transactionGraph
            ->mergedXMLDocument_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray(
                outError, configuration(), &wasCompressed, configuration()->elementNames(), _elementIDToTransaction,
                status, warnings);
    if (!merged)
        return false;
    setWasCompressed(wasCompressed);
    if (readXMLDocument_fileURL_error(merged, _wrapperURL, outError)) {
        // Nothing refers into the merged tree once it is read, and taking a whole history's tree
        // apart is not quick: another thread does it while the caller saves.
        discardInBackground(std::move(merged));
        return true;
    }
    editingContext()->reset();
    return false;
}

NSString* DocumentXMLImporter::transactionNameForIdentifier(NSString* identifier) {
    auto* transaction = identifier ? cast<XMLTransaction>(_elementIDToTransaction->objectForKey(identifier)) : nullptr;
    return transaction ? transaction->fileName() : nullptr;
}
