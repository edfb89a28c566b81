#pragma once
// The note archive: a note is the UTF-8 bytes of one "text" element holding "p" paragraphs,
// each of "run" elements with an optional "style" (of "value" elements, "key" "link" giving the
// run's URL) and an optional "lit" (the run's literal text, an attachment "cell", or an element
// kept from an earlier note). These functions write that grammar into a document being built,
// read its plain text back from a tree or straight from the bytes, and edit attachment cells.
#include <string_view>

#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSMutableString.h"

// Paragraph start and end, and the end of the whole text.
using RKXMLDocumentCallback = void (*)(TQXMLDocument* document, void* context);
// The run at the position: answers its range (empty or past the line's contents: the rest of
// the line) and fills its link and its attachment, each left null when it has none.
using RKXMLRunCallback = NSRange (*)(NSString* string, NSUInteger position, NSRange lineContents,
                                     Ref<NSString>* outLink, id* outAttachment, void* context);
// Writes the style of a linked run; answers 1 when it wrote the run's text itself.
using RKXMLStyleCallback = int (*)(TQXMLDocument* document, NSString* link, NSString* runText, void* context);
// Fills the open "cell" for the attachment; answers whether the cell is to be written.
using RKXMLAttachmentCallback = bool (*)(TQXMLDocument* document, NSObject* attachment, void* context);
// The same for a run whose style is any object: answers the run's range and fills its style and
// its attachment, each left null when it has none.
using RKXMLStyledRunCallback = NSRange (*)(std::u16string_view text, NSUInteger position, NSRange lineContents,
                                           id* outStyle, id* outAttachment, void* context);
// Writes a run's style; answers 1 when it wrote the run's text itself.
using RKXMLRunStyleCallback = int (*)(TQXMLDocument* document, NSObject* style, NSString* runText, void* context);
// Answers the identifier that replaces a cell's reference, or null to leave it.
using RKXMLCellReferenceMapper = Ref<NSString> (*)(NSString* reference, void* context);

inline constexpr NSString* RKXMLTextElementName = NS("text");
inline constexpr NSString* RKXMLParagraphElementName = NS("p");
inline constexpr NSString* RKXMLRunElementName = NS("run");
inline constexpr NSString* RKXMLStyleElementName = NS("style");
inline constexpr NSString* RKXMLValueElementName = NS("value");
inline constexpr NSString* RKXMLLiteralElementName = NS("lit");
inline constexpr NSString* RKXMLCellElementName = NS("cell");
inline constexpr NSString* RKXMLKeyAttributeName = NS("key");
inline constexpr NSString* RKXMLLinkStyleKey = NS("link");
inline constexpr NSString* RKXMLReferenceIdentifierAttributeName = NS("refid");
inline constexpr NSString* RKXMLFileTypeAttributeName = NS("hfs-type");
inline constexpr NSString* RKXMLCreatorAttributeName = NS("hfs-creator");
inline constexpr NSString* RKXMLLinkBackAttributeName = NS("linkback");

// Writes the string as a "text" element at the document's top: one "p" per line, runs as the
// run callback divides each line. Every callback may be null; without a run callback each line
// is one run.
void RKXMLAppendText(TQXMLDocument* document, NSString* string, RKXMLDocumentCallback paragraphStart,
                     RKXMLRunCallback runCallback, RKXMLStyleCallback styleCallback,
                     RKXMLAttachmentCallback attachmentCallback, RKXMLDocumentCallback paragraphEnd,
                     RKXMLDocumentCallback finish, void* context);
// The same, with runs that carry a style object of the caller's rather than a link, over
// characters that stay unchanged while it writes (an attributed string's, which need not be
// copied into a string first).
void RKXMLAppendText(TQXMLDocument* document, std::u16string_view text, RKXMLDocumentCallback paragraphStart,
                     RKXMLStyledRunCallback runCallback, RKXMLRunStyleCallback styleCallback,
                     RKXMLAttachmentCallback attachmentCallback, RKXMLDocumentCallback paragraphEnd,
                     RKXMLDocumentCallback finish, void* context);
// "p"/"run"/"lit"/"cell" referring to an attachment; empty type and creator and a null link-back
// are left out.
void RKXMLAppendAttachmentParagraph(TQXMLDocument* document, NSString* referenceIdentifier, NSString* fileType,
                                    NSString* creator, NSObject* linkBack);
void RKXMLSetCellAttributes(TQXMLElement* cell, NSString* referenceIdentifier, NSString* fileType, NSString* creator,
                            NSObject* linkBack);
// "p"/"run"/"lit" holding the element (any object the writer can write).
void RKXMLAppendLiteralParagraph(TQXMLDocument* document, NSObject* element);
// "style"/"value" with "key" "link" holding the link.
void RKXMLAppendLinkStyle(TQXMLDocument* document, NSString* link);
NSString* RKXMLCellReferenceOfElement(TQXMLElement* element);
// Offers every "cell" of the tree that has a reference to the mapper.
void RKXMLRewriteCellReferences(TQXMLElement* element, RKXMLCellReferenceMapper mapper, void* context);

// The plain text being read out of a note: the text so far and the link of the current run.
struct RKXMLReadingState {
    Ref<NSMutableString> text = NSMutableString::string();
    Ref<NSString> link;
};
// Appends a run's literal text, followed by " <link>" when the run has a link its text does not
// already show.
void RKXMLAppendRunText(RKXMLReadingState* state, NSString* literal);
// The plain text of a "text" element: each paragraph's text and a line feed after it. The cells
// go to the list, in document order, when one is given.
Ref<NSString> RKXMLCopyPlainTextOfTextElement(TQXMLElement* textElement, NSMutableArray* cells);
// The plain text read straight from a note's bytes, stopping after the literal that makes it
// longer than the length. Bytes that do not read as a note give the empty string (logged).
Ref<NSString> RKXMLPlainTextPrefixOfNoteData(NSData* noteData, NSUInteger length);
