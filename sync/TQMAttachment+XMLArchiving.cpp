// Attachments, settings and perspectives.
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipRawFileMember.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "model/TQMAttachment.h"
#include "model/TQMErrors.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMSetting.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "sync/TQMModel+XMLArchiving.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"
#include "sync/XMLData/XMLDocumentWriting.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"

XML_ARCHIVING(TQMAttachment, TQMAttachmentXMLArchiving)
XML_ARCHIVING(TQMSetting, TQMPropertyListObjectXMLArchiving(NS("setting")))
XML_ARCHIVING(TQMPerspective, TQMPropertyListObjectXMLArchiving(NS("perspective")))

namespace {

constinit NSString* const kOwnerKeys[] = {TQMTaskKey, TQMContextKey, TQMFolderKey,
                                          NS("perspective")};

id ownerOf(VYVObject* attachment) {
    for (NSString* key : kOwnerKeys)
        if (id owner = attachment->valueForKey(key))
            return owner;
    return nullptr;
}

NSString* ownerKeyOf(VYVObject* attachment) {
    for (NSString* key : kOwnerKeys)
        if (attachment->valueForKey(key))
            return key;
    return nullptr;
}

// The older owner form: an identifier that names a task.
void readOwnerIdentifier(VYVObject* attachment, TQXMLCursor* cursor, XMLImporter* importer) {
    id identifier = readStringStoringWithKey_fromCursor_elementName_importer(attachment, nullptr, cursor,
                                                                             NS("owner-idref"), importer);
    VYVObject* owner = nullptr;
    if (auto* text = cast<NSString>(identifier)) {
        Ref<NSError> ignored;
        owner = importer->objectForIdentifier_entityName_topLevel_error(text, TQMTaskEntityName, false, &ignored);
    }
    if (owner)
        VYVObjectSetPrimitiveValueIfChanged(attachment, TQMTaskKey, owner, nullptr);
    else
        NSLog(NS("No owner found for attachment; will be dropped"));
}

// The first "plist" element among the rest of the children, as property-list bytes: its input
// bytes when the document class kept it unparsed, else the element written out.
Ref<NSData> propertyListBytes(TQXMLCursor* cursor) {
    while (NSObject* child = cursor->nextChild()) {
        if (auto* unparsed = cast<TQXMLUnparsedElement>(child); unparsed && unparsed->name()->isEqualToString(NS("plist")))
            return unparsed->data();
        auto* element = cast<TQXMLElement>(child);
        if (element && element->name()->isEqualToString(NS("plist")))
            return cursor->document()->xmlDataForElements_asFragment_error(NSArray::arrayWithObjects({element}), true,
                                                                           nullptr);
    }
    return nullptr;
}

// The attachment's files cannot be found when writing it into a transaction.
constexpr NSInteger kAttachmentFilesMissingErrorCode = 14;

Ref<NSError> attachmentFilesMissingError(TQMAttachment* attachment, NSString* suggestion) {
    Ref<NSError> error;
    KZFillError(&error, TQMModelErrorDomain, kAttachmentFilesMissingErrorCode,
                {{NSLocalizedDescriptionKey,
                  NSString::stringWithFormat(TQMLocalizedString(NS("Unable to find attachment %@ (%@).")),
                                             attachment->valueForKey(TQMNameKey), attachment->persistentIdentifier())},
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
    return error;
}

// Files that were saved before are copied as they are stored in the transaction zip that holds
// them. Missing files are logged and leave the transaction without them.
void addStoredFiles(TQMAttachment* attachment, XMLExporter* exporter) {
    id hint = attachment->valueForKey(TQMContainingTransactionHintKey);
    Ref<NSError> error;
    Ref<YJUnzipArchive> archive = attachment->findUnzipArchive(&error);
    if (!archive) {
        error = attachmentFilesMissingError(
            attachment, NSString::stringWithFormat(TQMLocalizedString(NS("Unable to find zip archive %@.")), hint));
        NSLog(NS("Unable to find zip archive when archiving attachment %@: %@"), attachment->shortDescription(),
              toPropertyList(error));
        return;
    }
    Ref<NSArray> entries = attachment->readUnzipEntriesFromArchive_error(archive, &error);
    if (!entries || entries->count() == 0) {
        error = attachmentFilesMissingError(
            attachment, NSString::stringWithFormat(TQMLocalizedString(NS("Unable to find attachment %@ in zip archive %@.")),
                                                   attachment->persistentIdentifier(), hint));
        NSLog(NS("Unable to find zip entries when archiving attachment %@: %@"), attachment->shortDescription(),
              toPropertyList(error));
        return;
    }
    for (const id& entry : *entries)
        exporter->addZipData_forObject(YJZipRawFileMember::initWithEntry_archive(cast<YJUnzipEntry>(entry), archive),
                                       attachment);
}

void addFiles(TQMAttachment* attachment, XMLExporter* exporter) {
    NSArray* members = attachment->rootZipMembers();
    if (!members || members->count() == 0) {
        addStoredFiles(attachment, exporter);
        return;
    }
    for (const id& member : *members)
        if (auto* zipMember = cast<YJZipMember>(member))
            exporter->addZipData_forObject(zipMember, attachment);
}

// The flat file becomes one file in the attachment's folder: a name from another device keeps
// only its last component, and a file without a usable name takes the attachment's.
Ref<NSString> flatFileName(NSObject* given, TQMAttachment* attachment) {
    id name = attachment->valueForKey(TQMNameKey);
    for (NSObject* candidate : {given, name.get()}) {
        auto* text = cast<NSString>(candidate);
        Ref<NSString> last = text ? lastPathComponent(text) : nullptr;
        if (last && last->length() > 0 && !last->isEqualToString(NS(".")) && !last->isEqualToString(NS("..")) &&
            !last->isEqualToString(NS("/")))
            return last;
    }
    return NS("attachment");
}

// Without zip data the file travels inside the element.
void writeFlatFile(TQMAttachment* attachment, TQXMLDocument* document) {
    Ref<NSString> name;
    Ref<NSDate> date;
    Ref<NSData> contents = attachment->flatFileContentsWithName_andDate(&name, &date);
    if (!contents)
        return;
    if (name && name->length() > 0)
        XMLDocumentAppendElementWithString(document, NS("flat-file-name"), name);
    if (date)
        XMLDocumentAppendElementWithDate(document, NS("flat-file-date"), date);
    XMLDocumentAppendElementWithString(document, NS("flat-file-contents"), base64String(contents));
}

}  // namespace

NSString* TQMAttachmentXMLArchiving::xmlElementName(Class*) { return NS("attachment"); }

bool TQMAttachmentXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                                       Ref<NSError>* outError) {
    for (NSString* key : kOwnerKeys)
        VYVObjectSetPrimitiveValueIfChanged(object, key, nullptr, nullptr);
    for (NSString* key : kOwnerKeys) {
        if (!readRelationship_fromCursor_importer_error(object, key, cursor, importer, outError))
            return false;
        if (object->valueForKey(key))
            break;
    }
    if (!TQMDatedObjectXMLArchiving::readXML_importer_error(object, cursor, importer, outError))
        return false;
    if (!ownerOf(object))
        readOwnerIdentifier(object, cursor, importer);
    readStringStoringWithKey_fromCursor_elementName_importer(object, TQMNameKey, cursor, NS("name"), importer);
    readData_fromCursor_elementName_importer(object, TQMPreviewPNGDataKey, cursor, NS("preview-image"), importer);
    id name = readStringStoringWithKey_fromCursor_elementName_importer(object, nullptr, cursor, NS("flat-file-name"),
                                                                       importer);
    id date = readDateStoringWithKey_fromCursor_elementName_importer_foundElement(object, nullptr, cursor,
                                                                                 NS("flat-file-date"), importer, nullptr);
    id contents = readData_fromCursor_elementName_importer(object, nullptr, cursor, NS("flat-file-contents"), importer);
    if (auto* attachment = cast<TQMAttachment>(object); attachment && contents)
        attachment->setFlatFileContents_withName_andDate(cast<NSData>(contents), flatFileName(name, attachment),
                                                         cast<NSDate>(date));
    return true;
}

bool TQMAttachmentXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                XMLExporter* exporter, Ref<NSError>* outError) {
    if (NSString* ownerKey = ownerKeyOf(object))
        writeContainerRelationship_document_exporter(object, ownerKey, document, exporter);
    if (!TQMDatedObjectXMLArchiving::writeContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    writeString_document_elementName_exporter(object, TQMNameKey, document, NS("name"), exporter);
    writeData_document_elementName_exporter(object, TQMPreviewPNGDataKey, document, NS("preview-image"), exporter);
    if (auto* attachment = cast<TQMAttachment>(object)) {
        if (exporter->supportsZipData())
            addFiles(attachment, exporter);
        else
            writeFlatFile(attachment, document);
    }
    return true;
}

id TQMAttachmentXMLArchiving::xmlContainer(VYVObject* object) { return ownerOf(object); }

void TQMAttachmentXMLArchiving::applyFunctionToReferencedObjects_withContext(VYVObject* object,
                                                                             XMLObjectFunction function,
                                                                             void* context) {
    function(object, ownerOf(object), context);
}

bool TQMPropertyListObjectXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor,
                                                               XMLImporter* importer, Ref<NSError>* outError) {
    if (!TQMDatedObjectXMLArchiving::readXML_importer_error(object, cursor, importer, outError))
        return false;
    Ref<NSData> valueData;
    if (Ref<NSData> bytes = propertyListBytes(cursor)) {
        Ref<NSError> error;
        id value = NSPropertyListSerialization::propertyListWithData_options_format_error(bytes, 0, nullptr, &error);
        if (value)
            valueData = TQMSetting::dataForPropertyList_format(value, NSPropertyListBinaryFormat_v1_0);
        else
            NSLog(NS("Unable to read the value of %@: %@"), object->valueForKey(TQMPersistentIdentifierKey), error);
    }
    if (auto* setting = cast<TQMSetting>(object))
        setting->setValueData(valueData);
    else if (auto* perspective = cast<TQMPerspective>(object))
        perspective->setValueData(valueData);
    return true;
}

bool TQMPropertyListObjectXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                        XMLExporter* exporter, Ref<NSError>* outError) {
    if (!TQMDatedObjectXMLArchiving::writeContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    id value;
    if (auto* setting = cast<TQMSetting>(object))
        value = setting->value();
    else if (auto* perspective = cast<TQMPerspective>(object))
        value = perspective->value();
    if (!value)
        return true;
    Ref<NSError> error;
    Ref<NSData> bytes = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        value, NSPropertyListXMLFormat_v1_0, 0, &error);
    Ref<TQXMLDocument> parsed = bytes ? make<TQXMLDocument>() : nullptr;
    if (!parsed || !parsed->initWithData_whitespaceBehavior_error(bytes, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(),
                                                                  &error)) {
        NSLog(NS("Unable to write the value of %@: %@"), object->valueForKey(TQMPersistentIdentifierKey), error);
        return true;
    }
    return XMLDocumentAppendNode(document, parsed->rootElement(), outError);
}
