// Feeds arbitrary bytes to the XML pull reader and walks whatever it accepts, choosing at each
// element (from the input's own bytes) whether to open it, skip it or read it whole.
#include <cstddef>
#include <cstdint>

#include "foundation/XML/TQXMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    auto reader = make<TQXMLReader>();
    if (!reader->initWithData_error(NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)), nullptr))
        return 0;
    // Elements opened and not yet closed; an element skipped or read whole leaves it unchanged.
    int depth = 0;
    // The cap ends the walk whatever the reader reports: 10 input bytes allow at most 56 steps,
    // and closing an element uses one too.
    for (size_t step = 0; step < 4 * size + 16; ++step) {
        TQXMLQName* name = nullptr;
        if (!reader->findNextElement_error(&name, nullptr))
            return 0;
        // Success without a name means the current level has no further element: at depth 0 the
        // walk is over, otherwise the parent is closed and the search goes on after it.
        if (!name) {
            if (depth == 0 || !reader->closeElement(nullptr))
                return 0;
            --depth;
            continue;
        }
        Ref<NSDictionary> attributes;
        Ref<NSString> text;
        bool value;
        bool moved = true;
        // The input's bytes are reused in a cycle, which is why empty input returned early. A
        // first byte of '<' is 60, and 60 % 6 is 0, so such input begins by opening its first
        // element.
        switch (data[step % size] % 6) {
        case 0:
            moved = reader->openElement(nullptr);
            depth += moved;
            break;
        case 1: moved = reader->skipCurrentElement(nullptr); break;
        case 2: moved = reader->copyStringContentsToEndOfElement_error(&text, nullptr); break;
        case 3: moved = reader->copyUTF8ElementData(nullptr) != nullptr; break;
        case 4: moved = reader->readBoolContentsOfElement_defaultValue_error(&value, false, nullptr); break;
        default:
            (void)reader->copyAttributes_error(&attributes, nullptr);
            (void)reader->copyNamespaceDeclarations_error(&attributes, nullptr);
            moved = reader->skipCurrentElement(nullptr);
            break;
        }
        if (!moved)
            return 0;
    }
    return 0;
}
