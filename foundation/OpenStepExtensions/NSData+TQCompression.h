#pragma once
// NSData(TQCompression): bytes compressed by zlib into a gzip member (RFC 1952) or a bare
// deflate stream, a gzip member decompressed, and a guess whether bytes are compressed. Beside
// it, a read-only standard-I/O stream over the bytes of a data object.
//
// Failures are errors of TQErrorDomain with code 18 over the error already in the
// out-parameter: the description says whether compressing or decompressing failed and the
// recovery suggestion says why.
#include <cstdio>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"

// The largest output the decompressions without a limit produce: inflating outside input must
// not be able to exhaust memory.
inline constexpr NSUInteger TQDecompressionDefaultMaximumLength = 256u * 1024 * 1024;

// True when the bytes begin like a gzip member or an xz stream (at least 10 bytes; xz also needs
// 22 bytes and plausible stream flags).
bool mightBeCompressed(NSData* self);

// A gzip member of the bytes at compression level 9.
Ref<NSData> compressedData(NSData* self, Ref<NSError>* outError);
// With the header, a gzip member (no name or time, extra flags 3, operating system 0); without it,
// the raw deflate stream alone. A level below 0 is zlib's default; above 9 fails.
Ref<NSData> compressedDataWithGzipHeader_compressionLevel_error(NSData* self, bool gzipHeader, int level,
                                                                Ref<NSError>* outError);

// The bytes of a gzip member; anything not starting with the gzip magic is refused ("unrecognized
// compression format.", also for xz).
Ref<NSData> decompressedData(NSData* self, Ref<NSError>* outError);
// The bytes of one gzip member, checked against the CRC-32 and the length in its trailer (the
// last 8 bytes: nothing may follow the member). Headers with an extra field are refused; a name,
// a comment and a header CRC are read.
Ref<NSData> decompressedGzipData(NSData* self, Ref<NSError>* outError);
// The same, failing cleanly, before inflating anything, when the member declares more than
// maximumLength bytes, and as soon as inflating yields more.
Ref<NSData> decompressedGzipData_maximumLength_error(NSData* self, NSUInteger maximumLength, Ref<NSError>* outError);

// A read-only stream over the data's bytes that keeps the data alive until fclose. Seeking stays
// within 0 and the length (the length itself included). Null, with an error of NSPOSIXErrorDomain,
// when the system cannot make the stream.
FILE* TQDataOpenForReading(NSData* data, Ref<NSError>* outError);
