// Tree objects (their parent before everything else), active objects, contexts and folders.
#include <cmath>

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/TQMActiveObject.h"
#include "model/TQMContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTreeObject.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "sync/TQMModel+XMLArchiving.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"
#include "sync/XMLData/XMLDocumentWriting.h"
#include "sync/XMLData/XMLExporter.h"

// Translates tree objects, active objects, contexts and folders to and from the XML that devices
// exchange. Each layer handles its base layer's part first and then adds its own elements, so a
// context is read and written as parent, named part, hidden, next-action flag, location. The read
// and write chains stop at the first layer that reports failure. Summary writers emit derived
// values, such as counts, which the readers here do not take back. Once an object has been read,
// the awake methods refresh what depends on its parent and active state, and the traversal methods
// hand contained and referenced objects to a callback.
XML_ARCHIVING(TQMTreeObject, TQMTreeObjectXMLArchiving)
XML_ARCHIVING(TQMActiveObject, TQMActiveObjectXMLArchiving)
XML_ARCHIVING(TQMContext, TQMContextXMLArchiving)
XML_ARCHIVING(TQMFolder, TQMFolderXMLArchiving)

namespace {

// A missing value, or one that is not a number, counts as false, so callers cannot tell "unset"
// from "false".
bool primitiveBoolForKey(VYVObject* object, NSString* key) {
    Ref<NSNumber> number = cast<NSNumber>(object->valueForKey(key));
    return number && number->boolValue();
}

// Location reals come from other devices: text that is not a finite number is no value.
Ref<NSNumber> finiteNumberFromText(NSString* text) {
    if (!text || text->length() == 0)
        return nullptr;
    // The copy has to outlive the parse, because the end pointer is compared with the start of
    // this same buffer.
    std::string utf8 = text->UTF8String();
    char* end = nullptr;
    double value = std::strtod(utf8.c_str(), &end);
    // An end pointer still at the start means no number was found, as with "abc". The finite test
    // is needed as well, because strtod accepts "nan" and "inf" and turns "1e999" into infinity.
    if (end == utf8.c_str() || !std::isfinite(value))
        return nullptr;
    return NSNumber::numberWithDouble(value);
}

// Paired by index with the attribute names below, so index 2 is altitude in both. The loops and
// the local array in the location functions use a literal 4, which must change along with these
// two tables.
constinit NSString* const kLocationRealKeys[] = {TQMLatitudeKey, TQMLongitudeKey, TQMAltitudeKey,
                                                 TQMRadiusKey};
NSString* const kLocationRealAttributes[] = {NS("latitude"), NS("longitude"), NS("altitude"), NS("radius")};

// Runs last in the context's reading, matching its place in the writing. Without a location
// element it returns before setting anything, so the location values the context already holds
// stay as they are.
void readLocation(VYVObject* context, TQXMLCursor* cursor) {
    if (!cursor->openNextChildElementNamed(NS("location")))
        return;
    NSString* name = cursor->attributeNamed(NS("name"));
    // An empty name is treated like an absent one and never replaces a stored name.
    if (name && name->length() > 0)
        XMLObjectSetValueIfGiven(context, TQMLocationNameKey, name);
    for (size_t index = 0; index < 4; ++index)
        XMLObjectSetValueIfGiven(context, kLocationRealKeys[index],
                                 finiteNumberFromText(cursor->attributeNamed(kLocationRealAttributes[index])));
    NSString* flags = cursor->attributeNamed(NS("notificationFlags"));
    if (flags && flags->length() > 0)
        XMLObjectSetValueIfGiven(context, TQMNotificationFlagsKey,
                                 NSNumber::numberWithInt(XMLSaturatedIntegerFromText(flags)));
    // Balances the open above, so the cursor is back among the context's own children. The early
    // return needs no close, because nothing was opened there.
    cursor->closeElement();
}

// Collects all values before pushing the element, so a context without location data gets no
// element at all. A stored real of 0.1 is written as "0.100000001", which reads back to the same
// float.
void writeLocation(VYVObject* context, TQXMLDocument* document) {
    Ref<NSString> name = cast<NSString>(context->valueForKey(TQMLocationNameKey));
    Ref<NSNumber> reals[4];
    bool any = name != nullptr;
    for (size_t index = 0; index < 4; ++index) {
        reals[index] = cast<NSNumber>(context->valueForKey(kLocationRealKeys[index]));
        // Tests whether a number is present, not what it is, so a latitude of 0 still counts as a
        // location.
        any = any || reals[index];
    }
    Ref<NSNumber> flags = cast<NSNumber>(context->valueForKey(TQMNotificationFlagsKey));
    // Flags alone are enough to write the element, even when there is no name and no coordinate.
    if (!any && !flags)
        return;
    XMLDocumentPushElement(document, NS("location"));
    if (name)
        XMLDocumentSetAttribute(document, NS("name"), name);
    // Single floats, with the nine significant digits that give each back exactly: "%g" keeps six,
    // which moves a place by metres.
    for (size_t index = 0; index < 4; ++index)
        if (reals[index])
            XMLDocumentSetAttribute(document, kLocationRealAttributes[index],
                                    NSString::stringWithFormat(NS("%.9g"), static_cast<double>(reals[index]->floatValue())));
    if (flags)
        XMLDocumentSetAttribute(document, NS("notificationFlags"), NSString::stringWithFormat(NS("%d"), flags->intValue()));
    XMLDocumentPopElement(document);
}

}  // namespace

bool TQMTreeObjectXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                                       Ref<NSError>* outError) {
    // The parent must be consumed first, as it is written first. If it fails, the named part is
    // not read and the error is left in outError.
    return readRelationship_fromCursor_importer_error(object, TQMParentKey, cursor, importer, outError) &&
           readNamedPart(object, cursor, importer, outError);
}

bool TQMTreeObjectXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                XMLExporter* exporter, Ref<NSError>* outError) {
    writeContainerRelationship_document_exporter(object, TQMParentKey, document, exporter);
    return TQMNamedObjectXMLArchiving::writeContentsXML_exporter_error(object, document, exporter, outError);
}

// Base of the summary chain: it calls no base version and always succeeds, so the failure checks
// in the derived classes matter only if this changes.
bool TQMTreeObjectXMLArchiving::writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                       XMLExporter* exporter, Ref<NSError>*) {
    writeOptionalIntegerNumber_document_elementName_exporter(object, TQMChildrenCountKey, document,
                                                             NS("children-count"), exporter);
    return true;
}

// The container comes from the object's rank container, which is asked for separately from the
// parent relationship written above.
id TQMTreeObjectXMLArchiving::xmlContainer(VYVObject* object) {
    return static_cast<TQMTreeObject*>(object)->rankContainer();
}

// Visits what the base class contains, then the direct children, passing this object as their
// container. It does not descend by itself; going deeper is up to the callback.
void TQMTreeObjectXMLArchiving::applyFunctionToContainedObjects_withContext(VYVObject* object,
                                                                            XMLObjectFunction function,
                                                                            void* context) {
    TQMNamedObjectXMLArchiving::applyFunctionToContainedObjects_withContext(object, function, context);
    applyFunctionToContainedObjects_withContext_container(cast<NSSet>(object->valueForKey(TQMChildrenKey)), function,
                                                          context, object);
}

// Reports the parent and nothing else. It is passed on without a null test, so the callback has to
// accept an object that has no parent.
void TQMTreeObjectXMLArchiving::applyFunctionToReferencedObjects_withContext(VYVObject* object,
                                                                             XMLObjectFunction function,
                                                                             void* context) {
    function(object, static_cast<TQMTreeObject*>(object)->parent(), context);
}

void TQMTreeObjectXMLArchiving::awakeFromUnarchive(VYVObject* object) {
    TQMNamedObjectXMLArchiving::awakeFromUnarchive(object);
    auto* tree = static_cast<TQMTreeObject*>(object);
    tree->invalidateChildCounts();
    // The committed value is the parent from before the incoming change. If an object moves from
    // folder A to folder B, this yields A while parent() yields B, and A's cached counts must be
    // dropped because it lost a child. An unchanged parent is skipped, as are invalid or deleted
    // ones.
    Ref<TQMTreeObject> formerParent = cast<TQMTreeObject>(tree->committedValueForKey(TQMParentKey));
    if (formerParent && formerParent != tree->parent() && !formerParent->isInvalid() && !formerParent->isDeleted())
        formerParent->invalidateChildCounts();
}

bool TQMActiveObjectXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor,
                                                         XMLImporter* importer, Ref<NSError>* outError) {
    if (!TQMTreeObjectXMLArchiving::readXML_importer_error(object, cursor, importer, outError))
        return false;
    // The null key means the flag is only returned, not stored under a key of its own. The model
    // keeps the opposite sense, so hidden true becomes active false on the next line.
    bool hidden = readBoolStoringWithKey_fromCursor_elementName_importer(object, nullptr, cursor, NS("hidden"), importer);
    XMLObjectSetValueIfGiven(object, TQMActiveKey, NSNumber::numberWithBool(!hidden));
    return true;
}

bool TQMActiveObjectXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                  XMLExporter* exporter, Ref<NSError>* outError) {
    if (!TQMTreeObjectXMLArchiving::writeContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    // Asks the object for "hidden", although reading stores only the active key. The round trip
    // therefore relies on the object answering "hidden" as the inverse of active.
    writeBool_document_elementName_exporter(object, NS("hidden"), document, NS("hidden"), exporter);
    return true;
}

bool TQMActiveObjectXMLArchiving::writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                         XMLExporter* exporter,
                                                                         Ref<NSError>* outError) {
    if (!TQMTreeObjectXMLArchiving::writeSummaryContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    writeBool_document_elementName_exporter(object, NS("effectiveHidden"), document, NS("effective-hidden"), exporter);
    return true;
}

void TQMActiveObjectXMLArchiving::awakeFromUnarchive(VYVObject* object) {
    TQMTreeObjectXMLArchiving::awakeFromUnarchive(object);
    auto* active = static_cast<TQMActiveObject*>(object);
    // The base awake has already run here. When the update returns false, the change handler is
    // called directly, so dependents are still told about a freshly read object.
    if (!active->updateEffectiveActive())
        active->effectiveActiveChanged();
}

NSString* TQMContextXMLArchiving::xmlElementName(Class*) { return NS("context"); }

bool TQMContextXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                                    Ref<NSError>* outError) {
    if (!TQMActiveObjectXMLArchiving::readXML_importer_error(object, cursor, importer, outError))
        return false;
    bool prohibits = readBoolStoringWithKey_fromCursor_elementName_importer(object, nullptr, cursor,
                                                                            NS("prohibits-next-action"), importer);
    // Inverted like hidden: the XML states the prohibition, while the model stores the permission.
    XMLObjectSetValueIfGiven(object, TQMAllowsNextActionKey, NSNumber::numberWithBool(!prohibits));
    readLocation(object, cursor);
    return true;
}

bool TQMContextXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                             XMLExporter* exporter, Ref<NSError>* outError) {
    if (!TQMActiveObjectXMLArchiving::writeContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    // Only the exception is written: a context that allows next actions gets no element, one that
    // does not gets "true". A context with no stored value counts as not allowing them.
    if (!primitiveBoolForKey(object, TQMAllowsNextActionKey))
        XMLDocumentAppendElementWithString(document, NS("prohibits-next-action"), NS("true"));
    writeLocation(object, document);
    return true;
}

// Adds the two task counts after the children count and effective-hidden from the base layers.
bool TQMContextXMLArchiving::writeSummaryContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                    XMLExporter* exporter, Ref<NSError>* outError) {
    if (!TQMActiveObjectXMLArchiving::writeSummaryContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    writeOptionalIntegerNumber_document_elementName_exporter(object, TQMRemainingTaskCountKey, document,
                                                             NS("remaining-task-count"), exporter);
    writeOptionalIntegerNumber_document_elementName_exporter(object, TQMAvailableTaskCountKey, document,
                                                             NS("available-task-count"), exporter);
    return true;
}

NSString* TQMFolderXMLArchiving::xmlElementName(Class*) { return NS("folder"); }

// A folder contains its project infos as well as its child tree objects. Both are reported with
// the folder as container, children first.
void TQMFolderXMLArchiving::applyFunctionToContainedObjects_withContext(VYVObject* object, XMLObjectFunction function,
                                                                        void* context) {
    TQMTreeObjectXMLArchiving::applyFunctionToContainedObjects_withContext(object, function, context);
    applyFunctionToContainedObjects_withContext_container(cast<NSSet>(object->valueForKey(TQMProjectInfosKey)),
                                                          function, context, object);
}
