// An attachment's "cell" in styled-text XML, and a cell read back into an attachment, a
// variable attachment or linked text.
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/RKXMLText.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/OpenStepPropertyList.h"
#include "styled-text/Text/Attachments/RKAudioTextAttachment.h"
#include "styled-text/Text/Attachments/RKFileTextAttachment.h"
#include "styled-text/Text/Variables/RKVariableTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// A cell with this reference is treated as having no file: the reference is not looked up.
constexpr NSString* noFileBecauseOfPasteboard = NS("NoneBecauseOfPboard");

// Null when the attribute is absent, empty or not Base64; a bad alias is logged and the rest of
// the cell still reads.
Ref<TQAlias> aliasOfCell(TQXMLCursor* cursor) {
    NSString* text = cursor->attributeNamed(NS("alias"));
    if (!text || text->length() == 0)
        return nullptr;
    try {
        return make<TQAlias>(NSData_TQEncoding::dataWithBase64String(text));
    } catch (NSException& exception) {
        NSLog(NS("Ignoring an attachment alias that is not Base64: %@"), exception.reason());
        return nullptr;
    }
}

Ref<NSDictionary> linkBackOfCell(TQXMLCursor* cursor) {
    NSString* text = cursor->attributeNamed(RKXMLLinkBackAttributeName);
    if (!text || text->length() == 0)
        return nullptr;
    try {
        // A property list that reads well but is not a dictionary gives null without a log line.
        return cast<NSDictionary>(propertyListFromOpenStepText(text).get());
    } catch (NSException& exception) {
        NSLog(NS("Ignoring an attachment link-back that does not read: %@"), exception.reason());
        return nullptr;
    }
}

// A file attachment for a wrapper; else linked text of the name, or of the URL when the name
// is empty (through *outString).
Ref<RKTextAttachment> attachmentForExternalReference(TQXMLCursor* cursor, NSDictionary* currentAttributes,
                                                     NSFileWrapper* fileWrapper, NSString* href,
                                                     RKTextAttachmentOwner* owner, NSString* name,
                                                     Ref<NSAttributedString>* outString) {
    Ref<NSURL> url = NSURL::URLWithString(href);
    Ref<TQAlias> alias = aliasOfCell(cursor);
    Ref<RKTextAttachment> attachment;
    if (fileWrapper) {
        // With an href the wrapper becomes a file attachment even if its name is that of a sound;
        // the audio class is tried only for cells without an href.
        attachment = RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(fileWrapper, url, owner, name).get();
    } else {
        attachment = RKTextAttachment::initWithURL_owner_name(url, owner, name);
        // A URL that the base factory does not take becomes linked text. If href did not parse,
        // there is no URL either, and both the result and *outString stay null.
        if (!attachment && url) {
            NSString* shown = name && name->length() > 0 ? name : url->absoluteString();
            // The link goes into a copy, so the caller's current attributes do not carry it on to
            // later text.
            Ref<NSMutableDictionary> attributes = currentAttributes
                                                      ? NSMutableDictionary::dictionaryWithDictionary(currentAttributes)
                                                      : NSMutableDictionary::dictionary();
            attributes->setObject_forKey(url, WJLinkAttributeName);
            *outString = make<NSMutableAttributedString>(shown, attributes).get();
            // Null here does not mean failure: the caller must look at *outString before it tests
            // the attachment.
            return nullptr;
        }
    }
    if (attachment)
        attachment->setExternalAlias(alias);
    return attachment;
}

}  // namespace

void RKTextAttachment::appendXML_attachmentArchiveContext(TQXMLDocument* document,
                                                          const RKAttachmentArchiveWritingContext* context) {
    // Without a context or its attachment contents there is no one to ask for an identifier, so
    // the cell is written without a reference to its file.
    if (NSFileWrapper* wrapper = fileWrapper(); wrapper && context && context->attachmentContents) {
        Ref<NSString> identifier = context->attachmentContents->identifierToWriteForFileWrapper_preferredIdentifier_document(
            wrapper, _archiveIdentifier, document);
        // The link-back travels with the reference: when no identifier is found, neither is
        // written and the old archive identifier stays.
        if (identifier) {
            NSDictionary* linkBack = _linkBackDictionary && _linkBackDictionary->count() > 0 ? _linkBackDictionary.get()
                                                                                             : nullptr;
            RKXMLSetCellAttributes(document->topElement(), identifier, nullptr, nullptr, linkBack);
            // Kept so that the next write can offer it as the preferred identifier.
            setArchiveIdentifier(identifier);
        }
    }
    // The alias is written only beside an href, and the reader likewise looks for it only when
    // there is one.
    if (_externalURL) {
        document->setAttribute_string(NS("href"), _externalURL->absoluteString());
        if (_externalAlias && _externalAlias->data())
            document->setAttribute_string(NS("alias"), base64String(_externalAlias->data()));
    }
    // Subclasses override name(), so a fallback is written as well: a file attachment with no
    // stored name and no URL writes "file".
    if (NSString* shown = name())
        document->setAttribute_string(NS("name"), shown);
    // The type and the subclass's extra information go together; without this flag neither is
    // written.
    if (context && context->writeCellTypes) {
        NSString* type = xmlCellType();
        if (type && type->length() > 0)
            document->setAttribute_string(NS("type"), type);
        appendXMLForNonDefaultCellInformation(document);
    }
}

id RKTextAttachment::_readAttachmentFromXMLCursor_currentAttributes_attachmentArchiveContext(
    TQXMLCursor* cursor, NSDictionary* currentAttributes, const RKAttachmentArchiveReadingContext* context) {
    // A null context is allowed: the attachment then has no owner and references are not resolved.
    RKTextAttachmentOwner* owner = context ? context->owner : nullptr;
    // A variable takes precedence: the cell's reference, href and name are not read.
    if (NSString* variable = cursor->attributeNamed(NS("variable")))
        return RKVariableTextAttachment::initWithVariableIdentifier_owner(variable, owner);

    NSString* reference = cursor->attributeNamed(RKXMLReferenceIdentifierAttributeName);
    NSString* href = cursor->attributeNamed(NS("href"));
    NSFileWrapper* wrapper = nullptr;
    Ref<NSString> archiveIdentifier;
    if (reference && !reference->isEqualToString(noFileBecauseOfPasteboard) && context && context->attachmentContents)
        wrapper = context->attachmentContents->fileWrapperForIdentifier(reference);
    // Set only when the reference led to a file, so an attachment read without one gets a null
    // archive identifier.
    if (wrapper)
        archiveIdentifier = cast<NSString>(reference->copy().get());
    NSString* name = cursor->attributeNamed(NS("name"));

    Ref<RKTextAttachment> attachment;
    if (href) {
        Ref<NSAttributedString> linked;
        attachment = attachmentForExternalReference(cursor, currentAttributes, wrapper, href, owner, name, &linked);
        // Linked text leaves here, since the archive identifier and link-back below belong to
        // attachments only.
        if (linked)
            return linked;
    } else if (wrapper) {
        // Audio goes first because it refuses names that are not of a sound, while the file class
        // accepts any wrapper. In the other order no cell would become audio.
        attachment = RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(wrapper, nullptr, owner, name).get();
        if (!attachment)
            attachment = RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(wrapper, nullptr, owner, name).get();
    }
    // Reached by a cell with neither an href nor a file that was found, and by an href that is not
    // a valid URL.
    if (!attachment)
        return nullptr;
    attachment->setArchiveIdentifier(archiveIdentifier);
    // Undo registration is turned off, so reading a cell adds no undo step for its link-back.
    attachment->setLinkBackDictionary_registerUndo(linkBackOfCell(cursor), false);
    return attachment;
}

bool RKTextAttachment::
    readAndAppendAttachmentToAttributedString_fromXMLCursor_currentAttributes_attachmentArchiveContext(
        NSMutableAttributedString* string, TQXMLCursor* cursor, NSDictionary* currentAttributes,
        const RKAttachmentArchiveReadingContext* context) {
    id read = _readAttachmentFromXMLCursor_currentAttributes_attachmentArchiveContext(cursor, currentAttributes, context);
    // The class of the result decides. An attachment still has to be wrapped in a string with the
    // current attributes; linked text already carries them along with its link and is appended as
    // it is.
    if (auto* attachment = cast<RKTextAttachment>(read)) {
        string->appendAttributedString(
            WJTextAttachment_RKExtensions::newAttributedStringWithAttachment_attributes(attachment, currentAttributes));
        return true;
    }
    if (auto* text = cast<NSAttributedString>(read)) {
        string->appendAttributedString(text);
        return true;
    }
    // The cell gave nothing, and the string is unchanged.
    return false;
}
