// Feeds arbitrary bytes to the XML push parser, as a document and with elements handed over as
// bytes. Whatever parses must write back as XML that parses again and writes the same bytes (the
// library may split text runs differently, so the trees themselves may differ in how text is
// cut into children), and every handed-over element must be a whole tag run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLUnparsedElement.h"

namespace {

// Hands over the elements whose names begin with "t", and skips those beginning with "s".
class HandingOverDocument : public TQXMLDocument {
public:
    int32_t parser_behaviorForElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname,
                                                                              NSArray*, NSArray*) override {
        std::u16string_view name = qname->name()->characters();
        if (name.starts_with(u"t"))
            return TQXMLParserElementBehaviorHandOver;
        return name.starts_with(u"s") ? TQXMLParserElementBehaviorSkip : TQXMLParserElementBehaviorParse;
    }
    void parser_endUnparsedElementWithQName_identifier_contents(TQXMLParser* parser, TQXMLQName* qname,
                                                               NSString* identifier, NSData* contents) override {
        std::string_view bytes = contents->view();
        if (bytes.size() < 3 || bytes.front() != '<' || bytes.back() != '>')
            std::abort();
        TQXMLDocument::parser_endUnparsedElementWithQName_identifier_contents(parser, qname, identifier, contents);
    }
};

void roundTrip(NSData* input) {
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(input, nullptr, nullptr))
        return;
    Ref<NSData> written = document->xmlData(nullptr);
    if (!written)
        return;  // a name the declared encoding cannot write
    auto reread = make<TQXMLDocument>();
    if (!reread->initWithData_whitespaceBehavior_error(written, nullptr, nullptr))
        std::abort();
    Ref<NSData> rewritten = reread->xmlData(nullptr);
    if (!rewritten || !rewritten->isEqualToData(written))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSData> input = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    roundTrip(input);
    auto handingOver = make<HandingOverDocument>();
    if (handingOver->initWithData_whitespaceBehavior_defaultWhitespaceBehavior_error(
            input, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(), TQXMLWhitespaceBehaviorTypeIgnore, nullptr))
        handingOver->xmlData(nullptr);
    return 0;
}
