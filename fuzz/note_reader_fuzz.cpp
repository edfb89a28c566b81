// Reads arbitrary bytes as a note, as the model does with a note from another device: what reads
// as a note must give its plain text and cells, and must write back into bytes that read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/RKXMLText.h"
#include "model/TQMContentsXML.h"
#include "model/TQMNamedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSData> bytes = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    TQXMLWhitespaceBehavior* behavior =
        size % 2 ? TQMContentsReadableWhitespaceBehavior() : TQMContentsCompactWhitespaceBehavior();
    Ref<TQXMLElement> note = TQMNamedObject::noteXMLElementFromData_whitespaceBehavior(bytes, behavior);
    if (!note)
        return 0;
    auto cells = NSMutableArray::array();
    (void)RKXMLCopyPlainTextOfTextElement(note, cells);
    Ref<NSData> written = TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(note, behavior);
    if (!written || !TQMNamedObject::noteXMLElementFromData_whitespaceBehavior(written, behavior))
        abort();
    return 0;
}
