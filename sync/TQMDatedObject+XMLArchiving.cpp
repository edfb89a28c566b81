// The dated and named parts that every entity's element begins with.
#include <algorithm>
#include <climits>

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLQName.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "model/TQMDatedObject.h"
#include "model/TQMModelKeys.h"
#include "model/TQMNamedObject.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "sync/TQMModel+XMLArchiving.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"
#include "sync/XMLData/XMLDocumentWriting.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"

// Reads and writes the leading children that entity elements share: the dates with their creation
// order, then name, note and rank. Reading takes the children from one cursor going forward, so a
// change in the order of the writers needs the same change in the readers. The named part runs the
// dated part first and gives up if that fails. Notes are held as the bytes of a "text" element;
// reading also accepts plain character data, but writing produces the "text" form only.
XML_ARCHIVING(TQMDatedObject, TQMDatedObjectXMLArchiving)
XML_ARCHIVING(TQMNamedObject, TQMNamedObjectXMLArchiving)

namespace {

// The bytes a note's "text" element stands for: kept as they were when the document class left
// it unparsed, else written out with the document's whitespace behaviour.
Ref<NSData> noteDataFromTextElement(NSObject* text, TQXMLDocument* document) {
    // These bytes go through no parsing and rewriting, so the spacing inside the note stays
    // exactly as it arrived.
    if (auto* unparsed = cast<TQXMLUnparsedElement>(text))
        return unparsed->data();
    auto* element = cast<TQXMLElement>(text);
    return element ? TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(element,
                                                                                      document->whitespaceBehavior())
                   : nullptr;
}

// A note of plain character data, an older form this system never writes, becomes a note of that
// text with its links marked.
Ref<NSData> noteDataFromPlainText(TQXMLElement* note, VYVObject* owner, TQXMLDocument* document) {
    // Going through a text element first means that both forms of note end up as the same kind of
    // bytes under the same key.
    Ref<TQXMLElement> text = TQMNamedObject::xmlElementFromPlainText_owner_whitespaceBehavior(
        TQXMLCharacterDataOfElement(note), owner, document->whitespaceBehavior());
    return text ? TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(text, document->whitespaceBehavior())
                : nullptr;
}

// Without a note element the object's value is not touched. A note with a "text" child takes the
// first path; one like <note>Call today</note>, or an empty one, has no such child and takes the
// plain text path.
void readNote(VYVObject* object, TQXMLCursor* cursor) {
    Ref<TQXMLElement> note = XMLCursorTakeNextElementNamed(cursor, NS("note"));
    if (!note)
        return;
    NSObject* text = note->firstChildNamed(NS("text"));
    XMLObjectSetValueIfGiven(object, TQMNoteXMLDataKey,
                             text ? noteDataFromTextElement(text, cursor->document())
                                  : noteDataFromPlainText(note, object, cursor->document()));
}

// Having no note, or one of zero length, counts as success and writes no element; false comes only
// from a failed append.
bool writeNote(VYVObject* object, TQXMLDocument* document, Ref<NSError>* outError) {
    Ref<NSData> data = cast<NSData>(object->valueForKey(TQMNoteXMLDataKey));
    if (!data || data->length() == 0)
        return true;
    // Made on the first call and shared by later ones. Its reference is given up on purpose, so
    // the name lives until the process ends.
    static TQXMLQName* const textName = make<TQXMLQName>(nullptr, NS("text")).leakRef();
    XMLDocumentPushElement(document, NS("note"));
    bool written = XMLDocumentAppendNode(document, make<TQXMLUnparsedElement>(textName, nullptr, data), outError);
    // Popped before the result is returned, even after a failed append, so that the document's
    // open elements stay balanced.
    XMLDocumentPopElement(document);
    return written;
}

}  // namespace

bool TQMDatedObjectXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                                        Ref<NSError>*) {
    // Passing null as the object returns the dates without storing them, because the check below
    // may still drop them. Both elements are taken from the cursor either way, so the next reader
    // finds "name" at its front.
    Ref<TQXMLElement> addedElement;
    id added = readDateStoringWithKey_fromCursor_elementName_importer_foundElement(object, nullptr, cursor, NS("added"),
                                                                                  importer, &addedElement);
    id modified = readDateStoringWithKey_fromCursor_elementName_importer_foundElement(object, nullptr, cursor,
                                                                                     NS("modified"), importer, nullptr);
    // With dates being reset, an element without "op" leaves the object's dates and ordinal alone,
    // while one with an "op" still brings its own. True is returned because the remaining children
    // are still to be read.
    if (!cursor->attributeNamed(NS("op")) && importer->shouldResetDates())
        return true;
    XMLObjectSetValueIfGiven(object, TQMDateAddedKey, added);
    // The writer leaves "modified" out when it equals "added", so a missing one stands for the
    // added date.
    XMLObjectSetValueIfGiven(object, TQMDateModifiedKey, modified ? modified : added);
    NSString* order = addedElement ? addedElement->attributeNamed(NS("order")) : nullptr;
    // A missing or negative order becomes 0, and order="7" gives 7. This matches the writer, which
    // drops the attribute for 0.
    int32_t ordinal = order ? std::max(XMLSaturatedIntegerFromText(order), 0) : 0;
    XMLObjectSetValueIfGiven(object, TQMCreationOrdinalKey, NSNumber::numberWithInt(ordinal));
    return true;
}

bool TQMDatedObjectXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                 XMLExporter* exporter, Ref<NSError>*) {
    id added = object->valueForKey(TQMDateAddedKey);
    // The order is an attribute of "added", so without an added date the ordinal is not written
    // either.
    if (auto* date = cast<NSDate>(added)) {
        Ref<NSNumber> ordinal = cast<NSNumber>(object->valueForKey(TQMCreationOrdinalKey));
        int32_t order = ordinal ? ordinal->intValue() : 0;
        XMLDocumentAppendElementWithDate(document, NS("added"), date, order != 0 ? NS("order") : nullptr, order);
    }
    id modified = object->valueForKey(TQMDateModifiedKey);
    // Leaving out an equal date loses nothing, since the reader fills "modified" from "added".
    if (modified && !VYVValuesAreEqual(modified, added))
        writeDate_document_elementName_exporter(object, TQMDateModifiedKey, document, NS("modified"), exporter);
    return true;
}

// A dated object by itself holds and refers to nothing; subclasses that do override these two.
void TQMDatedObjectXMLArchiving::applyFunctionToContainedObjects_withContext(VYVObject*, XMLObjectFunction, void*) {}

void TQMDatedObjectXMLArchiving::applyFunctionToReferencedObjects_withContext(VYVObject*, XMLObjectFunction, void*) {}

bool TQMNamedObjectXMLArchiving::readXML_importer_error(VYVObject* object, TQXMLCursor* cursor, XMLImporter* importer,
                                                        Ref<NSError>* outError) {
    if (!TQMDatedObjectXMLArchiving::readXML_importer_error(object, cursor, importer, outError))
        return false;
    readStringStoringWithKey_fromCursor_elementName_importer(object, TQMNameKey, cursor, NS("name"), importer);
    readNote(object, cursor);
    readIntegerNumber_fromCursor_elementName_importer(object, TQMRankKey, cursor, NS("rank"), importer);
    return true;
}

bool TQMNamedObjectXMLArchiving::writeContentsXML_exporter_error(VYVObject* object, TQXMLDocument* document,
                                                                 XMLExporter* exporter, Ref<NSError>* outError) {
    if (!TQMDatedObjectXMLArchiving::writeContentsXML_exporter_error(object, document, exporter, outError))
        return false;
    writeString_document_elementName_exporter(object, TQMNameKey, document, NS("name"), exporter);
    // A note that can't be appended ends the writing here, before "rank", and the error goes to
    // the caller.
    if (!writeNote(object, document, outError))
        return false;
    writeRequiredIntegerNumber_document_elementName_exporter(object, TQMRankKey, document, NS("rank"), exporter);
    return true;
}

void TQMNamedObjectXMLArchiving::applyFunctionToContainedObjects_withContext(VYVObject* object,
                                                                             XMLObjectFunction function,
                                                                             void* context) {
    // The object is passed along as the container of its attachments. Subclasses with children of
    // their own add them after these.
    applyFunctionToContainedObjects_withContext_container(cast<NSSet>(object->valueForKey(TQMAttachmentsKey)),
                                                          function, context, object);
}
