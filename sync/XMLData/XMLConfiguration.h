#pragma once
// The vocabulary of one kind of XML document of objects: the root element and its namespace, the
// document class that parses it, the key under which every object holds its identifier, the
// object model, the entities a whole document holds in writing order with their element names,
// and the readable and compact whitespace behaviours. Exporters and importers take every decision
// about the document frame from it. Fixed once made.
#include "foundation/XML/TQXMLWhitespaceBehavior.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSURL.h"

class Class;
class TQVersionNumber;
class VYVModel;
class XMLConfiguration;

// Asked before a document of a newer format version is refused; every operation is optional.
class XMLConfigurationDelegate {
public:
    virtual ~XMLConfigurationDelegate() = default;
    // False (refuse) unless the delegate knows better.
    virtual bool configuration_shouldLoadURL_writtenByNewerVersion_appVersion(XMLConfiguration*, NSURL*,
                                                                            TQVersionNumber*, TQVersionNumber*) {
        return false;
    }
};

class XMLConfiguration : public NSObject {
    VORN_DECLARE_CLASS(XMLConfiguration)
public:
    // A document class that is not TQXMLDocument or a subclass of it is replaced by TQXMLDocument.
    XMLConfiguration(NSString* rootElementName, NSString* namespace_, Class* documentClass,
                     NSString* persistentIdentifierKey, VYVModel* model, NSArray* entityNames,
                     TQXMLWhitespaceBehavior* whitespaceBehavior, TQXMLWhitespaceBehavior* compressedWhitespaceBehavior);

    NSString* rootElementName() const { return _rootElementName; }
    NSString* namespace_() const { return _namespace; }
    Class* documentClass() const { return _documentClass; }
    NSString* persistentIdentifierKey() const { return _persistentIdentifierKey; }
    VYVModel* model() const { return _model; }
    NSArray* entityNames() const { return _entityNames; }
    NSArray* elementNames() const { return _elementNames; }
    TQXMLWhitespaceBehavior* whitespaceBehavior() const { return _whitespaceBehavior; }
    TQXMLWhitespaceBehavior* compressedWhitespaceBehavior() const { return _compressedWhitespaceBehavior; }
    // "dateAdded" descending, then "creationOrdinal" descending: writers go from last to first.
    NSArray* instanceWritingSortDescriptors() const { return _instanceWritingSortDescriptors; }

    // The element name of the instance class of the model's entity of that name; null for an
    // entity the model lacks.
    NSString* elementNameForEntityName(NSString* entityName) const;

    XMLConfigurationDelegate* delegate() const { return _nonretained_delegate; }
    void setDelegate(XMLConfigurationDelegate* delegate) { _nonretained_delegate = delegate; }

private:
    Ref<NSString> _rootElementName;
    Ref<NSString> _namespace;
    Class* _documentClass;
    Ref<NSString> _persistentIdentifierKey;
    Ref<VYVModel> _model;
    Ref<NSArray> _entityNames;
    Ref<NSArray> _elementNames;
    Ref<TQXMLWhitespaceBehavior> _whitespaceBehavior;
    Ref<TQXMLWhitespaceBehavior> _compressedWhitespaceBehavior;
    Ref<NSArray> _instanceWritingSortDescriptors;
    XMLConfigurationDelegate* _nonretained_delegate = nullptr;
};

// The namespace of transaction contents, format version 1.
inline constexpr NSString* XMLTransactionContentsNamespace = NS("http://www.tarvelworks.com/namespace/Vornix/v1");

// The configuration of "contents.xml": root "vornix", the task model's entities from settings to
// perspectives, "lit" text kept as is. With unparsed text, notes' "text" and values' "plist"
// elements are kept as their input bytes (TQMUnparsedTextXMLDocument); without, TQXMLDocument
// parses everything.
Ref<XMLConfiguration> XMLMakeTransactionContentsConfiguration(VYVModel* model, bool unparsedText);
