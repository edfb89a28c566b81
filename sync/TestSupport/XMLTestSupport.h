#pragma once
// Test support for the contents XML: an exporter over a given set of objects, an importer that
// reads into the objects the context already has, and a store fixture with the transaction
// contents configuration.
#include <map>

#include "foundation/XML/TQXMLDocument.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"

namespace xml_test {

// Writes the given objects, each with the operation set for it (insert by default).
class SetExporter : public XMLExporter {
public:
    SetExporter(XMLConfiguration* configuration, NSSet* objects)
        : XMLExporter(configuration), _partition(partitionObjectsByEntityName(objects)) {}

    Ref<NSArray> instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>*) override {
        auto* instances = cast<NSArray>(_partition->objectForKey(entityName));
        return instances ? Ref<NSArray>(instances) : NSArray::array();
    }
    bool shouldWriteContainerRelationshipForObject(NSObject*) override { return writesContainers; }
    int32_t operationForObject(NSObject* object) override {
        auto found = operations.find(object);
        return found == operations.end() ? XMLOperationInsert : found->second;
    }

    std::map<NSObject*, int32_t> operations;
    bool writesContainers = true;

private:
    Ref<NSDictionary> _partition;
};

// Reads into objects the context already has, as an update would: their attributes go back to
// their defaults and the element sets them again. Reads the document as the base reader does,
// without a transaction's check that every element names an entity, and with every reference
// naming an object to find or make.
class ExistingObjectsImporter : public TransactionXMLImporter {
public:
    using TransactionXMLImporter::TransactionXMLImporter;

    bool readDocumentContent_error(TQXMLCursor* cursor, Ref<NSError>* outError) override {
        return XMLImporter::readDocumentContent_error(cursor, outError);
    }
    bool referenceIsToDeletedObject_entityName(NSString*, NSString*) override { return false; }

    VYVObject* cacheObjectForIdentifier_entityName_topLevel_error(NSString* identifier, NSString* entityName,
                                                                  bool topLevel, Ref<NSError>* outError) override {
        VYVEntity* entity = configuration()->model()->entityNamed(entityName);
        VYVObject* existing =
            identifier && entity ? editingContext()->objectRegisteredForID(make<VYVObjectID>(entity, identifier)) : nullptr;
        if (!existing)
            return TransactionXMLImporter::cacheObjectForIdentifier_entityName_topLevel_error(identifier, entityName,
                                                                                              topLevel, outError);
        if (topLevel)
            existing->setDefaultAttributeValues();
        registerObject_forIdentifier(existing, identifier);
        objectNeedsAwakeFromUnarchive(existing);
        return existing;
    }
};

inline std::string utf8(NSData* data) {
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string();
}

inline Ref<NSData> dataOf(const std::string& text) { return NSData::dataWithBytes_length(text.data(), text.size()); }

class XMLStoreTest : public tqm_test::TQMStoreTest {
protected:
    void SetUp() override {
        TQMStoreTest::SetUp();
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    }

    Ref<NSData> exportObjects(std::initializer_list<NSObject*> objects, bool compact = true,
                              std::map<NSObject*, int32_t> operations = {}) {
        Ref<NSMutableSet> set = NSMutableSet::set();
        for (NSObject* object : objects)
            set->addObject(object);
        Ref<SetExporter> exporter = make<SetExporter>(configuration, set);
        exporter->setCompressesXML(compact);
        exporter->operations = std::move(operations);
        Ref<NSError> error;
        Ref<NSData> data = exporter->generateXMLData(&error);
        EXPECT_TRUE(data) << (error ? error->description()->UTF8String() : "");
        return data;
    }

    // A document of the elements under the root, read into the store's context.
    bool import(const std::string& elements, Ref<NSError>* outError = nullptr,
                NSString* namespace_ = XMLTransactionContentsNamespace) {
        std::string text = "<vornix xmlns=\"" + std::string(namespace_->UTF8String()) + "\">" + elements + "</vornix>";
        importer = make<ExistingObjectsImporter>(context, configuration, NS("test.zip"));
        return importer->readXMLData_fileURL_error(dataOf(text), NSURL::fileURLWithPath(NS("/tmp/contents.xml")),
                                                   outError);
    }

    template <class T = VYVObject>
    T* object(NSString* entityName, const char* key) {
        Ref<VYVObjectID> objectID =
            make<VYVObjectID>(context->database()->model()->entityNamed(entityName), NSString::stringWithUTF8String(key));
        return cast<T>(context->objectRegisteredForID(objectID));
    }

    Ref<XMLConfiguration> configuration;
    Ref<ExistingObjectsImporter> importer;
};

}  // namespace xml_test
