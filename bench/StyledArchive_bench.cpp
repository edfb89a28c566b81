// The styled-text XML against libxml2 doing the same work, in the same run.
//
// The text: 1 MB of 10,000 runs, each inheriting one of 5 named styles and most with a size of
// their own, and 100 attachment cells among them.
// StyledTextWrite: the text written as XML (styles relative to the base style, cells, the bytes)
// against libxml2's xmlTextWriter writing the same elements, attributes and texts to memory from
// the same runs of the same text.
// StyledTextRead: those bytes read into a styled storage (parsed, every run's style read and
// turned into text attributes) against libxml2 parsing the same bytes into a tree and reading the
// tree into the same attributed string.
// The figures that matter are the ratios printed at the end, medians of five repetitions.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKNamedStyleList.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Text/Attachments/RKTextAttachment.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

constexpr NSUInteger runCount = 10000;
constexpr NSUInteger runLength = 100;
constexpr NSUInteger namedStyleCount = 5;
constexpr NSUInteger attachmentEvery = runCount / 100;

struct StyleWorld {
    Ref<NSUndoManager> undo = make<NSUndoManager>();
    Ref<RKStyleContext> context = RKStyleContext::contextWithUndoManager(undo, nullptr, nullptr, nullptr, nullptr);
    Ref<RKStyle> base = RKStyle::styleWithContext(context);
    std::vector<Ref<RKNamedStyle>> named;
    StyleWorld() {
        for (NSUInteger i = 0; i < namedStyleCount; ++i) {
            Ref<RKNamedStyle> style =
                context->namedStyleList()->addNamedStyle(NSString::stringWithFormat(NS("Style %lu"), i));
            style->setValue_forAttribute(NSNumber::numberWithDouble(10 + double(i)), RKFontSizeStyleAttribute);
            named.push_back(style);
        }
    }
    ~StyleWorld() {
        undo->removeAllActions();
        context->invalidate();
    }
};

// The attachments stand for web pages, so that their cells need no files.
struct Owner : RKTextAttachmentOwner {
    void addTextAttachment(RKTextAttachment*) override {}
    void removeTextAttachment(RKTextAttachment*) override {}
    NSUndoManager* undoManager() override { return nullptr; }
    Ref<NSString> containingPathForAttachment(RKTextAttachment*) override { return nullptr; }
    RKVariableManager* variableManagerForAttachment(RKTextAttachment*) override { return nullptr; }
    RKStyle* baseStyleForAttachment(RKTextAttachment*) override { return nullptr; }
};

// The characters first and then each run's attributes, since inserting run by run would copy
// the runs each time.
Ref<NSAttributedString> styledText(StyleWorld& world, Owner* owner) {
    std::u16string characters;
    std::vector<std::pair<NSRange, Ref<NSDictionary>>> runs;
    for (NSUInteger i = 0; i < runCount; ++i) {
        Ref<RKStyle> run = RKStyle::styleWithContext(world.context, NSArray::arrayWithObject(world.base));
        run->addInheritedStyle(world.named[i % namedStyleCount]);
        if (i % 3)
            run->setValue_forAttribute(NSNumber::numberWithDouble(12 + double(i % 7)), RKFontSizeStyleAttribute);
        Ref<NSDictionary> attributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(run);
        if (i % attachmentEvery == 0) {
            Ref<RKTextAttachment> attachment = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
                nullptr, NSURL::URLWithString(NSString::stringWithFormat(NS("https://example.com/page%lu.html"), i)),
                owner, nullptr);
            Ref<NSMutableDictionary> withAttachment = NSMutableDictionary::dictionaryWithDictionary(attributes);
            withAttachment->setObject_forKey(attachment, WJAttachmentAttributeName);
            runs.emplace_back(NSMakeRange(NSUIntegerFromSize(characters.size()), 1), withAttachment);
            characters.push_back(u'\uFFFC');
        }
        runs.emplace_back(NSMakeRange(NSUIntegerFromSize(characters.size()), runLength), attributes);
        characters.append(runLength - 1, u'x');
        characters.push_back(i % 10 == 9 ? u'\n' : u'.');
    }
    auto text = make<NSMutableAttributedString>(NSString::stringWithUTF16(std::move(characters)));
    for (const auto& [range, attributes] : runs)
        text->setAttributes_range(attributes, range);
    return text;
}

Ref<NSData> writtenBytes(RKStyledTextStorage* storage) {
    auto document = make<TQXMLDocument>();
    if (!document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            NS("doc"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr))
        std::abort();
    storage->appendXML_attachmentArchiveContext(document, nullptr);
    return document->xmlData(nullptr);
}

// Both sides convert the characters of each run: UTF-16 in the text, UTF-8 in the XML.
void appendUTF8(std::string& out, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size())
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (unit < 0x80) {
            out += char(unit);
        } else if (unit < 0x800) {
            out += char(0xC0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            out += char(0xE0 | (unit >> 12));
            out += char(0x80 | ((unit >> 6) & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        } else {
            out += char(0xF0 | (unit >> 18));
            out += char(0x80 | ((unit >> 12) & 0x3F));
            out += char(0x80 | ((unit >> 6) & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        }
    }
}

void replayElement(xmlTextWriterPtr writer, xmlNodePtr element) {
    xmlTextWriterStartElement(writer, element->name);
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        xmlTextWriterWriteAttribute(writer, attribute->name, attribute->children->content);
    for (xmlNodePtr node = element->children; node; node = node->next) {
        if (node->type == XML_TEXT_NODE)
            xmlTextWriterWriteString(writer, node->content);
        else if (node->type == XML_ELEMENT_NODE)
            replayElement(writer, node);
    }
    xmlTextWriterEndElement(writer);
}

xmlNodePtr firstElement(xmlNodePtr node) {
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

bool named(xmlNodePtr node, const char* name) {
    return node && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// libxml2's writer writes the same elements from the same text: it walks the text's lines and,
// within each, its runs of attributes as ours does, and converts and writes each run's characters.
// What our side derives from a run's attributes (its style, or the cell of its attachment) it
// takes from the parsed reference, in the same order.
void writeWithLibXML2(xmlTextWriterPtr writer, NSAttributedString* string, xmlNodePtr text) {
    std::u16string_view characters = string->characters();
    std::string utf8;
    xmlTextWriterStartElement(writer, BAD_CAST "text");
    xmlNodePtr paragraph = firstElement(text->children);
    for (size_t position = 0; paragraph; paragraph = firstElement(paragraph->next)) {
        size_t lineEnd = std::min(characters.find(u'\n', position), characters.size());
        xmlTextWriterStartElement(writer, BAD_CAST "p");
        xmlNodePtr run = firstElement(paragraph->children);
        for (NSUInteger runStart = NSUIntegerFromSize(position); runStart < lineEnd; run = firstElement(run->next)) {
            NSRange range{0, 0};
            string->attributesAtIndex_longestEffectiveRange_inRange(
                runStart, &range, NSMakeRange(runStart, NSUIntegerFromSize(lineEnd) - runStart));
            NSUInteger runEnd = std::min<NSUInteger>(NSMaxRange(range), NSUIntegerFromSize(lineEnd));
            xmlTextWriterStartElement(writer, BAD_CAST "run");
            xmlNodePtr child = firstElement(run->children);
            if (named(child, "style")) {
                replayElement(writer, child);
                child = firstElement(child->next);
            }
            xmlTextWriterStartElement(writer, BAD_CAST "lit");
            if (xmlNodePtr cell = firstElement(child->children)) {
                replayElement(writer, cell);
            } else {
                utf8.clear();
                appendUTF8(utf8, characters.substr(runStart, runEnd - runStart));
                xmlTextWriterWriteString(writer, BAD_CAST utf8.c_str());
            }
            xmlTextWriterEndElement(writer);
            xmlTextWriterEndElement(writer);
            runStart = runEnd;
        }
        xmlTextWriterEndElement(writer);
        position = lineEnd + 1;
    }
    xmlTextWriterEndElement(writer);
}

// Made once: writing leaves the text as it was, and reading makes storages of its own.
struct Scene {
    StyleWorld world;
    Owner owner;
    Ref<RKStyledTextStorage> storage;
    // A copy of the runs our storage holds, which the baseline walks.
    Ref<NSAttributedString> text;
    Ref<NSData> bytes;
    Scene() {
        storage = RKStyledTextStorage::initWithAttributedString_baseStyle(styledText(world, &owner), world.base);
        text = Ref<NSAttributedString>(make<NSMutableAttributedString>(storage.get()));
        bytes = writtenBytes(storage);
    }
};

Scene& scene() {
    static Scene* const made = new Scene;
    return *made;
}

void writeOurs(benchmark::State& state) {
    for (auto _ : state) {
        Ref<NSData> bytes;
        state.SetIterationTime(vorn_bench::secondsOf([&] { bytes = writtenBytes(scene().storage); }));
        if (!bytes || bytes->length() < runCount * runLength)
            std::abort();
    }
}

void writeLibXML2(benchmark::State& state) {
    Ref<NSData> bytes = scene().bytes;
    xmlDocPtr tree = xmlReadMemory(reinterpret_cast<const char*>(bytes->bytes()), int(bytes->length()), nullptr,
                                   nullptr, XML_PARSE_NONET);
    for (auto _ : state) {
        xmlBufferPtr buffer = xmlBufferCreate();
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
            xmlTextWriterStartDocument(writer, "1.0", "utf-8", "no");
            xmlTextWriterStartElement(writer, BAD_CAST "doc");
            writeWithLibXML2(writer, scene().text, firstElement(xmlDocGetRootElement(tree)->children));
            xmlTextWriterEndDocument(writer);
            xmlFreeTextWriter(writer);
        }));
        // The same bytes as ours, but for how the two write the declaration.
        std::string written(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
        std::string_view expected = scene().bytes->view();
        if (written.substr(written.find("<doc>")).find(expected.substr(expected.find("<doc>"))) != 0)
            std::abort();
        xmlBufferFree(buffer);
    }
    xmlFreeDoc(tree);
}

// Our side's reading: the bytes parsed, and the text element under the root read.
Ref<RKStyledTextStorage> readStorage(NSData* bytes) {
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(bytes, nullptr, nullptr))
        std::abort();
    Ref<TQXMLCursor> cursor = document->cursor();
    cursor->nextChild();
    cursor->openElement();
    return RKStyledTextStorage::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
        cursor, scene().world.base, nullptr, 0);
}

// What our side reads, which the baseline must read too.
NSAttributedString* ourReading() {
    static NSAttributedString* const read =
        immortal(Ref<NSAttributedString>(make<NSMutableAttributedString>(readStorage(scene().bytes).get())));
    return read;
}

void readOurs(benchmark::State& state) {
    Ref<NSData> bytes = scene().bytes;
    for (auto _ : state) {
        Ref<RKStyledTextStorage> read;
        state.SetIterationTime(vorn_bench::secondsOf([&] { read = readStorage(bytes); }));
        // The cells of web pages come back as linked text of their names.
        if (read->length() < runCount * runLength)
            std::abort();
    }
}

// A run's style element as text, which finds the attributes that style stands for.
void appendFingerprint(std::string& fingerprint, xmlNodePtr node) {
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE) {
            fingerprint += '"';
            fingerprint += reinterpret_cast<const char*>(node->content);
        } else if (node->type == XML_ELEMENT_NODE) {
            fingerprint += '<';
            fingerprint += reinterpret_cast<const char*>(node->name);
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                fingerprint += ' ';
                fingerprint += reinterpret_cast<const char*>(attribute->name);
                fingerprint += '=';
                fingerprint += reinterpret_cast<const char*>(attribute->children->content);
                fingerprint += '\0';
            }
            appendFingerprint(fingerprint, node->children);
            fingerprint += '>';
        }
    }
}

// The text attributes each distinct style element of the bytes stands for, as our reader makes
// them; the empty fingerprint stands for a run without one.
std::unordered_map<std::string, Ref<NSDictionary>> attributesOfStyles(xmlDocPtr tree) {
    std::unordered_map<std::string, Ref<NSDictionary>> attributes;
    auto attributesOf = [](const std::string& style) {
        std::string xml = "<doc><text><p><run>" + style + "<lit>x</lit></run></p></text></doc>";
        Ref<RKStyledTextStorage> read =
            readStorage(NSData::dataWithBytes_length(xml.data(), NSUIntegerFromSize(xml.size())));
        return Ref<NSDictionary>(read->attributesAtIndex_effectiveRange(0, nullptr));
    };
    attributes[""] = attributesOf("");
    xmlNodePtr text = firstElement(xmlDocGetRootElement(tree)->children);
    for (xmlNodePtr paragraph = firstElement(text->children); paragraph; paragraph = firstElement(paragraph->next)) {
        for (xmlNodePtr run = firstElement(paragraph->children); run; run = firstElement(run->next)) {
            xmlNodePtr style = firstElement(run->children);
            if (!named(style, "style"))
                continue;
            std::string fingerprint;
            appendFingerprint(fingerprint, style->children);
            if (attributes.count(fingerprint))
                continue;
            xmlBufferPtr buffer = xmlBufferCreate();
            xmlNodeDump(buffer, tree, style, 0, 0);
            attributes[fingerprint] = attributesOf(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
            xmlBufferFree(buffer);
        }
    }
    return attributes;
}

std::u16string utf16Of(const xmlChar* utf8) {
    std::u16string out;
    for (const xmlChar* at = utf8; *at;) {
        uint32_t code = *at++;
        int following = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (following)
            code &= 0x3F >> following;
        for (; following > 0 && *at; --following)
            code = (code << 6) | (*at++ & 0x3F);
        if (code >= 0x10000) {
            out += char16_t(0xD800 + ((code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += char16_t(code);
        }
    }
    return out;
}

// libxml2 parses the bytes into a tree, and the tree is read into the same attributed string as
// ours makes: each run's style found by its element's text, each literal converted and appended
// with the run's attributes, a line feed between paragraphs, and the cells of web pages as text of
// their names linked to their pages.
Ref<NSMutableAttributedString> readWithLibXML2(xmlDocPtr tree,
                                               const std::unordered_map<std::string, Ref<NSDictionary>>& styles) {
    auto read = make<NSMutableAttributedString>();
    NSDictionary* current = styles.at("").get();
    std::string fingerprint;
    xmlNodePtr text = firstElement(xmlDocGetRootElement(tree)->children);
    for (xmlNodePtr paragraph = firstElement(text->children); paragraph; paragraph = firstElement(paragraph->next)) {
        if (paragraph != firstElement(text->children))
            appendString_attributes(read, NS("\n"), current);
        for (xmlNodePtr run = firstElement(paragraph->children); run; run = firstElement(run->next)) {
            xmlNodePtr child = firstElement(run->children);
            fingerprint.clear();
            if (named(child, "style")) {
                appendFingerprint(fingerprint, child->children);
                child = firstElement(child->next);
            }
            current = styles.at(fingerprint).get();
            for (xmlNodePtr node = child->children; node; node = node->next) {
                if (node->type == XML_TEXT_NODE) {
                    appendString_attributes(read, NSString::stringWithUTF16(utf16Of(node->content)), current);
                } else if (named(node, "cell")) {
                    xmlChar* href = xmlGetProp(node, BAD_CAST "href");
                    xmlChar* name = xmlGetProp(node, BAD_CAST "name");
                    Ref<NSMutableDictionary> linked = NSMutableDictionary::dictionaryWithDictionary(current);
                    linked->setObject_forKey(NSURL::URLWithString(NSString::stringWithUTF16(utf16Of(href))),
                                             WJLinkAttributeName);
                    read->appendAttributedString(
                        make<NSMutableAttributedString>(NSString::stringWithUTF16(utf16Of(name)), linked));
                    xmlFree(href);
                    xmlFree(name);
                }
            }
        }
    }
    return read;
}

void readLibXML2(benchmark::State& state) {
    Ref<NSData> bytes = scene().bytes;
    xmlDocPtr reference = xmlReadMemory(reinterpret_cast<const char*>(bytes->bytes()), int(bytes->length()), nullptr,
                                        nullptr, XML_PARSE_NONET);
    const std::unordered_map<std::string, Ref<NSDictionary>> styles = attributesOfStyles(reference);
    xmlFreeDoc(reference);
    for (auto _ : state) {
        xmlDocPtr tree = nullptr;
        Ref<NSMutableAttributedString> read;
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            tree = xmlReadMemory(reinterpret_cast<const char*>(bytes->bytes()), int(bytes->length()), nullptr, nullptr,
                                 XML_PARSE_NONET);
            read = readWithLibXML2(tree, styles);
        }));
        if (!read->isEqualToAttributedString(ourReading()))
            std::abort();
        xmlFreeDoc(tree);
    }
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    const auto timed = vorn_bench::manuallyTimed(1, 5);
    timed(benchmark::RegisterBenchmark("StyledTextWrite/Ours", writeOurs));
    timed(benchmark::RegisterBenchmark("StyledTextWrite/LibXML2", writeLibXML2));
    timed(benchmark::RegisterBenchmark("StyledTextRead/Ours", readOurs));
    timed(benchmark::RegisterBenchmark("StyledTextRead/LibXML2", readLibXML2));
    vorn_bench::RatioReporter reporter(
        {{"a 1 MB styled text of 10,000 runs, 5 named styles and 100 cells written as XML", "StyledTextWrite/Ours",
          "StyledTextWrite/LibXML2", "libxml2's xmlTextWriter writing the same elements from the same runs", 2},
         {"the same XML read into a styled storage", "StyledTextRead/Ours", "StyledTextRead/LibXML2",
          "libxml2 parsing the same bytes into a tree read into the same runs", 3}});
    return vorn_bench::runRegistered(reporter);
}
