#pragma once
// NSData(TQSignature): message digests of the bytes, also chosen by the algorithm's name. The
// digests are OpenSSL's.
#include "platform/Foundation/NSData.h"

class NSString;

// The raw digest bytes: 20 for SHA-1, 32 for SHA-256, 16 for MD5.
Ref<NSData> TQDataCreateSHA1Digest(NSData* data);
Ref<NSData> TQDataCreateSHA256Digest(NSData* data);
Ref<NSData> TQDataCreateMD5Digest(NSData* data);

Ref<NSData> copySHA1Signature(NSData* self);
Ref<NSData> sha1Signature(NSData* self);
Ref<NSData> sha256Signature(NSData* self);
Ref<NSData> md5Signature(NSData* self);
// "sha1", "sha256" or "md5" in any mix of cases; null for any other name.
Ref<NSData> signatureWithAlgorithm(NSData* self, NSString* algorithm);
