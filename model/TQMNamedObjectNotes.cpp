// The notes of named objects: stored as the bytes of a note-archive "text" element, built from
// plain text with links marked, read back as plain text, and kept in step with the attachments
// the note refers to.
#include <optional>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"
#include "foundation/XML/TQXMLParser.h"
#include "model/RKXMLText.h"
#include "model/TQMAttachment.h"
#include "model/TQMConcreteDataStore.h"
#include "model/TQMContentsXML.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreConfiguration.h"
#include "model/TQMModelKeys.h"
#include "model/TQMNamedObject.h"
#include "model/TQRegularExpression+TQMURLs.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSSet.h"

namespace {

// Notes come from other devices and the pasteboard; the grammar nests five deep, and kept
// elements of richer notes a few more. A deeper note is refused rather than built.
constexpr NSUInteger kMaximumNoteDepth = 64;

// A parsed note that refuses elements nested beyond the limit: they are skipped, not built,
// and the note then reads as none.
class BoundedNoteDocument : public TQXMLDocument {
public:
    // Set while the document is being parsed and read once parsing ends. The parse itself succeeds
    // for a deep note, so this flag is the only sign that something was left out.
    bool tooDeep = false;

    int32_t parser_behaviorForElementWithQName_attributeQNames_attributeValues(TQXMLParser* parser, TQXMLQName*,
                                                                              NSArray*, NSArray*) override {
        // The limit is tested before the element is built, so a hostile or broken depth costs no
        // more than the levels below the limit.
        if (parser->elementDepth() < kMaximumNoteDepth)
            return TQXMLParserElementBehaviorParse;
        // Without the flag the note would come back with its deepest elements silently missing,
        // and storing it again would lose them.
        tooDeep = true;
        return TQXMLParserElementBehaviorSkip;
    }
};

// The state of the task model's callbacks while one note is built.
struct NoteBuilding {
    // Both lists are borrowed from the caller and may be null. The struct sits on the stack of the
    // method building the note, so the callbacks may use it only during that one call.
    NSArray* attachments = nullptr;
    NSArray* otherElements = nullptr;
    // The URL search over the current line, and what it found last, so that the searches along
    // one line cost no more than one pass over it.
    NSUInteger lineLocation = NSNotFound;
    // Empty until the first line is seen, then replaced for each new line.
    std::optional<TQMURLScanner> scanner;
    // Three states: empty means not yet searched on this line, a location of NSNotFound means no
    // link is left on it, and any other range is the link found last.
    std::optional<NSRange> match;
};

NSRange linkRun(NSString* string, NSUInteger position, NSRange line, Ref<NSString>* outLink, id*, void* context) {
    auto* building = static_cast<NoteBuilding*>(context);
    NSRange rest = NSMakeRange(position, NSMaxRange(line) - position);
    // A line is recognised by its start, so all calls within one line share a scanner and its last
    // match.
    if (building->lineLocation != line.location || !building->scanner) {
        building->lineLocation = line.location;
        building->scanner.emplace(string, line);
        // The old match must go with the old line: a kept NSNotFound would make the whole new line
        // read as having no links.
        building->match.reset();
    }
    if (!building->scanner->mightMatchFromLocation(position))
        return rest;
    // A match found from an earlier position is the first from this one until it is passed.
    if (!building->match || (building->match->location != NSNotFound && building->match->location < position))
        building->match = building->scanner->nextMatchFromLocation(position);
    NSRange match = *building->match;
    // The NSNotFound stays in the building state, so later positions on the line are answered
    // without another search.
    if (match.location == NSNotFound)
        return rest;
    // The text before the link goes out first as a plain run. The match is kept, and the call at
    // its own location then returns it without searching again.
    if (match.location > position)
        return NSMakeRange(position, match.location - position);
    *outLink = TQRegularExpression_TQMURLs::urlStringFromString(string->substringWithRange(match));
    return match;
}

int linkStyle(TQXMLDocument* document, NSString* link, NSString*, void*) {
    RKXMLAppendLinkStyle(document, link);
    return 0;
}

// Runs as the last callback of RKXMLAppendText. Attachments are written by persistent identifier,
// the same value setNoteXMLElement later looks up to decide which attachments stay. Attachments
// come before the kept elements, and a null list adds nothing.
void appendAttachmentsAndKeptElements(TQXMLDocument* document, void* context) {
    auto* building = static_cast<NoteBuilding*>(context);
    if (building->attachments) {
        for (NSObject* object : *building->attachments) {
            if (auto* attachment = cast<TQMDatedObject>(object))
                RKXMLAppendAttachmentParagraph(document, attachment->persistentIdentifier(), nullptr, nullptr,
                                               nullptr);
        }
    }
    if (building->otherElements) {
        for (NSObject* element : *building->otherElements)
            RKXMLAppendLiteralParagraph(document, element);
    }
}

// Makes a new list on each call, so callers can strike entries off, or delete the attachments
// while walking it, without disturbing the relationship's own set. The order is that of the set
// and carries no meaning.
Ref<NSMutableArray> attachmentsOf(TQMNamedObject* object) {
    Ref<NSMutableArray> attachments = NSMutableArray::array();
    // Not every named object has attachments; asking first avoids a lookup of a key the entity
    // lacks.
    if (!object->hasManagedProperty(TQMAttachmentsKey))
        return attachments;
    id value = object->valueForKey(TQMAttachmentsKey);
    if (auto* set = cast<NSSet>(value.get())) {
        for (NSObject* attachment : *set)
            attachments->addObject(attachment);
    }
    return attachments;
}

// Gives the first match in the chosen direction, or NSNotFound, also for an empty list. From the
// end, a list of three is visited as 2, 1, 0; the direction changes the answer only when two
// entries share an identifier. Entries without an identifier are passed over.
NSUInteger indexOfAttachmentWithIdentifier(NSArray* attachments, NSString* identifier, bool fromEnd) {
    NSUInteger count = attachments->count();
    for (NSUInteger step = 0; step < count; ++step) {
        NSUInteger index = fromEnd ? count - 1 - step : step;
        auto* attachment = cast<TQMDatedObject>(attachments->objectAtIndex(index));
        NSString* persistentIdentifier = attachment ? attachment->persistentIdentifier() : nullptr;
        if (persistentIdentifier && persistentIdentifier->isEqualToString(identifier))
            return index;
    }
    return NSNotFound;
}

// Called for the cell references of a note, with the object's attachments as context. What is left
// in the list afterwards is what the note does not mention. A second cell for an attachment
// already struck off finds nothing and changes nothing.
Ref<NSString> dropReferencedAttachment(NSString* reference, void* context) {
    auto* attachments = static_cast<NSMutableArray*>(context);
    NSUInteger index = indexOfAttachmentWithIdentifier(attachments, reference, false);
    if (index != NSNotFound)
        attachments->removeObjectAtIndex(index);
    return nullptr;
}

// Makes blank text and no text the same answer, so callers need to test only for null.
Ref<NSString> trimmedOrNull(NSString* text) {
    Ref<NSString> trimmed = stringByRemovingSurroundingWhitespace(text);
    return trimmed && trimmed->length() > 0 ? trimmed : nullptr;
}

}  // namespace

NSString* TQMNamedObject::opaqueNoteXMLDataKey() { return TQMNoteXMLDataKey; }

NSString* TQMNamedObject::notePlainTextKey() { return TQMPlainTextNoteKey; }

Ref<NSData> TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(
    TQXMLElement* textElement, TQXMLWhitespaceBehavior* whitespaceBehavior) {
    if (!textElement)
        return nullptr;
    Ref<NSError> error;
    auto document = make<TQXMLDocument>();
    Ref<NSData> data;
    // The root is only a carrier for the whitespace behaviour and encoding. The element is written
    // as a fragment, so the stored bytes begin with the note's own element and not with this root.
    if (document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            NS("vornix"), nullptr, nullptr, whitespaceBehavior, NSUTF8StringEncoding, &error)) {
        TQXMLWhitespaceBehaviorType behavior = document->whitespaceBehavior()->defaultBehavior();
        data = document->xmlDataForElements_asFragment_defaultWhiteSpaceBehavior_startingLevel_error(
            NSArray::arrayWithObject(textElement), true, behavior,
            behavior == TQXMLWhitespaceBehaviorTypeIgnore ? 3 : 0, &error);
    }
    // A document that could not be set up and an element that could not be written both end here,
    // with the error filled by whichever step failed.
    if (!data)
        NSLog(NS("Unable to convert text element to XML data: %@"), toPropertyList(error));
    return data;
}

Ref<TQXMLElement> TQMNamedObject::noteElementFromPlainText_attachments_otherElements_whitespaceBehavior(
    NSString* text, NSArray* attachments, NSArray* otherElements, TQXMLWhitespaceBehavior* whitespaceBehavior) {
    // Null and empty text count alike. With attachments or kept elements the note is still built,
    // around an empty string, so that their cells have a place.
    bool hasText = text && text->length() > 0;
    if (!hasText && (!attachments || attachments->count() == 0) && (!otherElements || otherElements->count() == 0))
        return nullptr;
    auto document = make<TQXMLDocument>();
    Ref<NSError> error;
    if (!document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            NS("vornix"), nullptr, nullptr, whitespaceBehavior, NSUTF8StringEncoding, &error))
        return nullptr;
    NoteBuilding building;
    building.attachments = attachments;
    building.otherElements = otherElements;
    RKXMLAppendText(document, hasText ? text : NS(""), nullptr, linkRun, linkStyle, nullptr, nullptr,
                    appendAttachmentsAndKeptElements, &building);
    // The text was appended under the temporary root, so the finished note is its last child; the
    // root is left behind.
    return cast<TQXMLElement>(document->rootElement()->lastChild());
}

Ref<TQXMLElement> TQMNamedObject::xmlElementFromPlainText_owner_whitespaceBehavior(
    NSString* text, NSObject*, TQXMLWhitespaceBehavior* whitespaceBehavior) {
    return noteElementFromPlainText_attachments_otherElements_whitespaceBehavior(text, nullptr, nullptr,
                                                                                whitespaceBehavior);
}

TQXMLWhitespaceBehavior* TQMNamedObject::whitespaceBehaviorForNote() {
    // A missing store, a store of another kind and a store without configuration all lead to the
    // readable behaviour below.
    auto* store = dynamic_cast<TQMConcreteDataStore*>(TQMDataStore::dataStoreForManagedObject(this));
    TQMDataStoreConfiguration* configuration = store ? store->configuration() : nullptr;
    if (!configuration)
        return TQMContentsReadableWhitespaceBehavior();
    return store->compressesTransactions() ? configuration->compressedWhitespaceBehavior()
                                           : configuration->whitespaceBehavior();
}

Ref<TQXMLElement> TQMNamedObject::noteXMLElementFromData_whitespaceBehavior(NSData* data,
                                                                          TQXMLWhitespaceBehavior* whitespaceBehavior) {
    // No data is an ordinary state, so it returns before the parser and logs nothing.
    if (!data || data->length() == 0)
        return nullptr;
    auto document = make<BoundedNoteDocument>();
    Ref<NSError> error;
    if (!document->initWithData_whitespaceBehavior_error(data, whitespaceBehavior, &error)) {
        NSLog(NS("Unable to decode note XML data: %@"), toPropertyList(error));
        return nullptr;
    }
    // Can be tested only after parsing, since the parser's callbacks set the flag. The whole note
    // is refused rather than returned in part.
    if (document->tooDeep) {
        NSLog(NS("Unable to decode note XML data: %@"),
              NSString::stringWithFormat(NS("elements nested more than %u deep"), kMaximumNoteDepth));
        return nullptr;
    }
    return document->rootElement();
}

// Parses the stored bytes anew at each call. Changes made to the returned element reach the object
// only when it is handed to setNoteXMLElement.
id TQMNamedObject::noteXMLElement() {
    id value = VYVObjectGetPrimitiveValueForKey(this, TQMNoteXMLDataKey);
    return noteXMLElementFromData_whitespaceBehavior(cast<NSData>(value.get()), whitespaceBehaviorForNote());
}

// Starts from all attachments, strikes off those the note refers to, and deletes the rest. With
// attachments a1 and a2 and a cell for a1 only, a2 is deleted.
void TQMNamedObject::setNoteXMLElement(TQXMLElement* element) {
    Ref<NSMutableArray> unreferenced = attachmentsOf(this);
    RKXMLRewriteCellReferences(element, dropReferencedAttachment, unreferenced.get());
    for (NSObject* attachment : *unreferenced) {
        Ref<NSError> error;
        // Deletions come before the bytes are stored, so a refused deletion is reported while the
        // old note is still in place.
        if (!editingContext()->deleteObject_error(static_cast<VYVObject*>(attachment), &error))
            KZRaiseInvalidCallWithMessage(this, "setNoteXMLElement", __FILE__, __LINE__,
                                          NS("Deletion should always work here."));
    }
    setNoteXMLData(opaqueXMLDataFromTextXMLElement_whitespaceBehavior(element, whitespaceBehaviorForNote()));
}

// Takes the bytes as they are: nothing is parsed and no attachment is deleted, unlike
// setNoteXMLElement.
void TQMNamedObject::setNoteXMLData(NSData* data) { VYVObjectSetPrimitiveValueIfChanged(this, TQMNoteXMLDataKey, data, nullptr); }

Ref<NSString> TQMNamedObject::plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(
    Ref<NSArray>* outAttachments, Ref<NSArray>* outOtherElements) {
    id element = noteXMLElement();
    // The out lists stay untouched here. setPlainTextNote relies on that to tell an unreadable
    // note from one without attachments.
    if (!element)
        return nullptr;
    bool wantsLists = outAttachments || outOtherElements;
    Ref<NSMutableArray> cells = wantsLists ? NSMutableArray::array() : nullptr;
    Ref<NSString> text = RKXMLCopyPlainTextOfTextElement(static_cast<TQXMLElement*>(element.get()), cells);
    if (wantsLists) {
        // Each match is removed from this list, so an attachment with several cells is listed
        // once. With attachments a1, a2, a3 and cells for a2, then a1, the result is a2, a1, a3.
        Ref<NSMutableArray> remaining = attachmentsOf(this);
        Ref<NSMutableArray> embedded = NSMutableArray::array();
        Ref<NSMutableArray> others = NSMutableArray::array();
        for (NSObject* object : *cells) {
            auto* cell = static_cast<TQXMLElement*>(object);
            NSString* reference = RKXMLCellReferenceOfElement(cell);
            if (!reference) {
                others->addObject(cell);
                continue;
            }
            NSUInteger index = indexOfAttachmentWithIdentifier(remaining, reference, true);
            // A cell that names an attachment the object does not have goes into neither list, so
            // a note rebuilt from the lists no longer contains it.
            if (index == NSNotFound)
                continue;
            embedded->addObject(remaining->objectAtIndex(index));
            remaining->removeObjectAtIndex(index);
        }
        embedded->addObjectsFromArray(remaining);
        if (outAttachments)
            *outAttachments = embedded.get();
        if (outOtherElements)
            *outOtherElements = others.get();
    }
    // Can be null although the lists are filled, as for a note made of attachments alone.
    return trimmedOrNull(text);
}

id TQMNamedObject::plainTextNote() { return plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(nullptr, nullptr); }

void TQMNamedObject::setPlainTextNote(NSString* text) {
    // Null text is treated as empty, which clears the text but keeps attachments and other
    // elements.
    Ref<NSString> trimmed = text ? stringByRemovingSurroundingWhitespace(text) : NSString::string();
    Ref<NSArray> attachments, otherElements;
    Ref<NSString> current = plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&attachments, &otherElements);
    // Compares trimmed text on both sides, so setting "  hello " over "hello" stores nothing and
    // the note's existing styles stay as they are.
    if (trimmed->isEqualToString(current ? current.get() : NS("")))
        return;
    // Without a readable note the attachments are still the object's; the new note refers to them.
    if (!attachments)
        attachments = Ref<NSArray>(attachmentsOf(this).get());
    setPlainTextNote_attachments_otherAttachmentElements(trimmed, attachments, otherElements);
}

// The attachment list decides what survives: an attachment of the object left out of it gets no
// cell and is deleted by setNoteXMLElement.
void TQMNamedObject::setPlainTextNote_attachments_otherAttachmentElements(NSString* text, NSArray* attachments,
                                                                          NSArray* otherElements) {
    setNoteXMLElement(noteElementFromPlainText_attachments_otherElements_whitespaceBehavior(
        text, attachments, otherElements, whitespaceBehaviorForNote()));
}

// Works on the raw bytes, so its answer can differ from plainTextNote: it is not trimmed, and data
// that reads as no note can still give an empty or partial string.
Ref<NSString> TQMNamedObject::plainTextNotePrefixOfLength(NSUInteger length) {
    id value = VYVObjectGetPrimitiveValueForKey(this, TQMNoteXMLDataKey);
    auto* data = cast<NSData>(value.get());
    return data && data->length() > 0 ? RKXMLPlainTextPrefixOfNoteData(data, length) : nullptr;
}

// Looks at the length of the bytes alone. It is also true for unreadable data and for a note of
// attachments only, where plainTextNote is null.
bool TQMNamedObject::noteExists() {
    id value = VYVObjectGetPrimitiveValueForKey(this, TQMNoteXMLDataKey);
    auto* data = cast<NSData>(value.get());
    return data && data->length() > 0;
}

bool TQMNamedObject::nameOrNoteMatchesSearchFilter(NSString* filter) {
    auto contains = [filter](NSString* text) { return text && text->rangeOfString(filter).location != NSNotFound; };
    id currentName = name();
    // The name is tried first because the note has to be parsed before it can be searched.
    if (contains(cast<NSString>(currentName.get())))
        return true;
    id note = plainTextNote();
    return contains(cast<NSString>(note.get()));
}

NSObject* TQMNamedObject::noteOwner() { return this; }

void TQMNamedObject::willChangeValueForKey(NSString* key) {
    TQMDatedObject::willChangeValueForKey(key);
    if (key && key->isEqualToString(TQMNoteXMLDataKey)) {
        // Calls the NSObject version directly, so the derived keys are announced without passing
        // through this override again. didChangeValueForKey closes them in reverse order, which
        // keeps each pair nested inside that of the stored key.
        for (NSString* derived : {TQMNoteXMLElementKey, TQMPlainTextNoteKey, TQMNoteExistsKey})
            NSObject::willChangeValueForKey(derived);
    }
}

void TQMNamedObject::didChangeValueForKey(NSString* key) {
    if (key && key->isEqualToString(TQMNoteXMLDataKey)) {
        for (NSString* derived : {TQMNoteExistsKey, TQMPlainTextNoteKey, TQMNoteXMLElementKey})
            NSObject::didChangeValueForKey(derived);
    }
    TQMDatedObject::didChangeValueForKey(key);
}
