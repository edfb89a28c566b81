#pragma once
// A reusable work area for lower-casing runs of UTF-16 units, so that a scanner reading many
// tokens does not allocate a buffer per token.
#include <string>

#include "platform/Foundation/NSString.h"

struct TQCaseConversionBuffer {
    // The work area; its size is bufferSize units.
    std::u16string buffer;
    NSUInteger bufferSize = 0;
};

// Sets up 128 units of work area.
void TQCaseConversionBufferInit(TQCaseConversionBuffer* caseBuffer);
// Gives the work area up.
void TQCaseConversionBufferFree(TQCaseConversionBuffer* caseBuffer);
// The units lower-cased without regard to locale. Units holding no ASCII capital and nothing
// above 127 are copied as they are, without touching the work area.
Ref<NSString> TQCaseConversionBufferCreateLowercaseString(TQCaseConversionBuffer* caseBuffer, const unichar* characters,
                                                          NSUInteger count);
