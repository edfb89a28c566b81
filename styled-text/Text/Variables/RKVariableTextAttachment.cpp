/*
 * Puts variables into text as attachments that hold only an identifier and ask their owner's
 * variable manager for the text. Resolving a storage visits its attachment characters and hands
 * each variable attachment a mode: 0 refreshes the attachment's name, 1 supplies the value as text
 * and 2 supplies the variable's display name. The location last visited travels back through a
 * shared context, from which mode 0 works out the range to report as edited.
 */
#include "styled-text/Text/Variables/RKVariableTextAttachment.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/Class.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"
#include "styled-text/Text/Variables/RKVariableManager.h"
#include "styled-text/Text/WJTextAttributeNames.h"

VORN_DEFINE_CLASS(RKVariableTextAttachment, RKTextAttachment)

namespace {

// Gives null when the owner, its manager or a text for the identifier is absent, so an attachment
// can be made without an owner and then has no name.
Ref<NSString> textOfVariable(RKTextAttachmentOwner* owner, RKTextAttachment* asking, NSString* identifier) {
    RKVariableManager* manager = owner ? owner->variableManagerForAttachment(asking) : nullptr;
    Ref<NSAttributedString> text =
        manager ? manager->attributedStringForVariableIdentifier_attributes(identifier, nullptr) : nullptr;
    return text ? text->string() : nullptr;
}

}  // namespace

Ref<RKVariableTextAttachment> RKVariableTextAttachment::initWithVariableIdentifier_owner(NSString* identifier,
                                                                                         RKTextAttachmentOwner* owner) {
    Ref<RKVariableTextAttachment> attachment = make<RKVariableTextAttachment>();
    // The variable's current text becomes the attachment's name. The owner is asked with a null
    // attachment, since this one isn't set up yet.
    attachment->setUp(nullptr, nullptr, owner, textOfVariable(owner, nullptr, identifier));
    attachment->_variableIdentifier = identifier ? cast<NSString>(identifier->copy().get()) : nullptr;
    return attachment;
}

Ref<RKVariableTextAttachment> RKVariableTextAttachment::init() {
    KZRaiseAbstract(make<RKVariableTextAttachment>().get(), "init");
}

Ref<RKVariableTextAttachment> RKVariableTextAttachment::initWithFileWrapper_externalURL_owner_name(
    NSFileWrapper*, NSURL*, RKTextAttachmentOwner*, NSString*) {
    // A variable attachment is built from an identifier and an owner, so the inherited ways to
    // make one raise instead of returning.
    KZRaiseUnused(make<RKVariableTextAttachment>().get(), "initWithFileWrapper:externalURL:owner:name:");
}

Ref<RKVariableTextAttachment> RKVariableTextAttachment::initWithURL_owner_name(NSURL*, RKTextAttachmentOwner*,
                                                                               NSString*) {
    KZRaiseUnused(make<RKVariableTextAttachment>().get(), "initWithURL:owner:name:");
}

Ref<RKStyledTextStorage> RKVariableTextAttachment::newTextStorageWithVariableIdentifier_owner(
    NSString* identifier, RKTextAttachmentOwner* owner) {
    Ref<RKVariableTextAttachment> attachment = initWithVariableIdentifier_owner(identifier, owner);
    // The owner must not be null here, though the initializer above accepts that. The attachment
    // is made first because the owner is asked for the base style of that very attachment.
    RKStyle* baseStyle = owner->baseStyleForAttachment(attachment);
    Ref<NSAttributedString> text = WJTextAttachment_RKExtensions::newAttributedStringWithAttachment_attributes(
        attachment, NSAttributedString_RKExtensions::copyTextAttributesFromStyle(baseStyle));
    return RKStyledTextStorage::initWithAttributedString_baseStyle(text, baseStyle);
}

Ref<RKTextAttachment> RKVariableTextAttachment::copyWithOwner(RKTextAttachmentOwner* owner) {
    // The name is looked up again through the new owner, so the copy may show a different text for
    // the same identifier.
    return initWithVariableIdentifier_owner(_variableIdentifier, owner);
}

void RKVariableTextAttachment::appendXML_attachmentArchiveContext(TQXMLDocument* document,
                                                                  const RKAttachmentArchiveWritingContext*) {
    // Only the identifier is written, not the text it currently resolves to.
    document->setAttribute_string(NS("variable"), _variableIdentifier);
}

Ref<NSAttributedString> RKVariableTextAttachment::newResolvedValue_attributes(int mode, NSDictionary* attributes) {
    RKVariableManager* manager = owner() ? owner()->variableManagerForAttachment(this) : nullptr;
    if (!manager)
        return nullptr;
    Ref<NSAttributedString> value = manager->attributedStringForVariableIdentifier_attributes(_variableIdentifier, attributes);
    switch (mode) {
    case 0:
        setName(value ? value->string().get() : nullptr);
        // Null means no replacement: the attachment character stays and only its name changes,
        // becoming null if the variable has no text.
        return nullptr;
    case 1:
        return value;
    case 2: {
        // A variable without a display name gives empty text, whereas an identifier with no
        // variable gives null.
        RKVariable* variable = manager->variableForIdentifier(_variableIdentifier);
        return variable ? make<NSAttributedString>(variable->displayName() ? variable->displayName() : NS("")) : nullptr;
    }
    default:
        return nullptr;
    }
}

namespace {

struct Resolution {
    int mode;
    // NSNotFound until a variable attachment is met, which tells "none found" from one at index 0.
    NSUInteger lastIndex = static_cast<NSUInteger>(NSNotFound);
};

Ref<NSAttributedString> resolveAttachment(NSMutableAttributedString*, NSDictionary* attributes, NSRange replaceRange,
                                          NSRange, bool*, void* context) {
    auto* attachment = cast<RKVariableTextAttachment>(attributes ? attributes->objectForKey(WJAttachmentAttributeName)
                                                                 : nullptr);
    if (!attachment)
        return nullptr;
    auto* resolution = static_cast<Resolution*>(context);
    // Recorded before resolving, so an attachment that yields no text still counts as visited.
    resolution->lastIndex = replaceRange.location;
    // The replacement must not carry the attachment it replaces, but keeps the other attributes: a
    // font and an attachment leave the font. With the attachment alone, null is passed, and a
    // styled value is then not restyled.
    Ref<NSMutableDictionary> others = NSMutableDictionary::dictionaryWithDictionary(attributes);
    others->removeObjectForKey(WJAttachmentAttributeName);
    return attachment->newResolvedValue_attributes(resolution->mode, others->count() > 0 ? others.get() : nullptr);
}

}  // namespace

void RKStyledTextStorage::resolveVariableAttachments(int mode) {
    // U+FFFC is Unicode's object replacement character, which stands in the text for an
    // attachment. The string is made once and shared by later calls.
    static NSString* const attachmentCharacter = immortal(NSString::stringWithUTF16(u"\uFFFC"));
    Resolution resolution{mode};
    mutateRanges_matchingString_context(this, resolveAttachment, attachmentCharacter, &resolution);
    // Only mode 0 goes on, and only if it met at least one variable attachment.
    if (mode != 0 || resolution.lastIndex == static_cast<NSUInteger>(NSNotFound))
        return;
    // The names changed under unchanged characters: an attribute edit makes views draw them anew.
    beginEditing();
    // The range runs from the start through the recorded location: with lastIndex 7 it is {0, 8}.
    // The length change of 0 lets a selection style observing this storage keep its ranges.
    edited_range_changeInLength(1, NSMakeRange(0, resolution.lastIndex + 1), 0);
    endEditing();
}
