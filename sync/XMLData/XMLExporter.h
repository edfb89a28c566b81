#pragma once
// Writes a set of model objects as one XML document ("contents.xml"), and with the files those
// objects carry as a transaction zip. The exporter owns the document frame (root element and
// attributes, entity and instance order, "id" and "op"); the objects write their own elements.
// Abstract: a concrete exporter answers instancesOfEntityNamed_error and
// shouldWriteContainerRelationshipForObject, and usually operationForObject. Used by the thread
// that owns the objects' editing context.
#include "foundation/XML/TQEnumNameTable.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSStringEncoding.h"
#include "sync/XMLData/XMLArchiving.h"
#include "sync/XMLData/XMLConfiguration.h"

class NSCalendar;
class NSMutableSet;
class TQXMLDocument;
class YJUnzipArchive;
class YJZipDirectoryMember;
class YJZipMember;

enum XMLOperation : int32_t {
    XMLOperationInsert = 0,
    XMLOperationUpdate = 1,
    XMLOperationDelete = 2,
    XMLOperationReference = 3,
};

// "insert", "update", "delete", "reference"; insert is the default, for missing and unknown names.
TQEnumNameTable* XMLOperationNameTable();

class XMLExporter;

// Steers the collecting walks; the defaults ask the objects' own walks and include everything.
class XMLExporterObjectCollectionDelegate {
public:
    virtual ~XMLExporterObjectCollectionDelegate() = default;
    virtual void xmlExporter_applyFunctionToContainedObjects_ofObject_withContext(XMLExporter* exporter,
                                                                                  XMLObjectFunction function,
                                                                                  NSObject* object, void* context);
    virtual void xmlExporter_applyFunctionToReferencedObjects_ofObject_withContext(XMLExporter* exporter,
                                                                                   XMLObjectFunction function,
                                                                                   NSObject* object, void* context);
    virtual bool xmlExporter_shouldIncludeObject_containedByObject(XMLExporter* exporter, NSObject* object,
                                                                    NSObject* container);
};

class XMLExporter : public NSObject {
    VORN_DECLARE_CLASS(XMLExporter)
public:
    explicit XMLExporter(XMLConfiguration* configuration);
    ~XMLExporter() override;

    XMLConfiguration* configuration() const { return _configuration; }
    bool compressesXML() const { return _compressXML; }
    void setCompressesXML(bool compress) { _compressXML = compress; }
    bool includesSummaries() const { return _includeSummaries; }
    void setIncludesSummaries(bool include) { _includeSummaries = include; }
    NSStringEncoding stringEncoding() const { return _stringEncoding; }
    YJZipDirectoryMember* zipDataDirectoryMember() const { return _zipDataDirectoryMember; }

    // Provided by the concrete exporter.
    virtual Ref<NSArray> instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>* outError);
    virtual bool shouldWriteContainerRelationshipForObject(NSObject* container);
    // Insert unless a concrete exporter says otherwise.
    virtual int32_t operationForObject(NSObject* object);
    virtual bool supportsZipData() { return true; }

    // The object's value for the configuration's identifier key.
    Ref<NSString> identifierStringForObject(NSObject* object);
    // Sets "id" on the document's top element and, unless the operation is insert, "op".
    int32_t recordIdentifierAndOperationAttributesForObject_toDocument(NSObject* object, TQXMLDocument* document);

    // The whole document's bytes, compact or readable as asked.
    Ref<NSData> generateXMLData(Ref<NSError>* outError);
    [[nodiscard]] virtual bool appendDocumentContent_error(TQXMLDocument* document, Ref<NSError>* outError);
    // Each entity's instances from the last to the first; the first failure ends the write.
    [[nodiscard]] virtual bool appendDocumentContent_forEntitiesNamed_error(TQXMLDocument* document,
                                                                            NSArray* entityNames,
                                                                            Ref<NSError>* outError);

    // Files of an object, kept under "data/<identifier>/" in the zip in the order added.
    void addZipData_forObject(YJZipMember* member, NSObject* object);
    void addZipData_forIdentifier(YJZipMember* member, NSString* identifier);
    void prependZipData_forIdentifier(YJZipMember* member, NSString* identifier);
    // "data/<identifier>/".
    static Ref<NSString> dataPrefixForObject_configuration(NSObject* object, XMLConfiguration* configuration);
    static Ref<NSArray> entriesInUnzipArchive_forObject_configuration(YJUnzipArchive* archive, NSObject* object,
                                                                      XMLConfiguration* configuration);

    // Writes the transaction zip: "contents.xml" first, then the "data" members. The zip is made
    // at a free name on the target's file system and renamed into place once complete and on
    // disk, so a failure never leaves a file under the target name. The attributes are unused.
    [[nodiscard]] bool writeToAbsoluteURL_attributes_error(NSURL* url, NSDictionary* attributes,
                                                           Ref<NSError>* outError);

    // The objects that the given ones contain (or refer to), transitively, each once: the walks
    // keep a visited set and their own work list, so cycles and deep trees from other devices end.
    Ref<NSMutableSet> collectObjectsContainedBy_delegate(NSSet* objects, XMLExporterObjectCollectionDelegate* delegate);
    Ref<NSMutableSet> collectObjectsReferencedBy_delegate(NSSet* objects,
                                                          XMLExporterObjectCollectionDelegate* delegate);
    // Entity name to that entity's objects, each list in the configuration's writing order.
    Ref<NSDictionary> partitionObjectsByEntityName(NSSet* objects);
    void appendDate_toDocument_name(NSDate* date, TQXMLDocument* document, NSString* name);

    // The calendar and the start of today that the date checks of one document share, made on
    // first use in each document: a calendar costs far more to make than to ask.
    NSCalendar* documentCalendar();
    NSTimeInterval documentStartOfToday();

private:
    YJZipDirectoryMember* folderForIdentifier(NSString* identifier);

    Ref<XMLConfiguration> _configuration;
    bool _compressXML = false;
    bool _includeSummaries = false;
    NSStringEncoding _stringEncoding;
    Ref<YJZipDirectoryMember> _zipDataDirectoryMember;
    Ref<NSCalendar> _documentCalendar;
    NSTimeInterval _documentStartOfToday = 0;
};
