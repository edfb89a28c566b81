#pragma once
// Reads a whole document folder: merges its entire history into one document, in which every
// object stands once in its latest form, and inserts every object, under its own identifier or a
// fresh one. Used to rebuild an empty cache and to import another document. A failed read resets
// the editing context.
//
// Settings and perspectives are known by their identifiers, which are their keys: an import keeps
// those, and where the open document already has one of the key, that one stays as it is.
#include <memory>
#include <thread>

#include "sync/XMLData/XMLDataStoreStatus.h"
#include "sync/XMLData/XMLImporter.h"
#include "sync/XMLData/XMLTransactionGraph.h"

class XMLTransactionContentsLoader;

class DocumentXMLImporter : public XMLImporter {
    VORN_DECLARE_CLASS(DocumentXMLImporter)
public:
    DocumentXMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration);
    // Waits for the last merged document to be taken apart.
    ~DocumentXMLImporter() override;

    // Builds the folder's graph; null with its error when the folder holds no usable history.
    static Ref<DocumentXMLImporter>
    initWithEditingContext_configuration_absoluteURL_resetIdentifiersOnAllImportedObjects_shouldResetDates_error(
        VYVEditingContext* editingContext, XMLConfiguration* configuration, NSURL* absoluteURL,
        bool resetIdentifiersOnAllImportedObjects, bool shouldResetDates, Ref<NSError>* outError);
    static Ref<DocumentXMLImporter> initWithEditingContext_configuration_absoluteURL_error(
        VYVEditingContext* editingContext, XMLConfiguration* configuration, NSURL* absoluteURL, Ref<NSError>* outError);

    XMLTransactionGraph* transactionGraph() const { return _transactionGraph; }
    NSString* rootTransactionIdentifier() const { return _transactionGraph->rootTransactionIdentifier(); }
    Ref<NSSet> tailTransactionIdentifiers() const { return _transactionGraph->tailTransactionIdentifiers(); }
    NSString* tailTransactionIdentifier() const { return _transactionGraph->tailTransactionIdentifier(); }

    // Starts unzipping and parsing the history for the next read, so that it goes on while the
    // caller prepares for it.
    void startLoadingContents();
    [[nodiscard]] bool read_status_appendingWarningsToArray(Ref<NSError>* outError, XMLDataStoreStatus* status,
                                                            NSMutableArray* warnings);

    bool shouldResetIdentifierForEntityName_identifier(NSString* entityName, NSString*) override;
    bool shouldResetDates() override { return _shouldResetDates; }
    // The file of the transaction whose element the last read took for the object; null when none.
    NSString* transactionNameForIdentifier(NSString* identifier) override;

    // Notes the identifiers of the document's elements before reading them.
    bool readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) override;
    // The document is the whole history merged, in which every live object has its element: an
    // identifier without one names an object the history deleted.
    bool referenceIsToDeletedObject_entityName(NSString* identifier, NSString* entityName) override;
    // An import finds the open document's own setting or perspective of the key first.
    VYVObject* cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                                  bool topLevel, Ref<NSError>* outError) override;
    // ...and leaves it as it is.
    Ref<VYVObject> readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier, VYVEntity* entity,
                                                      Ref<NSError>* outError) override;

private:
    // Whether identifiers are reset for this read, as an import does, and the entity's objects
    // keep their own keys all the same.
    bool importsKeyedEntityNamed(NSString* entityName) const;

    // Lets go of what it is given on another thread, once the one before is gone.
    template <typename Discarded> void discardInBackground(Discarded discarded) {
        if (_discarding.joinable())
            _discarding.join();
        _discarding = std::thread([gone = std::move(discarded)]() mutable { gone = Discarded{}; });
    }

    Ref<NSURL> _wrapperURL;
    Ref<XMLTransactionGraph> _transactionGraph;
    bool _resetIdentifiersOnAllImportedObjects = false;
    bool _shouldResetDates = false;
    Ref<NSMutableDictionary> _elementIDToTransaction = NSMutableDictionary::dictionary();
    Ref<NSMutableSet> _identifiersWithElements = NSMutableSet::set();
    // The open document's own keyed objects that the imported document also holds.
    Ref<NSMutableSet> _keptOwnObjects = NSMutableSet::set();
    std::thread _discarding;
    std::unique_ptr<XMLTransactionContentsLoader> _contentsLoader;
};
