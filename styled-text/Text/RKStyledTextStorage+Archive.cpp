// A styled storage as XML, and the styled-text pasteboard: a directory wrapper, serialised, of
// the attachment files and "__internal_contents.xml", which holds the style context's
// definitions, the list of those files, the base style and the text.
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLWhitespaceBehavior.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "styled-text/Style/RKNamedStyleList.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Text/Attachments/RKStyledTextStorageAttachments.h"
#include "styled-text/Text/Attachments/RKTextAttachment.h"
#include "styled-text/Text/NSAttributedString+RKXML.h"
#include "styled-text/Text/NSFileWrapper+WJExtensions.h"
#include "styled-text/Text/RKStyledTextStorage+Pasteboard.h"
#include "styled-text/Text/RKStyledTextStorage.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// Writer and reader share this name: it is the file name given to the XML member and the key under
// which it is looked up again.
constexpr NSString* contentsMemberName = NS("__internal_contents.xml");
constexpr NSString* pasteboardRootName = NS("styled-text-pasteboard");
constexpr NSString* pasteboardPublicID = NS("-//vornix.org//DTD Styled Text Pasteboard//EN");

}  // namespace

NSURL* RKStyledTextStorage_Pasteboard::_pasteboardDTDSystemID() {
    static NSURL* const systemID = immortal(NSURL::URLWithRelativeString(NS("tarvelstyledtext-v1.dtd")));
    return systemID;
}

// Used for writing and for reading alike, so both sides agree on which spaces count. Space
// directly under the root is ignored, while spaces inside the text elements are kept, being part
// of the user's text. The object is built once and shared, so callers must not change it.
TQXMLWhitespaceBehavior* RKStyledTextStorage_Pasteboard::_whitespaceBehavior() {
    static TQXMLWhitespaceBehavior* const behavior = [] {
        auto made = make<TQXMLWhitespaceBehavior>();
        made->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypeIgnore, pasteboardRootName);
        made->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypePreserve, NS("lit"));
        made->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypePreserve, NS("styled-text"));
        return immortal(std::move(made));
    }();
    return behavior;
}

// Expects the cursor to be inside an opened text element, under either of its two names, and
// raises for another element. The text is first read into a plain attributed string and then
// handed to the new storage. Of the behavior values, the one that discards styles is told apart;
// others keep them.
Ref<RKStyledTextStorage> RKStyledTextStorage::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
    TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context, int behavior) {
    NSString* name = cursor->name();
    if (!name || !(name->isEqualToString(NS("text")) || name->isEqualToString(NS("styled-text"))))
        RKStyleRaise(NSInvalidArgumentException, NS("Expected a '%@' element in the cursor, but got '%@' (path = '%@')"),
                     NS("text"), name, cursor->currentPath().get());
    auto contents = make<NSMutableAttributedString>();
    NSMutableAttributedString_RKXML::readTextElement(contents, cursor, baseStyle, context,
                                                     behavior == RKStyleUnarchiveDiscardStyles);
    auto storage = make<RKStyledTextStorage>(Construction{}, baseStyle, contents);
    storage->noteIncomingText(contents);
    // The contents came in through the constructor and not through an edit, so the change is
    // reported here as an insertion into an empty text: five characters are reported as range (0,
    // 0) with a change of 5. An empty text reports nothing.
    if (storage->length() > 0)
        storage->edited_range_changeInLength(WJTextStorageEditedAttributes | WJTextStorageEditedCharacters,
                                             NSMakeRange(0, 0), static_cast<NSInteger>(storage->length()));
    return storage;
}

void RKStyledTextStorage::appendXML_attachmentArchiveContext(TQXMLDocument* document,
                                                             const RKAttachmentArchiveWritingContext* context) {
    NSAttributedString_RKXML::appendXML_baseStyle_attachmentArchiveContext(_contents, document, _baseStyle, context);
}

// Walks the text by its U+FFFC characters and adds the file of each attachment found there to the
// directory. A character without an attachment, or an attachment without a file wrapper, is passed
// over. Because names are made unique in the directory, two attachments with the same file name
// can both be carried.
void RKStyledTextStorage::gatherAttachmentsIntoFileWrapper(NSFileWrapper* directory) {
    std::u16string_view text = characters();
    for (size_t position = text.find(u'\uFFFC'); position != std::u16string_view::npos;
         position = text.find(u'\uFFFC', position + 1)) {
        NSDictionary* attributes = _contents->attributesAtIndex_effectiveRange(NSUIntegerFromSize(position), nullptr);
        auto* attachment = cast<RKTextAttachment>(attributes->objectForKey(WJAttachmentAttributeName));
        NSFileWrapper* wrapper = attachment ? attachment->fileWrapper() : nullptr;
        if (!wrapper)
            continue;
        // The file beside the document may be newer than the wrapper that was read of it; when
        // reading it again fails, the wrapper held still goes along.
        if (Ref<NSString> path = attachment->fullPathToWrapper()) {
            Ref<NSURL> url = NSURL::fileURLWithPath(path);
            if (matchesContentsOfURL(wrapper, url)) {
                if (Ref<NSFileWrapper> fresh = NSFileWrapper::initWithURL_options_error(url, 0, nullptr)) {
                    fresh->setFilename(wrapper->filename());
                    fresh->setPreferredFilename(wrapper->preferredFilename());
                    attachment->setFileWrapper(fresh);
                    wrapper = fresh;
                }
            }
        }
        // One attachment that cannot be named is logged and left out; the others still go on the
        // pasteboard.
        if (!directory->addFileWrapperUnderUniqueName(wrapper))
            NSLog(NS("Leaving out attachment %@, whose file has no usable name"), attachment);
    }
}

// The steps depend on each other. The files are gathered first because the attachment list is
// written from the directory, and the text comes after that list because its writing context
// points to it. The reader expects the same sequence: definitions and attachments, then the base
// style, then the text. Null means the document could not be set up or serialized.
Ref<NSData> RKStyledTextStorage::xmlPasteboardData() {
    Ref<NSFileWrapper> directory = NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary());
    gatherAttachmentsIntoFileWrapper(directory);
    auto document = make<TQXMLDocument>();
    Ref<NSError> error;
    if (!document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            pasteboardRootName, RKStyledTextStorage_Pasteboard::_pasteboardDTDSystemID(), pasteboardPublicID,
            RKStyledTextStorage_Pasteboard::_whitespaceBehavior(), NSUTF8StringEncoding, &error))
        return nullptr;
    _baseStyle->context()->appendXML_saveType(document, 2);
    Ref<RKStyledTextStorageAttachments> attachments =
        RKStyledTextStorageAttachments::initByAppendingXML_forFileWrapper(document, directory);
    _baseStyle->appendXML_referencedAttributes(document, nullptr);
    // The context holds a plain pointer, so the Ref above must stay in scope until the text has
    // been written.
    RKAttachmentArchiveWritingContext context{attachments.get(), false, false};
    appendXML_attachmentArchiveContext(document, &context);
    Ref<NSData> bytes = document->xmlData(&error);
    if (!bytes) {
        NSLog(NS("Unable to serialize document to XML for pasteboard: %@"), error ? toPropertyList(error).get() : nullptr);
        return nullptr;
    }
    // Added after the attachment list was written, so the XML file is not listed as an attachment
    // of itself.
    directory->addFileWrapper(NSFileWrapper_WJExtensions::fileWrapperWithFilename_contents(contentsMemberName, bytes));
    return directory->serializedRepresentation();
}

namespace {

// Reads the children of the root in two stages. The loop takes the definitions that come before
// the text, skipping elements it does not know; after it come an optional base style and then the
// text element. Something else in the text's place, or no text at all, gives null.
Ref<RKStyledTextStorage> readPasteboardDocument(TQXMLDocument* document, NSFileWrapper* directory, RKStyle* baseStyle,
                                                RKTextAttachmentOwner* owner) {
    Ref<TQXMLCursor> cursor = document->cursor();
    Ref<RKStyledTextStorageAttachments> attachments;
    // Looks at the next child before moving to it. The base style and the text end the loop while
    // still unread, so the code below can step onto them itself.
    while (NSObject* child = cursor->peekNextChild()) {
        auto* element = cast<TQXMLElement>(child);
        NSString* name = element ? element->name() : nullptr;
        if (name && (name->isEqualToString(RKStyle::xmlElementName()) ||
                     NSMutableAttributedString_RKXML::canCreateFromNextChildXML(cursor)))
            break;
        cursor->nextChild();
        if (!name)
            continue;
        if (name->isEqualToString(RKNamedStyleList::xmlElementName())) {
            cursor->openElement();
            // Merges into the context of the base style that was passed in, so style names that
            // arrive with a paste remain there after this function returns.
            baseStyle->context()->namedStyleList()->readFromXML_isMerging(cursor, true);
            cursor->closeElement();
        } else if (name->isEqualToString(RKStyledTextStorageAttachments::xmlElementName())) {
            cursor->openElement();
            attachments = RKStyledTextStorageAttachments::initFromXML_mainFileWrapper(cursor, directory);
            cursor->closeElement();
        }
    }
    // The pasted base style is not read: the receiver's base style applies.
    if (auto* style = cast<TQXMLElement>(cursor->peekNextChild());
        style && style->name()->isEqualToString(RKStyle::xmlElementName()))
        cursor->nextChild();
    if (!NSMutableAttributedString_RKXML::canCreateFromNextChildXML(cursor))
        return nullptr;
    cursor->nextChild();
    cursor->openElement();
    // Without an attachments element the pointer is null here, and the text is read all the same.
    // The context borrows from the local Ref, which lives until the storage is made.
    RKAttachmentArchiveReadingContext context{attachments.get(), owner};
    Ref<RKStyledTextStorage> storage =
        RKStyledTextStorage::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
            cursor, baseStyle, &context, RKStyleUnarchiveKeepStylesAndBookkeeping);
    cursor->closeElement();
    return storage;
}

}  // namespace

// Unpacks the directory, finds the XML member and parses it before reading the text. Null data,
// data that is no directory wrapper, a missing or non-regular XML member, a parse failure and a
// raised NSException all end in null, so callers have a single failure to test for.
Ref<RKStyledTextStorage> RKStyledTextStorage::initFromXMLPasteboardData_baseStyle_attachmentOwner(
    NSData* data, RKStyle* baseStyle, RKTextAttachmentOwner* owner) {
    if (!data)
        return nullptr;
    Ref<NSFileWrapper> directory = NSFileWrapper::initWithSerializedRepresentation(data);
    NSDictionary* members = directory && directory->isDirectory() ? directory->fileWrappers() : nullptr;
    auto* contents = members ? cast<NSFileWrapper>(members->objectForKey(contentsMemberName)) : nullptr;
    if (!contents || !contents->isRegularFile())
        return nullptr;
    auto document = make<TQXMLDocument>();
    // Must be set before the next call, because that call does the parsing the limits apply to.
    document->setHoldsInputLimits(true);
    Ref<NSError> error;
    if (!document->initWithData_whitespaceBehavior_error(contents->regularFileContents(),
                                                         RKStyledTextStorage_Pasteboard::_whitespaceBehavior(), &error)) {
        NSLog(NS("Unable to create XML document for style text storage from source data: %@"),
              error ? toPropertyList(error).get() : nullptr);
        return nullptr;
    }
    // The package comes from another program: what does not read as styled text gives nothing.
    try {
        return readPasteboardDocument(document, directory, baseStyle, owner);
    } catch (NSException& exception) {
        NSLog(NS("Unable to read styled text from pasteboard data: %@"), exception.reason());
        return nullptr;
    }
}
