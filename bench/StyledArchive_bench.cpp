// The styled-text XML against libxml2 doing the same work, in the same run.
//
// The text: 1 MB of 10,000 runs, each inheriting one of 5 named styles and most with a size of
// their own, and 100 attachment cells among them.
// StyledTextWrite: the text written as XML (styles relative to the base style, cells, the bytes)
// against libxml2's xmlTextWriter writing the same elements, attributes and texts to memory.
// StyledTextRead: those bytes read into a styled storage (parsed, every run's style read and
// turned into text attributes) against libxml2 parsing the same bytes into a tree.
// The figures that matter are the ratios printed at the end, medians of five repetitions.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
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

// libxml2's writer replays the elements our document holds.
void replay(xmlTextWriterPtr writer, xmlNodePtr node) {
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE) {
            xmlTextWriterWriteString(writer, node->content);
        } else if (node->type == XML_ELEMENT_NODE) {
            xmlTextWriterStartElement(writer, node->name);
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                xmlTextWriterWriteAttribute(writer, attribute->name, attribute->children->content);
            replay(writer, node->children);
            xmlTextWriterEndElement(writer);
        }
    }
}

// Made once: writing leaves the text as it was, and reading makes storages of its own.
struct Scene {
    StyleWorld world;
    Owner owner;
    Ref<RKStyledTextStorage> storage;
    Ref<NSData> bytes;
    Scene() {
        storage = RKStyledTextStorage::initWithAttributedString_baseStyle(styledText(world, &owner), world.base);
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
            replay(writer, xmlDocGetRootElement(tree));
            xmlTextWriterEndDocument(writer);
            xmlFreeTextWriter(writer);
        }));
        if (xmlBufferLength(buffer) < int(runCount * runLength))
            std::abort();
        xmlBufferFree(buffer);
    }
    xmlFreeDoc(tree);
}

void readOurs(benchmark::State& state) {
    Ref<NSData> bytes = scene().bytes;
    for (auto _ : state) {
        Ref<RKStyledTextStorage> read;
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            auto document = make<TQXMLDocument>();
            if (!document->initWithData_whitespaceBehavior_error(bytes, nullptr, nullptr))
                std::abort();
            Ref<TQXMLCursor> cursor = document->cursor();
            cursor->nextChild();
            cursor->openElement();
            read = RKStyledTextStorage::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
                cursor, scene().world.base, nullptr, 0);
        }));
        // The cells of web pages come back as linked text of their names.
        if (read->length() < runCount * runLength)
            std::abort();
    }
}

void readLibXML2(benchmark::State& state) {
    Ref<NSData> bytes = scene().bytes;
    for (auto _ : state) {
        xmlDocPtr tree = nullptr;
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            tree = xmlReadMemory(reinterpret_cast<const char*>(bytes->bytes()), int(bytes->length()), nullptr, nullptr,
                                 XML_PARSE_NONET);
        }));
        if (!tree)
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
          "StyledTextWrite/LibXML2", "libxml2's xmlTextWriter writing the same elements", 2},
         {"the same XML read into a styled storage", "StyledTextRead/Ours", "StyledTextRead/LibXML2",
          "libxml2 parsing the same bytes into a tree", 3}});
    return vorn_bench::runRegistered(reporter);
}
