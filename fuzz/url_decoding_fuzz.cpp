// Decodes arbitrary URL text and raw bytes. The input's bytes are both the characters of a URL
// (each byte one character, with bytes from 0xF0 up standing for byte characters) and the bytes
// the fast decoder reads in small chunks. Decoding must stay within its buffers, and what
// percent decoding gives must encode to text that decodes to it again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"
#include "foundation/CoreFoundationExtensions/TQFastStringDecoder.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"

namespace {

void decodeInChunks(CFStringEncoding encoding, const uint8_t* data, size_t size) {
    unichar buffer[5];
    TQFastDecoderState state;
    size_t position = 0;
    for (NSUInteger capacity = 1; position < size; capacity = capacity % 5 + 1) {
        NSUInteger chunk = NSUInteger(std::min<size_t>(size - position, 3));
        state = TQFastStringDecode(state, encoding, data + position, chunk, buffer, capacity);
        if (state.bytesConsumed > chunk || state.charactersProduced > capacity)
            std::abort();
        // Only a surrogate pair without room may leave a chunk unread.
        position += state.bytesConsumed ? state.bytesConsumed : 1;
        if (state.bytesConsumed == 0)
            state = TQFastDecoderState();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string units;
    for (size_t i = 0; i < size; ++i)
        units.push_back(data[i] >= 0xF0 ? TQByteCharacterFromByte(data[i]) : unichar(data[i]));
    auto text = make<NSString>(units);

    Ref<NSString> decoded = NSString_TQURLEncoding::decodeURLString(text);
    (void)NSString_TQURLEncoding::decodeURLString_encoding(text, TQDeferredCFStringEncoding);
    (void)NSString_TQURLEncoding::decodeURLString_encoding(text, kCFStringEncodingWindowsLatin1);
    dataUsingCFEncoding_allowLossyConversion_hexEscapes(text, kCFStringEncodingUTF8, true, NS("%"));
    fullyEncodeAsIURIReference(text);

    // Without surrogates (UTF-8 cannot write a lone one) or byte characters, a decoded text
    // survives encoding and decoding.
    std::u16string_view decodedUnits = decoded ? decoded->characters() : std::u16string_view();
    bool hasSurrogates = std::any_of(decodedUnits.begin(), decodedUnits.end(),
                                     [](unichar unit) { return unit >= 0xD800 && unit <= 0xDFFF; });
    if (decoded && !hasSurrogates && !TQStringHasByteCharacters(decoded)) {
        Ref<NSString> encoded =
            NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(decoded, false, true, true);
        if (!decoded->isEqualToString(NSString_TQURLEncoding::decodeURLString(encoded)))
            std::abort();
    }

    decodeInChunks(kCFStringEncodingUTF8, data, size);
    decodeInChunks(kCFStringEncodingMacRoman, data, size);
    return 0;
}
