/*
 * Computes message digests of a data object's bytes with OpenSSL's EVP functions. The public
 * functions all end in digestOf, which makes a fresh context for the call, so calls share no
 * digest state. Null data gives null, while empty data gives the digest of the empty message.
 */
#include "foundation/OpenStepExtensions/NSData+TQSignature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/Foundation/NSString.h"

namespace {

// The digest functions take their input in pieces of at most this many bytes.
constexpr size_t kDigestPieceBytes = 16384;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

Ref<NSData> digestOf(NSData* data, const EVP_MD* algorithm) {
    if (!data)
        return nullptr;
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || !EVP_DigestInit_ex(context.get(), algorithm, nullptr))
        throw std::bad_alloc();
    const uint8_t* bytes = data->bytes();
    size_t remaining = data->length();
    // Empty data skips the loop, and the context is then finished without input. A length of 40000
    // goes in as pieces of 16384, 16384 and 7232 bytes.
    while (remaining > 0) {
        size_t piece = std::min(remaining, kDigestPieceBytes);
        EVP_DigestUpdate(context.get(), bytes, piece);
        bytes += piece;
        remaining -= piece;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return NSData::dataWithBytes_length(digest, length);
}

}  // namespace

Ref<NSData> TQDataCreateSHA1Digest(NSData* data) { return digestOf(data, EVP_sha1()); }

Ref<NSData> TQDataCreateSHA256Digest(NSData* data) { return digestOf(data, EVP_sha256()); }

Ref<NSData> TQDataCreateMD5Digest(NSData* data) { return digestOf(data, EVP_md5()); }

Ref<NSData> copySHA1Signature(NSData* self) { return TQDataCreateSHA1Digest(self); }

Ref<NSData> sha1Signature(NSData* self) { return TQDataCreateSHA1Digest(self); }

Ref<NSData> sha256Signature(NSData* self) { return TQDataCreateSHA256Digest(self); }

Ref<NSData> md5Signature(NSData* self) { return TQDataCreateMD5Digest(self); }

Ref<NSData> signatureWithAlgorithm(NSData* self, NSString* algorithm) {
    if (!self || !algorithm)
        return nullptr;
    // One comparison splits the names: one that sorts before "sha1" can only be "md5", and one
    // that sorts after it only "sha256", so two comparisons at most decide.
    NSComparisonResult order = algorithm->caseInsensitiveCompare(NS("sha1"));
    if (order == NSOrderedSame)
        return sha1Signature(self);
    if (order == NSOrderedAscending)
        return algorithm->caseInsensitiveCompare(NS("md5")) == NSOrderedSame ? md5Signature(self) : nullptr;
    return algorithm->caseInsensitiveCompare(NS("sha256")) == NSOrderedSame ? sha256Signature(self) : nullptr;
}
