// Reads arbitrary bytes as a document holding styled text, as notes and archives from other
// programs arrive: into a plain attributed string with each style behaviour and into a styled
// storage. Whatever the bytes, the read raises only its documented errors, and what it gives
// writes itself out and reads back.
#include <cstddef>
#include <cstdint>

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSException.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Text/NSAttributedString+RKXML.h"
#include "styled-text/Text/RKStyledTextStorage.h"

namespace {

Ref<NSString> readThrough(NSData* data, RKStyle* base, RKStyleUnarchiveBehavior behavior) {
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(data, nullptr, nullptr))
        return nullptr;
    Ref<TQXMLCursor> cursor = document->cursor();
    if (!NSMutableAttributedString_RKXML::canCreateFromNextChildXML(cursor))
        cursor = make<TQXMLCursor>(document, document->rootElement());
    try {
        Ref<NSMutableAttributedString> text =
            NSMutableAttributedString_RKXML::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
                cursor, base, nullptr, behavior);
        return text->string();
    } catch (const NSException&) {
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<RKStyleContext> context = RKStyleContext::contextWithUndoManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    Ref<RKStyle> base = RKStyle::styleWithContext(context);
    Ref<NSData> bytes = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    for (RKStyleUnarchiveBehavior behavior :
         {RKStyleUnarchiveKeepStyles, RKStyleUnarchiveDiscardStyles, RKStyleUnarchiveKeepStylesAndBookkeeping})
        readThrough(bytes, base, behavior);

    auto document = make<TQXMLDocument>();
    if (document->initWithData_whitespaceBehavior_error(bytes, nullptr, nullptr)) {
        Ref<TQXMLCursor> cursor = document->cursor();
        try {
            Ref<RKStyledTextStorage> storage =
                RKStyledTextStorage::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
                    cursor, base, nullptr, RKStyleUnarchiveKeepStyles);
            auto written = make<TQXMLDocument>();
            if (written->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
                    NS("doc"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr)) {
                storage->appendXML_attachmentArchiveContext(written, nullptr);
                // What we write we must read.
                Ref<NSData> again = written->xmlData(nullptr);
                if (!again || !readThrough(again, base, RKStyleUnarchiveKeepStyles))
                    __builtin_trap();
            }
        } catch (const NSException&) {
        }
    }
    context->invalidate();
    return 0;
}
