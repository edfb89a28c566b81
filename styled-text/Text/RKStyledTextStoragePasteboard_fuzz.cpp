// Reads arbitrary bytes as styled-text pasteboard data, as another program may put there. The
// read never raises: it gives a storage or nothing, and a storage it gives is pasteboard data
// again.
#include <cstddef>
#include <cstdint>

#include "platform/Foundation/NSData.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Text/RKStyledTextStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<RKStyleContext> context = RKStyleContext::contextWithUndoManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    Ref<RKStyle> base = RKStyle::styleWithContext(context);
    Ref<RKStyledTextStorage> pasted = RKStyledTextStorage::initFromXMLPasteboardData_baseStyle_attachmentOwner(
        NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)), base, nullptr);
    if (pasted && !pasted->xmlPasteboardData())
        __builtin_trap();
    pasted = nullptr;
    context->invalidate();
    return 0;
}
