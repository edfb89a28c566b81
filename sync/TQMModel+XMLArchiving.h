#pragma once
// The task model's XML vocabulary: one XMLArchiving class per model class, each writing and
// reading its own values after (or, for a tree's parent, before) those of its base class. The
// element order of each entity is the order in which the readers take the children.
#include "sync/XMLData/XMLArchiving.h"

class TQMTreeObject;

class TQMDatedObjectXMLArchiving : public XMLArchiving {
public:
    // "added" (with "order") and "modified".
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    void applyFunctionToContainedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                     void* context) override;
    void applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                      void* context) override;
};

class TQMNamedObjectXMLArchiving : public TQMDatedObjectXMLArchiving {
public:
    // The dated part, then "name", "note" and "rank".
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    // Its attachments.
    void applyFunctionToContainedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                     void* context) override;
    // When the importer gave some objects new identifiers, the note's attachment cells follow them.
    void awakeFromUnarchiveInXMLImporter(VYVObject* object, XMLImporter* importer) override;
};

class TQMTreeObjectXMLArchiving : public TQMNamedObjectXMLArchiving {
public:
    // The parent first, then the named part.
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    bool writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                                Ref<NSError>* outError) override;
    id xmlContainer(VYVObject* object) override;
    // The named object's, then the children.
    void applyFunctionToContainedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                     void* context) override;
    // The parent.
    void applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                      void* context) override;
    // Recounts the children, and those of the parent it had at the last save.
    void awakeFromUnarchive(VYVObject* object) override;

protected:
    // The tree part without the parent: what a task reads after its project or inbox mark.
    bool readNamedPart(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer, Ref<NSError>* outError) {
        return TQMNamedObjectXMLArchiving::readXML_importer_error(object, cursor, importer, outError);
    }
};

class TQMActiveObjectXMLArchiving : public TQMTreeObjectXMLArchiving {
public:
    // The tree part, then "hidden" (read into "active", inverted).
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    bool writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                                Ref<NSError>* outError) override;
    // Recomputes the effective active state, announcing it even when it did not change.
    void awakeFromUnarchive(VYVObject* object) override;
};

class TQMContextXMLArchiving : public TQMActiveObjectXMLArchiving {
public:
    NSString* xmlElementName(Class*) override;
    // The active part, then "prohibits-next-action" and "location".
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    bool writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                                Ref<NSError>* outError) override;
};

class TQMFolderXMLArchiving : public TQMActiveObjectXMLArchiving {
public:
    NSString* xmlElementName(Class*) override;
    // The tree's, then its projects (each as its task).
    void applyFunctionToContainedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                     void* context) override;
};

class TQMTaskXMLArchiving : public TQMTreeObjectXMLArchiving {
public:
    NSString* xmlElementName(Class*) override;
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    bool writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                                Ref<NSError>* outError) override;
    // The tree's, then the context, then the project's referenced objects.
    void applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                      void* context) override;
    void awakeFromUnarchiveInXMLImporter(VYVObject* object, XMLImporter* importer) override;
};

class TQMProjectInfoXMLArchiving : public XMLArchiving {
public:
    NSString* xmlElementName(Class*) override;
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    bool writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                                Ref<NSError>* outError) override;
    id xmlContainer(VYVObject* object) override;
    bool needsRecordIdentifier(VYVObject*) override { return false; }
    // Its task; none once the project info is deleted or invalid.
    VYVObject* replacementObjectForWritingToXML(VYVObject* object) override;
    void applyFunctionToContainedObjects_withContext(VYVObject*, XMLObjectFunction, void*) override {}
    // Its folder.
    void applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                      void* context) override;
    // Tells the project that its folder may have changed.
    void awakeFromUnarchive(VYVObject* object) override;
};

class TQMAttachmentXMLArchiving : public TQMDatedObjectXMLArchiving {
public:
    NSString* xmlElementName(Class*) override;
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;
    id xmlContainer(VYVObject* object) override;
    // Its owner.
    void applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                      void* context) override;
};

// Settings and perspectives: the dated part, then their value as a "plist" element.
class TQMPropertyListObjectXMLArchiving : public TQMDatedObjectXMLArchiving {
public:
    explicit TQMPropertyListObjectXMLArchiving(NSString* elementName) : _elementName(elementName) {}
    NSString* xmlElementName(Class*) override { return _elementName; }
    bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                Ref<NSError>* outError) override;
    bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document, XMLExporter* exporter,
                                         Ref<NSError>* outError) override;

private:
    NSString* _elementName;
};
