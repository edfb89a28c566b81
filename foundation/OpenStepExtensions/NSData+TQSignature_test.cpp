/*
 * Checks the digest functions against published values, the choice by name against the direct
 * functions, and the results against the coreutils programs. Digests are compared as lowercase hex
 * text, so a failure prints them readably. The last test runs sha1sum, sha256sum and md5sum, which
 * must be installed.
 */
#include "foundation/OpenStepExtensions/NSData+TQSignature.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

Ref<NSData> bytesOf(const std::string& text) {
    return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size()));
}

// Null becomes "(null)", which is no hex digest, so an expected null matches only a null result.
std::string hex(NSData* digest) { return digest ? unadornedLowercaseHexString(digest)->UTF8String() : "(null)"; }

// The first word of the command's output.
std::string firstWordOf(const std::string& command) {
    // Stays empty when the command cannot be started, and the comparison with a digest then fails.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output.substr(0, output.find(' '));
}

}  // namespace

TEST(NSDataTQSignature, StandardVectors) {
    Ref<NSData> abc = bytesOf("abc");
    EXPECT_EQ(hex(sha1Signature(abc)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(sha256Signature(abc)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(md5Signature(abc)), "900150983cd24fb0d6963f7d28e17f72");
    Ref<NSData> empty = NSData::data();
    EXPECT_EQ(hex(sha1Signature(empty)), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex(md5Signature(empty)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(copySHA1Signature(abc)), hex(sha1Signature(abc)));
    // The FIPS 180 two-block message.
    EXPECT_EQ(hex(sha256Signature(bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(NSDataTQSignature, ByAlgorithmName) {
    Ref<NSData> data = bytesOf("vornix");
    struct Case {
        const char* name;
        Ref<NSData> expected;
    };
    // "sha-1" and "md4" sort before "sha1" and are tried against "md5"; "sha384" and "sha512" sort
    // after it and are tried against "sha256". Both branches thus meet names they must refuse.
    const Case cases[] = {
        {"sha1", sha1Signature(data)},   {"SHA1", sha1Signature(data)},     {"Sha256", sha256Signature(data)},
        {"MD5", md5Signature(data)},     {"sha-1", nullptr},                {"sha384", nullptr},
        {"sha512", nullptr},             {"md4", nullptr},                  {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(signatureWithAlgorithm(data, NSString::stringWithUTF8String(c.name))), hex(c.expected)) << c.name;
    EXPECT_FALSE(signatureWithAlgorithm(data, nullptr));
}

// The digests of files of many sizes, around the 16384-byte pieces included, as the coreutils
// tools compute them.
TEST(NSDataTQSignature_Integration, MatchesCoreutils) {
    vorn_test::TemporaryFolder folder("digests");
    std::mt19937 random(1139);
    // 55 bytes are the most that fit one 64-byte block with the padding byte and the 8-byte
    // length; 56 need a second block. 100000 makes six full pieces and one of 1696 bytes.
    for (size_t length : {0, 1, 55, 56, 64, 16383, 16384, 16385, 100000}) {
        std::string bytes(length, '\0');
        for (char& b : bytes)
            b = char(random());
        std::string path = folder.path("sample-" + std::to_string(length));
        // The temporary stream is closed at the end of this statement, so the whole file is
        // written before the tools read it.
        std::ofstream(path, std::ios::binary) << bytes;
        Ref<NSData> data = bytesOf(bytes);
        EXPECT_EQ(hex(sha1Signature(data)), firstWordOf("sha1sum " + path)) << length;
        EXPECT_EQ(hex(sha256Signature(data)), firstWordOf("sha256sum " + path)) << length;
        EXPECT_EQ(hex(md5Signature(data)), firstWordOf("md5sum " + path)) << length;
    }
}
