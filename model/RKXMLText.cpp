/*
 * Writes text as nested paragraph, run and literal elements and reads such trees back into plain
 * text. Writing splits the text into lines and asks callbacks how to divide each line into runs
 * and how to style them. Elements are built on the document's stack, so every push needs its pop.
 * Reading walks the tree in document order and carries the text so far and the current run's link
 * in one state. The streaming reader uses the same RKXMLAppendRunText, so both treat links alike.
 */
#include "model/RKXMLText.h"

#include <type_traits>

#include "model/TQRegularExpression+TQMURLs.h"
#include "platform/Foundation/NSURL.h"

namespace {

// The end of the contents of the line starting at the position and the start of the next one;
// a line ends at LF, CR, CR LF, NEL, or the line and paragraph separators.
void findLineEnds(std::u16string_view text, size_t start, size_t* contentsEnd, size_t* nextLineStart) {
    // For "ab\r\ncd" the first call gives 2 and 4, the call from 4 gives 6 and 6. Contents that
    // end at the text's size mean no line end was found, which is how the caller knows the last
    // line.
    size_t end = start;
    while (end < text.size()) {
        unichar c = text[end];
        if (c == '\n' || c == 0x0085 || c == 0x2028 || c == 0x2029) {
            *contentsEnd = end;
            *nextLineStart = end + 1;
            return;
        }
        // CR LF counts as one line end; taken as two it would put an empty paragraph between the
        // lines.
        if (c == '\r') {
            *contentsEnd = end;
            *nextLineStart = end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
            return;
        }
        ++end;
    }
    *contentsEnd = *nextLineStart = end;
}

// Writes one run with its style and then at most one kind of content: what the style callback
// wrote, else the attachment's cell, else the text. An attachment takes the place of the run's
// text.
template <typename Style, typename StyleCallback>
void appendRun(TQXMLDocument* document, NSString* runText, Style* link, NSObject* attachment,
               StyleCallback styleCallback, RKXMLAttachmentCallback attachmentCallback, void* context) {
    TQXMLElement* run = document->pushElement(RKXMLRunElementName);
    // The run starts out as droppable and is kept only once a link, an accepted attachment or some
    // text marks it.
    run->setIgnoreUnlessReferenced(true);
    bool styleWroteText = false;
    if (link) {
        // Only a result of 1 means the callback has written the text itself; after any other
        // result the content is still added below.
        styleWroteText = styleCallback && styleCallback(document, link, runText, context) == 1;
        run->markAsReferenced();
    }
    if (!styleWroteText && attachment) {
        TQXMLElement* literal = document->pushElement(RKXMLLiteralElementName);
        document->pushElement(RKXMLCellElementName);
        // The callback fills in the cell just pushed, while it is the open element. If it
        // declines, the literal is made droppable too, because a link may already have marked the
        // run as kept and an empty cell would stay inside it.
        if (attachmentCallback && attachmentCallback(document, attachment, context))
            run->markAsReferenced();
        else
            literal->setIgnoreUnlessReferenced(true);
        document->popElement();
        document->popElement();
    } else if (!styleWroteText && runText->length() > 0) {
        document->appendElement_containingString(RKXMLLiteralElementName, runText);
        run->markAsReferenced();
    }
    document->popElement();
}

// How a link the run's text does not show is added to the plain text.
Ref<NSString> shownLink(NSString* link) {
    if (link->hasPrefix(NS("http://www."))) {
        Ref<NSURL> url = NSURL::URLWithString(link);
        NSString* host = url ? url->host() : nullptr;
        if (host && link->isEqualToString(NSString::stringWithFormat(NS("http://%@/"), host)))
            return host;
        return link->substringFromIndex(7);
    }
    if (link->hasPrefix(NS("mailto:")))
        return link->substringFromIndex(7);
    return link;
}

// What one tree walk carries from element to element. The cells array belongs to the caller and
// stays null when the cells are not wanted.
struct TreeReading {
    RKXMLReadingState state;
    bool started = false;
    NSMutableArray* cells = nullptr;
};

// Relies on elements arriving in document order, parents first: the run clears the link, its style
// sets it and the literals after that use it.
void readElement(TQXMLElement* element, void* context) {
    auto* reading = static_cast<TreeReading*>(context);
    NSString* name = element->name();
    if (name->isEqualToString(RKXMLParagraphElementName)) {
        // The line feed goes in front of each paragraph but the first; the one after the last is
        // added when the walk is over.
        if (reading->started)
            reading->state.text->appendString(NS("\n"));
        reading->started = true;
    } else if (name->isEqualToString(RKXMLRunElementName)) {
        // A link holds for one run only; without this it would also be added to the text of the
        // next run.
        reading->state.link = nullptr;
    } else if (name->isEqualToString(RKXMLStyleElementName)) {
        if (NSArray* children = element->children()) {
            for (NSObject* child : *children) {
                auto* value = cast<TQXMLElement>(child);
                if (!value || !value->name()->isEqualToString(RKXMLValueElementName))
                    continue;
                NSString* key = value->attributeNamed(RKXMLKeyAttributeName);
                Ref<NSMutableString> link = TQXMLCharacterDataOfElement(value);
                // An empty link value is passed over and the search goes on; the first one with
                // text ends it.
                if (key && key->isEqualToString(RKXMLLinkStyleKey) && link->length() > 0) {
                    reading->state.link = link.get();
                    break;
                }
            }
        }
    } else if (name->isEqualToString(RKXMLLiteralElementName)) {
        RKXMLAppendRunText(&reading->state, TQXMLCharacterDataOfElement(element));
    } else if (name->isEqualToString(RKXMLCellElementName)) {
        if (reading->cells)
            reading->cells->addObject(element);
    }
}

struct CellRewriting {
    RKXMLCellReferenceMapper mapper;
    void* context;
};

// Cells without a reference are left alone, and a null answer from the mapper keeps the old
// reference.
void rewriteCell(TQXMLElement* element, void* context) {
    if (!element->name()->isEqualToString(RKXMLCellElementName))
        return;
    NSString* reference = RKXMLCellReferenceOfElement(element);
    if (!reference)
        return;
    auto* rewriting = static_cast<CellRewriting*>(context);
    if (Ref<NSString> replacement = rewriting->mapper(reference, rewriting->context))
        element->setAttribute_string(RKXMLReferenceIdentifierAttributeName, replacement);
}

// The text is a string (Source NSString*), or characters (std::u16string_view) handed to the run
// callback as they are.
template <typename Style, typename Source, typename RunCallback, typename StyleCallback>
void appendText(TQXMLDocument* document, Source source, std::u16string_view text,
                RKXMLDocumentCallback paragraphStart, RunCallback runCallback, StyleCallback styleCallback,
                RKXMLAttachmentCallback attachmentCallback, RKXMLDocumentCallback paragraphEnd,
                RKXMLDocumentCallback finish, void* context) {
    document->pushElement(RKXMLTextElementName);
    // The loop ends only at the break below, after the line that runs to the end of the text.
    // Empty text therefore still gives one paragraph, and "a\n" gives two, the second one empty.
    for (size_t position = 0;;) {
        size_t contentsEnd, nextLineStart;
        findLineEnds(text, position, &contentsEnd, &nextLineStart);
        document->pushElement(RKXMLParagraphElementName);
        if (paragraphStart)
            paragraphStart(document, context);
        NSRange line = NSMakeRange(NSUIntegerFromSize(position), NSUIntegerFromSize(contentsEnd - position));
        // An empty line has no first run, so its paragraph stays without children.
        for (NSUInteger runStart = line.location; runStart < NSMaxRange(line);) {
            Ref<Style> style;
            id attachment;
            NSUInteger runEnd = NSMaxRange(line);
            if (runCallback) {
                // Only the end of the returned range counts. In a line from 0 to 10 with a run
                // starting at 4, the range {2, 5} gives the run 4 to 7, while {0, 4} would not
                // advance and gives 4 to 10. A range past the line is cut at its end.
                NSRange run = runCallback(source, runStart, line, &style, &attachment, context);
                // A run that would not advance takes the rest of the line, so the walk always ends.
                if (NSMaxRange(run) > runStart && NSMaxRange(run) < runEnd)
                    runEnd = NSMaxRange(run);
            }
            Ref<NSString> runText;
            if constexpr (std::is_same_v<Source, NSString*>)
                runText = source->substringWithRange(NSMakeRange(runStart, runEnd - runStart));
            else
                runText = make<NSString>(text.substr(runStart, runEnd - runStart));
            appendRun(document, runText, style.get(), attachment, styleCallback, attachmentCallback, context);
            runStart = runEnd;
        }
        if (paragraphEnd)
            paragraphEnd(document, context);
        document->popElement();
        if (contentsEnd == text.size())
            break;
        position = nextLineStart;
    }
    // Runs while the text element is still open, so the callback can append further paragraphs,
    // such as one for an attachment.
    if (finish)
        finish(document, context);
    document->popElement();
}

}  // namespace

void RKXMLAppendText(TQXMLDocument* document, NSString* string, RKXMLDocumentCallback paragraphStart,
                     RKXMLRunCallback runCallback, RKXMLStyleCallback styleCallback,
                     RKXMLAttachmentCallback attachmentCallback, RKXMLDocumentCallback paragraphEnd,
                     RKXMLDocumentCallback finish, void* context) {
    // Holds the string for the whole call, because the characters are only a view into it. A null
    // string is written as empty text.
    Ref<NSString> held = string ? Ref<NSString>(string) : NSString::string();
    appendText<NSString>(document, held.get(), held->characters(), paragraphStart, runCallback, styleCallback,
                         attachmentCallback, paragraphEnd, finish, context);
}

// The characters are not copied as a whole, so they must stay valid until the call returns.
void RKXMLAppendText(TQXMLDocument* document, std::u16string_view text, RKXMLDocumentCallback paragraphStart,
                     RKXMLStyledRunCallback runCallback, RKXMLRunStyleCallback styleCallback,
                     RKXMLAttachmentCallback attachmentCallback, RKXMLDocumentCallback paragraphEnd,
                     RKXMLDocumentCallback finish, void* context) {
    appendText<NSObject>(document, text, text, paragraphStart, runCallback, styleCallback, attachmentCallback,
                         paragraphEnd, finish, context);
}

// The reference is set in every case; the file type and creator are left out when null or empty.
void RKXMLSetCellAttributes(TQXMLElement* cell, NSString* referenceIdentifier, NSString* fileType, NSString* creator,
                            NSObject* linkBack) {
    cell->setAttribute_string(RKXMLReferenceIdentifierAttributeName, referenceIdentifier);
    if (fileType && fileType->length() > 0)
        cell->setAttribute_string(RKXMLFileTypeAttributeName, fileType);
    if (creator && creator->length() > 0)
        cell->setAttribute_string(RKXMLCreatorAttributeName, creator);
    if (linkBack)
        cell->setAttribute_value(RKXMLLinkBackAttributeName, linkBack);
}

// Expects the text element to be open, since the paragraph becomes a child of the current element.
void RKXMLAppendAttachmentParagraph(TQXMLDocument* document, NSString* referenceIdentifier, NSString* fileType,
                                    NSString* creator, NSObject* linkBack) {
    document->pushElement(RKXMLParagraphElementName);
    document->pushElement(RKXMLRunElementName);
    document->pushElement(RKXMLLiteralElementName);
    RKXMLSetCellAttributes(document->pushElement(RKXMLCellElementName), referenceIdentifier, fileType, creator,
                           linkBack);
    // Four pops for paragraph, run, literal and the cell pushed inside the call above.
    for (int level = 0; level < 4; ++level)
        document->popElement();
}

void RKXMLAppendLiteralParagraph(TQXMLDocument* document, NSObject* element) {
    document->pushElement(RKXMLParagraphElementName);
    document->pushElement(RKXMLRunElementName);
    document->pushElement(RKXMLLiteralElementName)->appendChild(element);
    // The given element was appended as a child and not pushed, so only three levels are closed.
    for (int level = 0; level < 3; ++level)
        document->popElement();
}

// Has to be called inside an open run and before its literal, because a reader applies a link only
// to literals that come after it.
void RKXMLAppendLinkStyle(TQXMLDocument* document, NSString* link) {
    document->pushElement(RKXMLStyleElementName);
    document->appendElement_containingString(RKXMLValueElementName, link)
        ->setAttribute_string(RKXMLKeyAttributeName, RKXMLLinkStyleKey);
    document->popElement();
}

NSString* RKXMLCellReferenceOfElement(TQXMLElement* element) {
    return element ? element->attributeNamed(RKXMLReferenceIdentifierAttributeName) : nullptr;
}

void RKXMLRewriteCellReferences(TQXMLElement* element, RKXMLCellReferenceMapper mapper, void* context) {
    if (!element || !mapper)
        return;
    // Lives on the stack, so it serves only while the walk below is running.
    CellRewriting rewriting{mapper, context};
    element->applyFunction_context(rewriteCell, &rewriting);
}

void RKXMLAppendRunText(RKXMLReadingState* state, NSString* literal) {
    if (!literal)
        return;
    state->text->appendString(literal);
    NSString* link = state->link;
    if (!link || link->length() == 0)
        return;
    NSRange shown = TQMRangeOfURLInRange(literal, NSMakeRange(0, literal->length()));
    if (shown.location != NSNotFound) {
        Ref<NSString> url = TQRegularExpression_TQMURLs::urlStringFromString(literal->substringWithRange(shown));
        if (url && url->isEqualToString(link))
            return;
    }
    state->text->appendString(NSString::stringWithFormat(NS(" <%@>"), shownLink(link)));
}

Ref<NSString> RKXMLCopyPlainTextOfTextElement(TQXMLElement* textElement, NSMutableArray* cells) {
    TreeReading reading;
    reading.cells = cells;
    if (textElement)
        textElement->applyFunction_context(readElement, &reading);
    // Together with the line feeds between paragraphs this gives one for each paragraph, and none
    // for a note without paragraphs, which reads as empty.
    if (reading.started)
        reading.state.text->appendString(NS("\n"));
    return reading.state.text;
}
