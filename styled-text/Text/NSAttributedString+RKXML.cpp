/*
 * Writes attributed text as XML and reads it back, with styles expressed as differences from a
 * base style. For writing, RKXMLAppendText is given three callbacks that share one Writing object
 * through a void pointer: styledRun finds a run's extent, style and attachment, writeRunStyle
 * writes the style or a link cell, and writeAttachment writes the attachment. For reading, a
 * cursor walks paragraphs, runs and their literals, and each style element becomes an attribute
 * dictionary by way of a style that cascades from the base. Both directions remember what they
 * converted, by content and for one call only, so that repeated runs cost little.
 */
#include "styled-text/Text/NSAttributedString+RKXML.h"

#include <string>
#include <unordered_map>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/RKXMLText.h"
#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleAttribute.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Text/Attachments/RKTextAttachment.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// Runs of a text mostly repeat a few attribute dictionaries, equal if not the same objects: the
// style written for each is made once. The hash takes the keys and the values whose hash follows
// their equality (texts, numbers and fonts, in which most runs differ); a hit is confirmed by
// comparing the dictionaries.
size_t attributesHash(NSDictionary* attributes) {
    // Entries are combined with exclusive or, because equal dictionaries may list their entries in
    // different orders and must still get the same hash. A value of another type adds only its
    // key; two dictionaries that differ in such a value alone collide and are told apart by the
    // comparison.
    size_t hash = attributes->count();
    for (const auto& entry : *attributes) {
        size_t part = entry.key->hash();
        NSObject* value = entry.value.get();
        if (cast<NSString>(value) || cast<NSNumber>(value) || cast<CTFont>(value))
            part = part * 31 + value->hash();
        hash ^= part;
    }
    return hash;
}

// The state of one writing call, which lives on the caller's stack. The text, base style and
// context are borrowed. The base attributes stay null for an empty text or without a base style,
// and then no run gets a style.
struct Writing {
    NSAttributedString* text;
    RKStyle* baseStyle;
    Ref<NSDictionary> baseAttributes;
    const RKAttachmentArchiveWritingContext* context;
    // Maps a hash to attributes and the style made for them, where a null style means the run is
    // written as plain base text. Different dictionaries may share a hash, hence the multimap. The
    // references held here also keep alive the bare style pointers given to the caller.
    std::unordered_multimap<size_t, std::pair<Ref<NSDictionary>, Ref<RKStyle>>> stylesByAttributes;
    // The same for attachments' runs, by their attributes but the attachment.
    std::unordered_multimap<size_t, std::pair<Ref<NSDictionary>, Ref<RKStyle>>> stylesByAttachmentRunAttributes;
    // The element written for each of those styles, which later runs of the style share: the
    // tree is only written out, so one element may stand in several runs.
    // Each style is held with its element, so that its address names no other style meanwhile.
    std::unordered_map<RKStyle*, std::pair<Ref<RKStyle>, Ref<TQXMLElement>>> styleElements;
};

// An attachment run whose only difference from the base attributes is the attachment.
bool differsOnlyByAttachment(NSDictionary* attributes, NSDictionary* base) {
    // With the count fixed at one more than the base, finding each other entry equal to the base's
    // also proves that none is missing. For a base of 5 entries the run must have 6, and the 5
    // besides the attachment must all match.
    if (attributes->count() != base->count() + 1)
        return false;
    for (const auto& entry : *attributes) {
        if (RKStyleValuesEqual(entry.key, WJAttachmentAttributeName))
            continue;
        if (!RKStyleValuesEqual(entry.value, base->objectForKey(entry.key)))
            return false;
    }
    return true;
}

// Reports the run that starts at the position, cut off at the end of the line. The style pointer
// is left untouched when the run is first found to equal the base, so the caller's initial value
// then stands.
NSRange styledRun(std::u16string_view, NSUInteger position, NSRange line, id* outStyle, id* outAttachment,
                  void* context) {
    auto* writing = static_cast<Writing*>(context);
    NSRange run{0, 0};
    // The search range starts at the position and ends with the line: for a line {0, 10} and
    // position 4 it is {4, 6}. The longest range joins neighbouring stretches with equal
    // attributes, which gives fewer runs to write.
    NSDictionary* attributes = writing->text->attributesAtIndex_longestEffectiveRange_inRange(
        position, &run, NSMakeRange(position, NSMaxRange(line) - position));
    NSObject* attachment = attributes ? attributes->objectForKey(WJAttachmentAttributeName) : nullptr;
    *outAttachment = attachment;
    // The attachment has been reported by now, so it is written even when there is no base to
    // measure a style against.
    if (!attributes || !writing->baseAttributes)
        return run;
    // A run's attributes are looked up before they are compared with the base's, so that each
    // distinct set is compared once; the base's own set is remembered without a style. The style
    // of an attachment's run leaves the attachment out, so attachments' runs are looked up by
    // their other attributes.
    Ref<NSDictionary> key = attributes;
    if (attachment) {
        // The attachment is removed from a copy, as the dictionary belongs to the text being
        // written.
        Ref<NSMutableDictionary> others = NSMutableDictionary::dictionaryWithDictionary(attributes);
        others->removeObjectForKey(WJAttachmentAttributeName);
        key = Ref<NSDictionary>(others);
    }
    auto& styles = attachment ? writing->stylesByAttachmentRunAttributes : writing->stylesByAttributes;
    const size_t hash = attributesHash(key);
    auto [first, last] = styles.equal_range(hash);
    for (auto found = first; found != last; ++found) {
        // A hit may hold a null style, which is an answer too: these attributes are known to add
        // nothing to the base.
        if (found->second.first->isEqual(key)) {
            *outStyle = found->second.second.get();
            return run;
        }
    }
    // This compares the whole set, attachment included, whereas the key of an attachment's run
    // lacks the attachment. Remembering the result under that key would apply it to runs with a
    // different attachment, so only runs without one are remembered here.
    if (RKStyleValuesEqual(attributes, writing->baseAttributes)) {
        if (!attachment)
            styles.emplace(hash, std::make_pair(key, nullptr));
        return run;
    }
    // Here the other attributes alone decide, and the key holds exactly those, so the result is
    // good for any later attachment in plain base text.
    if (attachment && differsOnlyByAttachment(attributes, writing->baseAttributes)) {
        styles.emplace(hash, std::make_pair(key, nullptr));
        return run;
    }
    // The base style is passed as the cascade, so values it already supplies are dropped and the
    // new style holds the differences.
    Ref<RKStyle> style = NSAttributedString_RKExtensions::newStyleFromTextAttributes_cascadeStyle_context(
        attributes, writing->baseStyle, writing->baseStyle->context());
    // The attachment gets its own element, and this style is reused for runs with other
    // attachments. It has to go before the test for emptiness, or a style with nothing else in it
    // would still be written.
    if (attachment)
        style->setValue_forAttributeKey(nullptr, NS("text-attachment"));
    style->removeRedundantValues();
    if (style->isEmpty())
        style = nullptr;
    // An empty style is stored as null. The map keeps a reference to any other, so the pointer
    // handed out below stays valid after the local one is gone.
    styles.emplace(hash, std::make_pair(key, style));
    *outStyle = style.get();
    return run;
}

// Returns 1 when the run's text has gone into a link cell as its name, and 0 when only a style
// element was added. The object must be an RKStyle, as the cast is used without a check.
int writeRunStyle(TQXMLDocument* document, NSObject* styleObject, NSString* runText, void* context) {
    auto* writing = static_cast<Writing*>(context);
    auto* style = cast<RKStyle>(styleObject);
    // The link is looked up only where links become cells: the lookup walks the style's cascade.
    NSObject* link = writing->context && writing->context->writeLinksAsLinkCells
                         ? style->valueForAttributeKey(NS("link"))
                         : nullptr;
    // Looking up a link gives the attribute's default when none is set, so a result that is not
    // null does not by itself mean a link.
    if (link && link != RKLinkStyleAttribute->defaultValue()) {
        Ref<NSMutableArray> cascade = NSMutableArray::array();
        for (const Ref<RKStyle>& cascadeStyle : style->cascadeStyles())
            cascade->addObject(cascadeStyle);
        // The link is taken off a copy because the original is shared by later runs. The copy gets
        // the same cascade, so its remaining values are still differences from the same styles.
        Ref<RKStyle> unlinked = RKStyle::styleWithContext(style->context(), cascade);
        unlinked->setStyle(style);
        unlinked->setValue_forAttributeKey(nullptr, NS("link"));
        // A style that held only the link leaves nothing to write, and the cell stands without a
        // style element before it.
        if (!unlinked->isEmpty())
            unlinked->appendXML_referencedAttributes(document, nullptr);
        // The style element comes before the literal, the order in which readTextElement looks for
        // them. The two pops below close the cell and then the literal.
        document->pushElement(RKXMLLiteralElementName);
        document->pushElement(RKXMLCellElementName);
        auto* url = cast<NSURL>(link);
        // A link that is no NSURL is written as its description, so the target is kept in some
        // form.
        document->setAttribute_string(NS("href"), url ? url->absoluteString() : link->description().get());
        document->setAttribute_string(NS("name"), runText);
        document->setAttribute_string(NS("type"), NS("link"));
        document->popElement();
        document->popElement();
        return 1;
    }
    // The first visit for a style creates an empty entry, and the reference to it remains valid
    // while the element is built and stored below.
    auto& [held, element] = writing->styleElements[style];
    if (element) {
        document->topElement()->appendChild(element);
        return 0;
    }
    style->appendXML_referencedAttributes(document, nullptr);
    held = style;
    // The element just written is picked up as the last child of the open element. This has to
    // happen before anything else is appended there.
    element = cast<TQXMLElement>(document->topElement()->lastChild());
    return 0;
}

// An object that is not an RKTextAttachment writes nothing and gives false.
bool writeAttachment(TQXMLDocument* document, NSObject* attachmentObject, void* context) {
    auto* attachment = cast<RKTextAttachment>(attachmentObject);
    if (!attachment)
        return false;
    attachment->appendXML_attachmentArchiveContext(document, static_cast<Writing*>(context)->context);
    return true;
}

}  // namespace

void NSAttributedString_RKXML::appendXML_baseStyle_attachmentArchiveContext(
    NSAttributedString* self, TQXMLDocument* document, RKStyle* baseStyle,
    const RKAttachmentArchiveWritingContext* context) {
    Writing writing{self, baseStyle, nullptr, context, {}, {}, {}};
    // Converting the base style is work an empty text has no use for, since it has no runs to
    // compare.
    if (self->length() > 0)
        writing.baseAttributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(baseStyle);
    // The last argument reaches the callbacks as their void pointer, and each of them casts it to
    // Writing, so it must point to one.
    RKXMLAppendText(document, self->characters(), nullptr, styledRun, writeRunStyle, writeAttachment, nullptr, nullptr,
                    &writing);
}

namespace {

// Two element names are accepted for the same content; a null name matches neither.
bool isTextElementName(NSString* name) {
    return name && (name->isEqualToString(RKXMLTextElementName) || name->isEqualToString(NS("styled-text")));
}

// Adds the content of a literal in document order. The caller has opened the literal and closes it
// afterwards; strings take the run's attributes, and cells are handed to the attachment reader.
void readLiteral(NSMutableAttributedString* into, TQXMLCursor* cursor, NSDictionary* attributes,
                 const RKAttachmentArchiveReadingContext* context) {
    while (NSObject* child = cursor->nextChild()) {
        if (auto* text = cast<NSString>(child)) {
            appendString_attributes(into, text, attributes);
        } else if (auto* element = cast<TQXMLElement>(child)) {
            // Other elements are passed over with all they contain, because they are never opened.
            if (!element->name()->isEqualToString(RKXMLCellElementName))
                continue;
            // Opens the child that nextChild has just returned. The matching close brings the
            // cursor back to the literal, so the loop goes on with the next sibling.
            cursor->openElement();
            RKTextAttachment::
                readAndAppendAttachmentToAttributedString_fromXMLCursor_currentAttributes_attachmentArchiveContext(
                    into, cursor, attributes, context);
            cursor->closeElement();
        } else {
            NSLog(NS("%s: Unable to read child element %@ at cursor path %@"), "readLiteral", child,
                  cursor->currentPath().get());
        }
    }
}

}  // namespace

namespace {

// The whole of a "style" element as text: runs of a text repeat a few styles, and the attributes
// of each are made once.
void appendFingerprint(std::u16string& fingerprint, NSObject* node) {
    // A text is marked by a leading quote and an element by angle brackets, so a text "b" and an
    // element named b give different results. Nodes of other types add nothing.
    if (auto* text = cast<NSString>(node)) {
        fingerprint += u'"';
        fingerprint += text->characters();
        return;
    }
    auto* element = cast<TQXMLElement>(node);
    if (!element)
        return;
    fingerprint += u'<';
    fingerprint += element->name()->characters();
    // Attributes are taken in the order they stand. The same ones in another order give another
    // fingerprint, which costs a second conversion but never a wrong match.
    for (const TQXMLAttribute& attribute : element->attributes()) {
        fingerprint += u' ';
        fingerprint += attribute.name->characters();
        fingerprint += u'=';
        fingerprint += attribute.value->characters();
        // XML text cannot contain a null character, so it marks the end of a value beyond doubt.
        // Without it, one attribute a with the value "1 b=2" would look the same as two
        // attributes, a=1 and b=2.
        fingerprint += u'\0';
    }
    for (NSUInteger index = 0; index < element->childrenCount(); ++index)
        appendFingerprint(fingerprint, element->children()->objectAtIndex(index));
    fingerprint += u'>';
}

}  // namespace

// The cursor must already be inside the text element, and the text is added to the end of the
// given string. The base style must not be null, since its context and the cascade are needed for
// the styles read.
void NSMutableAttributedString_RKXML::readTextElement(NSMutableAttributedString* into, TQXMLCursor* cursor,
                                                      RKStyle* baseStyle,
                                                      const RKAttachmentArchiveReadingContext* context,
                                                      bool discardStyles) {
    // Kept for this call only: the stored attributes depend on the base style as well as on the
    // element, and the base is fixed within one call.
    std::unordered_map<std::u16string, Ref<NSDictionary>> attributesByStyle;
    std::u16string fingerprint;
    Ref<NSArray> cascade = NSArray::arrayWithObject(baseStyle);
    Ref<NSDictionary> baseAttributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(baseStyle);
    Ref<NSDictionary> current = baseAttributes;
    bool firstParagraph = true;
    while (NSObject* child = cursor->nextChild()) {
        auto* paragraph = cast<TQXMLElement>(child);
        if (!paragraph || !paragraph->name()->isEqualToString(RKXMLParagraphElementName))
            continue;
        // A newline goes between paragraphs, so three paragraphs give two. It takes the attributes
        // of the last run read, or those of the base style when there has been no run yet.
        if (!firstParagraph)
            appendString_attributes(into, NS("\n"), current);
        firstParagraph = false;
        cursor->openElement();
        while (cursor->openNextChildElementNamed(RKXMLRunElementName)) {
            // Each run starts again from the base, so one without a style element does not pick up
            // the style of the run before it.
            current = baseAttributes;
            if (cursor->openNextChildElementNamed(RKXMLStyleElementName)) {
                // When styles are discarded the element is still opened and closed, which moves
                // the cursor past it; the run then keeps the base attributes.
                if (!discardStyles) {
                    fingerprint.clear();
                    appendFingerprint(fingerprint, cursor->currentElement());
                    // A fingerprint not seen before creates a null entry, which is filled in place
                    // through the reference.
                    Ref<NSDictionary>& known = attributesByStyle[fingerprint];
                    if (!known) {
                        // The style is read from the element that is open now, so this has to come
                        // before the close below.
                        Ref<RKStyle> style = RKStyle::styleFromXML(cursor, baseStyle->context(), cascade);
                        known = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style);
                    }
                    current = known;
                }
                cursor->closeElement();
            }
            if (cursor->openNextChildElementNamed(RKXMLLiteralElementName)) {
                readLiteral(into, cursor, current, context);
                cursor->closeElement();
            }
            cursor->closeElement();
        }
        cursor->closeElement();
    }
}

// Only peeks, so the cursor stays where it is and the child can still be read or skipped
// afterwards.
bool NSMutableAttributedString_RKXML::canCreateFromNextChildXML(TQXMLCursor* cursor) {
    auto* next = cast<TQXMLElement>(cursor->peekNextChild());
    return next && isTextElementName(next->name());
}

Ref<NSMutableAttributedString>
NSMutableAttributedString_RKXML::newFromNextChildXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
    TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context,
    RKStyleUnarchiveBehavior behavior) {
    // On a null result the cursor has not moved, and the caller can try the same child as
    // something else.
    if (!canCreateFromNextChildXML(cursor))
        return nullptr;
    // The child that was only peeked at is now taken, which openElement needs in order to enter
    // it. After the close the cursor stands behind the whole text element.
    cursor->nextChild();
    cursor->openElement();
    Ref<NSMutableAttributedString> text =
        initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(cursor, baseStyle, context, behavior);
    cursor->closeElement();
    return text;
}

Ref<NSMutableAttributedString>
NSMutableAttributedString_RKXML::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
    TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context,
    RKStyleUnarchiveBehavior behavior) {
    auto text = make<NSMutableAttributedString>();
    readTextElement(text, cursor, baseStyle, context, behavior == RKStyleUnarchiveDiscardStyles);
    // Removal applies only when styles were kept and the setting asks for it. With discarded
    // styles the runs hold the base style's attributes, and the bookkeeping keys among them
    // remain.
    if (behavior == RKStyleUnarchiveKeepStyles && shouldRemoveStyleTextAttributesAfterUnarchiving())
        RKRemoveStyleTextAttributes(text);
    return text;
}
