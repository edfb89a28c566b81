// Reads arbitrary bytes as the XML of a style context (a registry and named styles inside an
// enclosing element), as archives from other documents arrive. Whatever the bytes, the read
// either raises one of its documented errors or gives a context whose styles answer their
// values, make font descriptors and paragraph styles of them, and write themselves out again.
#include <cstddef>
#include <cstdint>

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSException.h"
#include "styled-text/Style/RKNamedStyleList.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)),
                                                         nullptr, nullptr))
        return 0;
    Ref<TQXMLCursor> cursor = document->cursor();
    NSObject* child = cursor->nextChild();
    while (child && !cast<TQXMLElement>(child))
        child = cursor->nextChild();
    if (!child)
        return 0;
    cursor->openElement();
    Ref<RKStyleContext> context;
    try {
        context = RKStyleContext::contextFromXML(cursor, nullptr, nullptr, nullptr, nullptr, nullptr);
    } catch (const NSException&) {
        return 0;
    }
    for (const Ref<RKNamedStyle>& style : context->namedStyleList()->namedStyles()) {
        style->copyEffectiveAttributeValues();
        // Archived values reach the text system unchecked: the tab stops' text is parsed and
        // every length clamped here.
        style->newParagraphStyle();
        style->newFontDescriptor();
    }
    auto written = make<TQXMLDocument>();
    if (written->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            NS("styles"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr)) {
        context->appendXML_saveType(written, 0);
        written->xmlData(nullptr);
    }
    context->invalidate();
    return 0;
}
