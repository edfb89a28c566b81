#pragma once
// Reads pasteboard XML into an editing context as new copies: every object gets a new identifier
// and fresh dates, except the "reference" elements, which stand for objects the copy links to.
// A reference found in the database is linked as it is and never read; one that is missing is
// inserted under its own identifier from its element. Pasteboard data may come from any program,
// so it is read as outside input.
#include "sync/XMLData/XMLImporter.h"

class TQMContainerDescription;

class PasteboardXMLImporter : public XMLImporter {
    VORN_DECLARE_CLASS(PasteboardXMLImporter)
public:
    // "x-pasteboard://": the document URL of pasteboard data.
    static Ref<NSURL> fileURL();

    // The container description is where the caller will put the pasted objects; kept for it.
    PasteboardXMLImporter(VYVEditingContext* editingContext, XMLConfiguration* configuration,
                          TQMContainerDescription* containerDescription);
    ~PasteboardXMLImporter() override;

    TQMContainerDescription* containerDescription() const { return _containerDescription; }

    // The "root" elements first (none: false, without an error), then the objects. Attachment
    // files whose names are not one plain file name are dropped.
    bool readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) override;
    // Objects that were looked up for a reference are linked, never read.
    Ref<VYVObject> readObject_identifier_entity_error(TQXMLCursor* cursor, NSString* identifier, VYVEntity* entity,
                                                      Ref<NSError>* outError) override;
    VYVObject* cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                                  bool topLevel, Ref<NSError>* outError) override;

    bool shouldResetIdentifierForEntityName_identifier(NSString* entityName, NSString* identifier) override;
    bool shouldResetDates() override { return true; }
    NSString* transactionNameForIdentifier(NSString*) override { return nullptr; }
    bool isIncrementalImport() const { return true; }

    // The objects inserted for the roots, in document order, each as it stands on a pasteboard
    // (a pasted project as its project info).
    Ref<NSArray> rootObjects();

private:
    void readRootElements(TQXMLCursor* cursor);
    void collectReferenceIdentifiers(TQXMLCursor* cursor);
    void dropUnsafeAttachmentFiles();

    Ref<TQMContainerDescription> _containerDescription;
    Ref<NSMutableSet> _referenceObjectIDSet = NSMutableSet::set();
    Ref<NSMutableSet> _rootPersistentIdentifierSet = NSMutableSet::set();
    Ref<NSMutableArray> _rootPersistentIdentifierArray = NSMutableArray::array();
    Ref<NSMutableDictionary> _createdRootObjectsByManagedObjectIDString = NSMutableDictionary::dictionary();
    // Existing objects that references were linked to.
    Ref<NSMutableSet> _linkedObjects = NSMutableSet::set();
};

// What a pasted object stands for: the object itself, and for a task with a project, the project.
VYVObject* replacementObjectForReadingFromPasteboard(VYVObject* self);

// Whether the object may be a root of pasteboard data of the type: tasks, projects and folders in
// the tasks type, contexts in the contexts type. Other objects have no answer (a programmer error).
bool canBeRootObjectInPasteboardOfType(VYVObject* self, NSString* type);

// A file name from outside that names one file in one folder: not empty, no separator or NUL,
// not "." or "..".
bool XMLIsSafeFlatFileName(NSString* name);
