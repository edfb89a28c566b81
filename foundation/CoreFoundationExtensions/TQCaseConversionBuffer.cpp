/*
 * Lower-cases UTF-16 text through ICU, using a work area that the caller keeps between calls. Text
 * that needs no change skips the area; other text is converted into it and then made into a
 * string. The area grows when it is too short and keeps its new size for later calls.
 */
#include "foundation/CoreFoundationExtensions/TQCaseConversionBuffer.h"

#include <unicode/ustring.h>

namespace {

constexpr NSUInteger kInitialBufferSize = 128;

// bufferSize is what ICU is told it may write, so it has to change together with the string's
// size.
void growBuffer(TQCaseConversionBuffer* caseBuffer, NSUInteger size) {
    caseBuffer->buffer.resize(size);
    caseBuffer->bufferSize = size;
}

}  // namespace

void TQCaseConversionBufferInit(TQCaseConversionBuffer* caseBuffer) { growBuffer(caseBuffer, kInitialBufferSize); }

void TQCaseConversionBufferFree(TQCaseConversionBuffer* caseBuffer) {
    // Assigning a new string lets the storage go, where clear() could keep the capacity.
    caseBuffer->buffer = std::u16string();
    caseBuffer->bufferSize = 0;
}

Ref<NSString> TQCaseConversionBufferCreateLowercaseString(TQCaseConversionBuffer* caseBuffer, const unichar* characters,
                                                          NSUInteger count) {
    bool plain = true;
    for (NSUInteger i = 0; i < count && plain; ++i)
        plain = characters[i] <= 127 && !(characters[i] >= u'A' && characters[i] <= u'Z');
    if (plain)
        return NSString::stringWithCharacters_length(characters, count);

    if (count > caseBuffer->bufferSize)
        growBuffer(caseBuffer, count);
    // Lower-casing may lengthen the text (U+0130 becomes two units); a short area is grown to
    // the length ICU reports and the conversion repeated.
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strToLower(caseBuffer->buffer.data(), static_cast<int32_t>(caseBuffer->bufferSize),
                                      characters, static_cast<int32_t>(count), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            growBuffer(caseBuffer, static_cast<NSUInteger>(length));
            continue;
        }
        // A result that exactly fills the area gives a not-terminated warning, which U_FAILURE
        // does not count; the explicit length below makes a terminator unnecessary. On a real
        // failure the input comes back unchanged.
        if (U_FAILURE(status))
            return NSString::stringWithCharacters_length(characters, count);
        return NSString::stringWithCharacters_length(caseBuffer->buffer.data(), static_cast<NSUInteger>(length));
    }
}
