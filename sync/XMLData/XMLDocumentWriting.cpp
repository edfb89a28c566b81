/*
 * Writes XML through one set of functions that serve two kinds of document: one that streams its
 * output and one that builds an element tree. Each call tests the document's type and either
 * forwards to the stream or edits the tree, so callers need not know which they hold. Elements
 * nest by push and pop, and attributes go to the element currently open, before its content. Dates
 * become fixed-width UTC text on the streaming path.
 */
#include "sync/XMLData/XMLDocumentWriting.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/OpenStepExtensions/CivilDays.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/XML/TQXMLDocument.h"
#include "sync/XMLData/XMLStreamingDocument.h"

namespace {

XMLStreamingDocument* streaming(TQXMLDocument* document) { return cast<XMLStreamingDocument>(document); }

// Seconds from 1970 to the reference date, 2001-01-01T00:00:00Z.
constexpr int64_t kReferenceDateUnixSeconds = 978307200;

// Fills exactly count characters from the right, padding with zeros and adding no terminator: 7
// with count 3 gives "007". The value must not be negative, and digits beyond count are dropped
// from the left.
void writeDigits(char* out, int value, int count) {
    for (int index = count - 1; index >= 0; --index, value /= 10)
        out[index] = static_cast<char>('0' + value % 10);
}

}  // namespace

// Writes 24 characters without a terminator and returns 24, or returns 0 and leaves out untouched
// when the date is outside the range handled here. A NaN interval also yields 0, because the range
// test is a negated comparison.
size_t XMLDateText(NSDate* date, char* out) {
    double interval = date->timeIntervalSinceReferenceDate();
    // 1970 up to the last years of four digits: the calendar is the proleptic Gregorian one there.
    if (!(interval >= -double(kReferenceDateUnixSeconds) && interval < 2.5e11))
        return 0;
    // Floor, not truncation, keeps the fraction non-negative before 2001: -0.25 becomes whole -1
    // plus 750 milliseconds.
    double whole = std::floor(interval);
    // Halves go to the even neighbour, as the platform's rounding does.
    int milliseconds = static_cast<int>(std::nearbyint((interval - whole) * 1000.0));
    int64_t seconds = static_cast<int64_t>(whole) + kReferenceDateUnixSeconds;
    // Rounding can reach a full second: 0.9996 gives 1000, which would not fit three digits. The
    // carry comes before the split into days so that it can also roll over midnight.
    if (milliseconds == 1000) {
        seconds += 1;
        milliseconds = 0;
    }
    // The lower bound above keeps seconds at zero or more, so plain division rounds down to the
    // right day.
    int64_t days = seconds / 86400;
    int secondOfDay = static_cast<int>(seconds - days * 86400);
    const auto [year, month, day] = tq_civil::civilDateOfDays(days);
    if (year > 9999)
        return 0;
    // The template supplies the separators; the calls below overwrite only its zeros.
    std::memcpy(out, "0000-00-00T00:00:00.000Z", 24);
    writeDigits(out, static_cast<int>(year), 4);
    writeDigits(out + 5, month, 2);
    writeDigits(out + 8, day, 2);
    // For example, second 3725 of the day gives 01, 02 and 05.
    writeDigits(out + 11, secondOfDay / 3600, 2);
    writeDigits(out + 14, secondOfDay / 60 % 60, 2);
    writeDigits(out + 17, secondOfDay % 60, 2);
    writeDigits(out + 20, milliseconds, 3);
    return 24;
}

void XMLDocumentPushElement(TQXMLDocument* document, NSString* name) {
    if (auto* stream = streaming(document))
        stream->openElement(name);
    else
        document->pushElement(name);
}

void XMLDocumentPopElement(TQXMLDocument* document) {
    if (auto* stream = streaming(document))
        stream->closeElement();
    else
        document->popElement();
}

void XMLDocumentPushElementOmittedWhenEmpty(TQXMLDocument* document, NSString* name) {
    if (auto* stream = streaming(document))
        stream->openElementOmittedWhenEmpty(name);
    else
        document->pushElement(name);
}

// Must match a push made with the omitting variant, since a stream is told at opening that the
// element may be dropped, while the tree decides here.
void XMLDocumentPopElementOmittedWhenEmpty(TQXMLDocument* document) {
    if (auto* stream = streaming(document)) {
        stream->closeElement();
        return;
    }
    // The reference keeps the element alive after the pop, when its parent has become the top. An
    // element with no parent on the stack stays.
    Ref<TQXMLElement> element = document->topElement();
    document->popElement();
    if (element && element->childrenCount() == 0 && document->topElement())
        document->topElement()->removeChild(element);
}

void XMLDocumentSetAttribute(TQXMLDocument* document, NSString* name, NSString* value) {
    if (auto* stream = streaming(document))
        stream->writeAttribute(name, value);
    else
        document->setAttribute_string(name, value);
}

void XMLDocumentAppendEmptyElement(TQXMLDocument* document, NSString* name) {
    XMLDocumentPushElement(document, name);
    XMLDocumentPopElement(document);
}

void XMLDocumentAppendElementWithAttribute(TQXMLDocument* document, NSString* name, NSString* attributeName,
                                           NSString* attributeValue) {
    XMLDocumentPushElement(document, name);
    XMLDocumentSetAttribute(document, attributeName, attributeValue);
    XMLDocumentPopElement(document);
}

void XMLDocumentAppendElementWithString(TQXMLDocument* document, NSString* name, NSString* text) {
    auto* stream = streaming(document);
    if (!stream) {
        document->appendElement_containingString(name, text);
        return;
    }
    stream->openElement(name);
    stream->writeText(text);
    stream->closeElement();
}

void XMLDocumentAppendElementWithInteger(TQXMLDocument* document, NSString* name, int32_t value) {
    auto* stream = streaming(document);
    if (!stream) {
        document->appendElement_containingInteger(name, value);
        return;
    }
    char digits[16];
    // The longest value, -2147483648, takes 11 characters. No terminator is written, so the length
    // is passed along.
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    stream->openElement(name);
    stream->writeText(digits, static_cast<size_t>(end - digits));
    stream->closeElement();
}

void XMLDocumentAppendElementWithDate(TQXMLDocument* document, NSString* name, NSDate* date, NSString* attributeName,
                                      int32_t attributeValue) {
    auto* stream = streaming(document);
    if (!stream) {
        TQXMLElement* element = document->appendElement_containingDate(name, date);
        if (element && attributeName)
            element->setAttribute_string(attributeName, NSString::stringWithFormat(NS("%d"), attributeValue));
        return;
    }
    stream->openElement(name);
    // The attribute has to precede the text, as it belongs in the start tag.
    if (attributeName) {
        char digits[16];
        char* end = std::to_chars(digits, digits + sizeof digits, attributeValue).ptr;
        stream->writeAttribute(attributeName, digits, static_cast<size_t>(end - digits));
    }
    char text[24];
    // A null date leaves the element without text; a date that XMLDateText declines falls back to
    // xmlString.
    if (size_t length = date ? XMLDateText(date, text) : 0)
        stream->writeText(text, length);
    else if (date)
        stream->writeText(xmlString(date));
    stream->closeElement();
}

// Only the streaming branch can report failure through the result and outError.
bool XMLDocumentAppendNode(TQXMLDocument* document, NSObject* node, Ref<NSError>* outError) {
    if (auto* stream = streaming(document))
        return stream->writeNode(node, outError);
    if (TQXMLElement* top = document->topElement())
        top->appendChild(node);
    return true;
}
