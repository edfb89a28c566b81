// Attachment characters of a styled storage: finding them, inserting and removing them with
// undo, and the plain and RTF-ready copies of a text that holds them.
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/Foundation/NSLog.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Text/Attachments/RKTextAttachment.h"
#include "styled-text/Text/NSAttributedString+WJExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

constexpr unichar attachmentUnit = 0xFFFC;

NSString* attachmentCharacterString() {
    static NSString* const character = immortal(NSString::stringWithUTF16(u"\uFFFC"));
    return character;
}

// The attachment runs in order, until the visitor answers true; the answer is that run's start.
template <typename Visitor>
NSUInteger findAttachmentRun(NSAttributedString* text, Visitor&& matches) {
    // The visitor is also called for runs without an attachment, with null, and has to handle
    // that. Using the longest range joins neighboring characters with equal attributes, so one
    // attachment held by two adjacent characters is seen once, at the first of them. An empty text
    // gives NSNotFound.
    NSRange run{0, 0};
    for (NSUInteger index = 0; index < text->length(); index = NSMaxRange(run)) {
        NSDictionary* attributes = text->attributesAtIndex_longestEffectiveRange_inRange(
            index, &run, NSMakeRange(0, text->length()));
        auto* attachment = cast<WJTextAttachment>(attributes ? attributes->objectForKey(WJAttachmentAttributeName) : nullptr);
        if (matches(attachment))
            return run.location;
    }
    return static_cast<NSUInteger>(NSNotFound);
}

}  // namespace

bool RKStyledTextStorage::containsLinks() { return containsAttribute(_contents, WJLinkAttributeName); }

// A delegate that does not offer attachment owners, or no delegate, gives null rather than an
// error.
RKTextAttachmentOwner* RKStyledTextStorage::attachmentOwnerAllowingNil() {
    auto* source = dynamic_cast<RKStyledTextStorageAttachmentOwnerSource*>(delegate());
    return source ? source->textStorageAttachmentOwner(this) : nullptr;
}

// Compares by identity, not by equal contents. A null argument finds nothing, since runs without
// an attachment are ruled out first.
NSUInteger RKStyledTextStorage::characterIndexForAttachment(WJTextAttachment* attachment) {
    return findAttachmentRun(_contents, [attachment](WJTextAttachment* found) { return found && found == attachment; });
}

// A null identifier is a real query: it finds the first RKTextAttachment that has no identifier,
// and not a run without an attachment.
NSUInteger RKStyledTextStorage::characterIndexForAttachmentWithArchiveIdentifier(NSString* identifier) {
    return findAttachmentRun(_contents, [identifier](WJTextAttachment* found) {
        auto* attachment = cast<RKTextAttachment>(found);
        return attachment && RKStyleValuesEqual(attachment->archiveIdentifier(), identifier);
    });
}

// Remembers a manager only when it differs from the style context's own. When they are the same,
// the field keeps what it held before.
void RKStyledTextStorage::noteAttachmentUndoManager(NSUndoManager* undoManager) {
    RKStyleContext* context = _baseStyle->context();
    if (undoManager != (context ? context->undoManager() : nullptr))
        _attachmentUndoManager = undoManager;
}

// An index equal to the length is valid and appends; a larger one is logged and ignored. This
// method and removeTextAttachment_characterIndex register each other as their undo, which is also
// how redo comes about: undoing an insertion runs the removal, and that registers a new insertion.
void RKStyledTextStorage::insertTextAttachment_characterIndex(RKTextAttachment* attachment, NSUInteger index) {
    if (index > length()) {
        NSLog(NS("Not inserting attachment %@ past the end of the text (%lu > %lu)"), attachment, index, length());
        return;
    }
    auto inserted = make<NSAttributedString>(attachmentCharacterString(),
                                             NSDictionary::dictionaryWithObject_forKey(attachment, WJAttachmentAttributeName));
    beginEditing();
    replaceCharactersInRange_withAttributedString(NSMakeRange(index, 0), inserted);
    endEditing();
    if (NSUndoManager* undo = attachment->undoManager()) {
        noteAttachmentUndoManager(undo);
        // The handler owns a reference, so the attachment outlives its character for as long as
        // the undo step exists.
        Ref<RKTextAttachment> held = attachment;
        undo->registerUndoWithTarget_handler<RKStyledTextStorage>(this, [held, index](RKStyledTextStorage* self) {
            self->removeTextAttachment_characterIndex(held, index);
        });
    }
}

void RKStyledTextStorage::removeTextAttachment_characterIndex(RKTextAttachment* attachment, NSUInteger index) {
    // Held from the start, because the edit below may drop the text's last reference and the
    // attachment is still used after it.
    Ref<RKTextAttachment> kept = attachment;
    // The text may have moved since the index was taken: remove only the attachment character
    // that holds this attachment, wherever it is now. A character typed over it may have taken
    // its attributes, so the attribute alone does not tell.
    auto holdsAttachment = [this, attachment](NSUInteger at) {
        // The bounds test has to come first: the index may come from an old undo step and lie past
        // the end by now.
        return at < length() && characters()[at] == attachmentUnit &&
               _contents->attributesAtIndex_effectiveRange(at, nullptr)->objectForKey(WJAttachmentAttributeName) ==
                   attachment;
    };
    // If the attachment went in at index 2 of "abcd" and two characters were then put in front,
    // index 2 holds "a"; the search goes through the attachment characters from the start and
    // stops at 4.
    if (!holdsAttachment(index)) {
        std::u16string_view text = characters();
        size_t found = text.find(attachmentUnit);
        while (found != std::u16string_view::npos && !holdsAttachment(NSUIntegerFromSize(found)))
            found = text.find(attachmentUnit, found + 1);
        if (found == std::u16string_view::npos) {
            NSLog(NS("Not removing attachment %@: the text no longer holds it"), attachment);
            return;
        }
        // The undo registered below uses this corrected index, so the attachment returns to where
        // it was taken from.
        index = NSUIntegerFromSize(found);
    }
    beginEditing();
    replaceCharactersInRange_withAttributedString(NSMakeRange(index, 1), make<NSAttributedString>(NSString::string()));
    endEditing();
    if (NSUndoManager* undo = attachment->undoManager()) {
        noteAttachmentUndoManager(undo);
        undo->registerUndoWithTarget_handler<RKStyledTextStorage>(this, [kept, index](RKStyledTextStorage* self) {
            self->insertTextAttachment_characterIndex(kept, index);
        });
    }
}

// Copies the text with each attachment replaced by its plain text form. A replacement may be
// longer than one character, so positions in the result do not match positions in the storage.
Ref<NSString> RKStyledTextStorage::stringByFlatteningAttachments() {
    std::u16string_view text = characters();
    if (text.find(attachmentUnit) == std::u16string_view::npos)
        return NSString::stringWithUTF16(std::u16string(text));
    std::u16string flattened;
    flattened.reserve(text.size());
    for (size_t position = 0; position < text.size(); ++position) {
        if (text[position] != attachmentUnit) {
            flattened.push_back(text[position]);
            continue;
        }
        NSDictionary* attributes = _contents->attributesAtIndex_effectiveRange(NSUIntegerFromSize(position), nullptr);
        // A bare U+FFFC has nothing to stand for and is dropped.
        if (auto* attachment = cast<WJTextAttachment>(attributes->objectForKey(WJAttachmentAttributeName)))
            flattened += attachment->copyPlainTextRepresentation()->characters();
    }
    return NSString::stringWithUTF16(std::move(flattened));
}

namespace {

Ref<NSAttributedString> rtfFormOfAttachment(NSMutableAttributedString*, NSDictionary* attributes, NSRange, NSRange,
                                            bool*, void*) {
    auto* attachment = cast<WJTextAttachment>(attributes ? attributes->objectForKey(WJAttachmentAttributeName) : nullptr);
    // A null answer stands for no replacement; the attachment character then stays in the copy.
    return attachment ? attachment->copyCustomRTFRepresentationWithAttributes(attributes) : nullptr;
}

}  // namespace

// Changes a copy, so the storage keeps its attachments. Attachments are replaced first, which lets
// the font pass below cover the text that took their place too.
Ref<NSMutableAttributedString> RKStyledTextStorage::attributedStringSuitableForRTFExport() {
    auto copy = make<NSMutableAttributedString>(_contents.get());
    if (containsAttribute(copy, WJAttachmentAttributeName))
        mutateRanges_matchingString_context(copy, rtfFormOfAttachment, attachmentCharacterString(), nullptr);
    NSRange run{0, 0};
    for (NSUInteger index = 0; index < copy->length(); index = NSMaxRange(run)) {
        NSDictionary* attributes = copy->attributesAtIndex_effectiveRange(index, &run);
        auto* descriptor = cast<WJFontDescriptor>(attributes->objectForKey(WJFontDescriptorAttributeName));
        if (!descriptor)
            continue;
        CTFont* font = descriptor->font();
        // Puts the descriptor's font on the run under the plain font key. This changes attributes
        // but not the length, so stepping on by the end of `run` stays right.
        if (font && attributes->objectForKey(kCTFontAttributeName) != font)
            setAttribute_value_inRange(copy, kCTFontAttributeName, font, run);
    }
    return copy;
}
