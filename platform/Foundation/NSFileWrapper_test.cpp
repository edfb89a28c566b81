/*
 * Checks file wrapper trees through their public calls and through bytes assembled by hand. One
 * test builds a tree, writes it, reads it back and compares the two; another feeds malformed bytes
 * to the reader; the other two cover how a directory names, refuses and removes children. The
 * helpers node, fileNode and directoryNode return serialized nodes without the magic, so a test
 * puts magic in front once, at the root, and nests nodes by joining strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/TestSupport/FileWrapperShape.h"

namespace {

using vorn_test::shape;

// The length comes from the view, so contents with zero bytes inside are passed whole.
Ref<NSData> dataOf(std::string_view bytes) { return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size())); }

// Sets only the preferred name; the folder that takes the child decides the name it is held under.
Ref<NSFileWrapper> file(const char* name, std::string_view contents) {
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initRegularFileWithContents(dataOf(contents));
    wrapper->setPreferredFilename(NSString::stringWithUTF8String(name));
    return wrapper;
}

// Most significant byte first whatever the host's byte order: 258 gives the bytes 0, 0, 1, 2.
std::string bigEndian32(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// Kind, four-byte name length, name, one zero byte, then the body. An empty body and the name "a"
// make 1 + 4 + 1 + 1 = 7 bytes.
std::string node(char kind, std::string_view name, std::string_view body) {
    return std::string(1, kind) + bigEndian32(uint32_t(name.size())) + std::string(name) + '\0' + std::string(body);
}

// The body is four zero bytes, a four-byte contents length and the contents, so "xyz" gives a body
// of 11 bytes.
std::string fileNode(std::string_view name, std::string_view contents) {
    return node('f', name, bigEndian32(0) + bigEndian32(uint32_t(contents.size())) + std::string(contents));
}

// The count comes first and the children follow without separators; the lengths inside each child
// tell where the next begins.
std::string directoryNode(std::string_view name, std::initializer_list<std::string> children) {
    std::string body = bigEndian32(uint32_t(children.size()));
    for (const std::string& child : children)
        body += child;
    return node('d', name, body);
}

const std::string magic("VWRAPPER\x01", 9);

}  // namespace

TEST(NSFileWrapper, SerializedTreesReadBackWhole) {
    Ref<NSFileWrapper> pictures = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
    pictures->setPreferredFilename(NS("Pics"));
    // The explicit 6 keeps the zero byte and the byte after it; a plain literal would stop after
    // "PNG".
    Ref<NSFileWrapper> first = file("a.png", std::string("\x89PNG\0\1", 6));
    first->setFileAttributes(NSDictionary::dictionaryWithObject_forKey(
        NSDate::dateWithTimeIntervalSinceReferenceDate(123456.5), NSFileModificationDate));
    EXPECT_TRUE(pictures->addFileWrapper(first)->isEqualToString(NS("a.png")));
    Ref<NSFileWrapper> nested = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
    nested->setPreferredFilename(NS("old"));
    nested->addFileWrapper(file("b.png", ""));
    pictures->addFileWrapper(nested);
    Ref<NSFileWrapper> link = NSFileWrapper::initSymbolicLinkWithDestinationURL(NSURL::fileURLWithPath(NS("old/b.png")));
    link->setPreferredFilename(NS("latest"));
    pictures->addFileWrapper(link);

    Ref<NSData> serialized = pictures->serializedRepresentation();
    Ref<NSFileWrapper> read = NSFileWrapper::initWithSerializedRepresentation(serialized);
    ASSERT_TRUE(read);
    EXPECT_EQ(shape(read), shape(pictures));
    auto* readFirst = cast<NSFileWrapper>(read->fileWrappers()->objectForKey(NS("a.png")));
    // 123456.5 has an exact binary form, so the date can be compared without a tolerance.
    EXPECT_EQ(cast<NSDate>(readFirst->fileAttributes()->objectForKey(NSFileModificationDate))->timeIntervalSinceReferenceDate(),
              123456.5);
    // Equal bytes also require the children to be written in the same order both times.
    EXPECT_TRUE(read->serializedRepresentation()->isEqual(serialized));
}

TEST(NSFileWrapper, DirectoriesRefuseChildrenTheyCannotName) {
    Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
    EXPECT_TRUE(folder->addFileWrapper(file("a", "1")));
    // A taken name is refused here, not replaced or renamed: the shape at the end still shows the
    // contents "1".
    EXPECT_FALSE(folder->addFileWrapper(file("a", "2")));
    for (const char* name : {"", ".", "..", "x/y"})
        EXPECT_FALSE(folder->addFileWrapper(file(name, ""))) << name;
    // This child was never given a preferred name, so there is nothing to hold it under.
    EXPECT_FALSE(folder->addFileWrapper(NSFileWrapper::initRegularFileWithContents(nullptr)));
    // The receiver is a regular file, which takes no children.
    EXPECT_FALSE(file("plain", "")->addFileWrapper(file("b", "")));
    EXPECT_EQ(shape(folder), "-{a=1;}");
}

TEST(NSFileWrapper, ReaderRefusesWhatItCouldNotHaveWritten) {
    std::string deep = fileNode("leaf", "x");
    // The bound is inclusive, so the leaf ends up inside maxSerializedDepth + 1 directories.
    for (int level = 0; level <= NSFileWrapper::maxSerializedDepth; ++level)
        deep = directoryNode("d", {deep});
    // The truncated entry keeps 15 bytes of an 18-byte node, 1 + 4 + 1 + 1 + 4 + 4, so a contents
    // length of 3 is announced and no contents follow.
    const std::pair<const char*, std::string> refused[] = {
        {"no magic", fileNode("a", "x")},
        {"trailing bytes", magic + fileNode("a", "x") + "!"},
        {"truncated contents", (magic + fileNode("a", "xyz")).substr(0, magic.size() + 15)},
        {"length beyond the data", magic + node('f', "a", bigEndian32(0) + bigEndian32(0x7fffffff))},
        {"unknown kind", magic + node('q', "a", "")},
        {"duplicate names", magic + directoryNode("d", {fileNode("a", "1"), fileNode("a", "2")})},
        {"child named ..", magic + directoryNode("d", {fileNode("..", "1")})},
        {"name with a slash", magic + directoryNode("d", {fileNode("x/y", "1")})},
        {"unnamed child", magic + directoryNode("d", {fileNode("", "1")})},
        {"more children than bytes", magic + node('d', "d", bigEndian32(0xffffffff))},
        {"nested too deep", magic + deep},
    };
    for (const auto& [reason, bytes] : refused)
        EXPECT_FALSE(NSFileWrapper::initWithSerializedRepresentation(dataOf(bytes))) << reason;
    EXPECT_FALSE(NSFileWrapper::initWithSerializedRepresentation(nullptr));
    // The same helpers also produce bytes the reader accepts, so the refusals above come from the
    // defects and not from the layout.
    EXPECT_EQ(shape(NSFileWrapper::initWithSerializedRepresentation(dataOf(magic + fileNode("a", "xyz")))), "a=xyz");
}

TEST(NSFileWrapper, ANameInUseCanGiveTheChildANameOfItsOwn) {
    Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
    folder->setPreferredFilename(NS("Folder"));
    Ref<NSFileWrapper> first = file("a.png", "1");
    Ref<NSFileWrapper> second = file("a.png", "2");
    Ref<NSFileWrapper> third = file("a.png", "3");
    Ref<NSFileWrapper> plain = file("notes", "4");
    EXPECT_EQ(folder->addFileWrapperUnderUniqueName(first)->UTF8String(), "a.png");
    // The number goes before the extension and starts at 2; a name without an extension gets it at
    // the end, as "notes 2" shows.
    EXPECT_EQ(folder->addFileWrapperUnderUniqueName(second)->UTF8String(), "a 2.png");
    EXPECT_EQ(folder->addFileWrapperUnderUniqueName(third)->UTF8String(), "a 3.png");
    EXPECT_EQ(folder->addFileWrapperUnderUniqueName(plain)->UTF8String(), "notes");
    EXPECT_EQ(folder->addFileWrapperUnderUniqueName(file("notes", "5"))->UTF8String(), "notes 2");
    EXPECT_EQ(second->filename()->UTF8String(), "a 2.png");
    EXPECT_EQ(second->preferredFilename()->UTF8String(), "a.png");
    // Only a name in use is worked around; a name that is not allowed is still refused.
    EXPECT_FALSE(folder->addFileWrapperUnderUniqueName(file("x/y", "")));
    EXPECT_FALSE(file("plain", "")->addFileWrapperUnderUniqueName(file("b", "")));

    // Children are written under the names the folder holds them by, so the tree reads back.
    Ref<NSFileWrapper> read = NSFileWrapper::initWithSerializedRepresentation(folder->serializedRepresentation());
    // Children are listed in byte order, where a space sorts before a dot, so "a 2.png" precedes
    // "a.png".
    EXPECT_EQ(shape(read), "Folder{a 2.png=2;a 3.png=3;a.png=1;notes=4;notes 2=5;}");

    folder->removeFileWrapper(second);
    folder->removeFileWrapper(file("a.png", "1"));  // another wrapper of that name is not the child
    EXPECT_FALSE(folder->fileWrappers()->objectForKey(NS("a 2.png")));
    EXPECT_EQ(folder->fileWrappers()->count(), 4u);
}
