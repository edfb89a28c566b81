/*
 * Carries styled text through XML and back for tests. Writing appends the string to a fresh
 * document and returns the new element as an outline, with the serialized bytes on request; those
 * bytes can then go to either reader, one giving a plain attributed string and the other a styled
 * storage. Writing and reading share the fixture's base style, so both sides measure styles
 * against the same one.
 */
#pragma once
// Styled text written to and read from XML for the tests: a document of one "doc" root, the
// written tree as a compact outline ("text(p(run(lit('word'))))", attributes of cells in
// brackets, style elements as "style:"), and text read back from bytes.
#include <string>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "styled-text/Text/NSAttributedString+RKXML.h"
#include "styled-text/Text/TestSupport/StyledStorageFixture.h"
#include "styled-text/Text/TestSupport/TestAttachmentOwner.h"

namespace style_test {

// Recurses depth first and joins children without a separator, so two empty paragraphs in a text
// element give "text(p()p())". A node that is neither a string nor an element gives "?".
inline std::string outlineOf(NSObject* node) {
    if (auto* string = cast<NSString>(node))
        return "'" + string->UTF8String() + "'";
    auto* element = cast<TQXMLElement>(node);
    if (!element)
        return "?";
    std::string outline = element->name()->UTF8String();
    // Returning here leaves out the attributes and children of a style, so outlines don't depend
    // on its contents.
    if (outline == "style")
        return "style:";
    // Attributes keep the element's own order, as in "cell[a=1,b=2]"; a cell without attributes
    // still shows "cell[]".
    if (outline == "cell" || outline == "attachment") {
        outline += "[";
        bool first = true;
        for (const TQXMLAttribute& attribute : element->attributes()) {
            outline += (first ? "" : ",") + attribute.name->UTF8String() + "=" + attribute.value->UTF8String();
            first = false;
        }
        outline += "]";
    }
    // An empty paragraph keeps its parentheses, "p()", while another childless element is just its
    // name, such as "run".
    if (element->childrenCount() == 0)
        return outline + (outline == "p" ? "()" : "");
    outline += "(";
    for (NSUInteger index = 0; index < element->childrenCount(); ++index)
        outline += outlineOf(element->children()->objectAtIndex(index));
    return outline + ")";
}

struct StyledXMLFixture : StyledStorageFixture {
    Ref<TQXMLDocument> newDocument() const {
        auto document = make<TQXMLDocument>();
        EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            NS("doc"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
        return document;
    }
    // The "text" element written for the string, as an outline, and the document's bytes.
    std::string written(NSAttributedString* string, RKAttachmentArchiveWritingContext writing = {},
                        std::string* bytes = nullptr) const {
        Ref<TQXMLDocument> document = newDocument();
        // The archive context is this function's own copy, so fields the writer sets in it don't
        // reach the caller's object.
        NSAttributedString_RKXML::appendXML_baseStyle_attachmentArchiveContext(string, document, base, &writing);
        if (bytes)
            *bytes = std::string(document->xmlData(nullptr)->view());
        // The root starts out fresh for each call, and the element just appended is its last
        // child.
        return outlineOf(document->rootElement()->lastChild());
    }
    // The "text" element of the bytes read into a plain attributed string.
    Ref<NSMutableAttributedString> readPlain(const std::string& bytes, RKStyleUnarchiveBehavior behavior,
                                             RKAttachmentArchiveReadingContext reading = {}) const {
        Ref<TQXMLDocument> document = vorn_test::parseDocument(bytes);
        if (!document)
            return nullptr;
        Ref<TQXMLCursor> cursor = document->cursor();
        // This reader gets the cursor as the document hands it out, before any step to a child.
        return NSMutableAttributedString_RKXML::newFromNextChildXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
            cursor, base, &reading, behavior);
    }
    Ref<RKStyledTextStorage> readStorage(const std::string& bytes, RKStyleUnarchiveBehavior behavior,
                                         RKAttachmentArchiveReadingContext reading = {}) const {
        Ref<TQXMLDocument> document = vorn_test::parseDocument(bytes);
        Ref<TQXMLCursor> cursor = document->cursor();
        // The check concerns the next child, so it has to come before the cursor moves.
        if (!NSMutableAttributedString_RKXML::canCreateFromNextChildXML(cursor))
            return nullptr;
        // Unlike in readPlain, the cursor is moved to the child and opened here, because
        // initFromXML is given a cursor already inside the element.
        cursor->nextChild();
        cursor->openElement();
        return RKStyledTextStorage::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
            cursor, base, &reading, behavior);
    }
};

}  // namespace style_test
