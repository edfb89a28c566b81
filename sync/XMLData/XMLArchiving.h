#pragma once
// XMLArchiving: how a persistent object writes itself as one XML element and reads itself back.
// Each model class registers the operations of its vocabulary for itself with XML_ARCHIVING; a
// class without its own answers with its nearest superclass's, and VYVObject's are the defaults.
// A class's operations derive from its base class's and call the inherited operation where the
// base writes or reads first. The free functions of VYVObject+XMLArchiving.h send these.
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSObject.h"

class Class;
class NSObject;
class NSString;
class TQXMLCursor;
class TQXMLDocument;
class VYVObject;
class XMLExporter;
class XMLImporter;

// Called with (container, object, context) for each object a walk reaches.
using XMLObjectFunction = void (*)(NSObject* container, NSObject* object, void* context);

class XMLArchiving {
public:
    virtual ~XMLArchiving() = default;

    // "BAD-" followed by the class name; every entity's vocabulary names its element.
    virtual NSString* xmlElementName(Class* cls);
    // Fails with code 2: this class has no vocabulary to read.
    [[nodiscard]] virtual bool readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                                      Ref<NSError>* outError);
    // Fails with code 3: this class has no vocabulary to write.
    [[nodiscard]] virtual bool writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                               XMLExporter* exporter, Ref<NSError>* outError);
    [[nodiscard]] virtual bool writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                      XMLExporter* exporter, Ref<NSError>* outError);
    // The object that contains this one in the outline; none by default.
    virtual id xmlContainer(VYVObject* object);
    virtual bool needsRecordIdentifier(VYVObject* object);
    virtual VYVObject* replacementObjectForWritingToXML(VYVObject* object);
    // The walks of the exporter; every entity answers both (the defaults are programmer errors).
    virtual void applyFunctionToContainedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                             void* context);
    virtual void applyFunctionToReferencedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                              void* context);
    virtual void awakeFromInsertionInImporter_identifier(VYVObject* object, XMLImporter* importer,
                                                         NSString* identifier);
    // Calls awakeFromUnarchive.
    virtual void awakeFromUnarchiveInXMLImporter(VYVObject* object, XMLImporter* importer);
    // The model object's own awakeFromUnarchive; nothing for other objects.
    virtual void awakeFromUnarchive(VYVObject* object);

    static XMLArchiving* forClass(Class* cls);
    // The operations live for the rest of the process.
    static void registerForClass(Class* cls, XMLArchiving* archiving);
};

#define XML_ARCHIVING(Name, Archiving)                                                  \
    VORN_LOAD_TIME_REGISTRATION_BEGIN                                                   \
    [[maybe_unused]] static const bool xml_archiving_##Name =                           \
        (XMLArchiving::registerForClass(Name::classObject(), new Archiving), true);     \
    VORN_LOAD_TIME_REGISTRATION_END

// The element name of objects of the class.
NSString* XMLArchivingElementName(Class* cls);
