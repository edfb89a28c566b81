// The serialized form of a wrapper tree. Big-endian throughout:
//   "VWRAPPER" 0x01, then one node:
//   kind byte ('f' file, 'd' directory, 'l' link), name (u32 length, UTF-8; empty for none),
//   a flag byte, followed when it is 1 by the modification date (IEEE double, seconds since
//   the reference date), then for a file its contents (u64 length, bytes), for a link its
//   destination path (u32 length, UTF-8), for a directory a u32 count and that many nodes.
// Every length is checked against the bytes that remain before anything is allocated.
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"

namespace {

// The length is 9: eight letters and the 0x01 byte, without the literal's closing NUL.
constexpr std::string_view magic("VWRAPPER\x01", 9);

enum : uint8_t { fileKind = 'f', directoryKind = 'd', linkKind = 'l' };

// Appends to one growing block. The constructor puts the magic in first, so nodes can follow
// directly.
class Writer {
public:
    Writer() : _data(NSMutableData::data()) { _data->appendBytes_length(magic.data(), NSUIntegerFromSize(magic.size())); }

    void byte(uint8_t value) { _data->appendBytes_length(&value, 1); }
    void unsigned32(uint32_t value) { bigEndian(value, 4); }
    void unsigned64(uint64_t value) { bigEndian(value, 8); }
    void bytes(std::string_view bytes) { _data->appendBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size())); }
    // Null and empty text are written alike, as a length of 0. The length counts UTF-8 bytes, not
    // characters.
    void text(NSString* string) {
        std::string utf8 = string ? string->UTF8String() : std::string();
        unsigned32(static_cast<uint32_t>(utf8.size()));
        bytes(utf8);
    }
    Ref<NSData> data() { return _data; }

private:
    // Sends the highest byte first: 0x01020304 with width 4 is shifted by 24, 16, 8 and 0, giving
    // 01 02 03 04.
    void bigEndian(uint64_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            byte(static_cast<uint8_t>(value >> shift));
    }
    Ref<NSMutableData> _data;
};

// Consumes a view from the front without owning the bytes, so the data behind it must outlive the
// reader. All reads go through bytes(), which holds the bounds check.
class Reader {
public:
    explicit Reader(std::string_view bytes) : _rest(bytes) {}

    bool atEnd() const { return _rest.empty(); }
    bool byte(uint8_t* value) {
        uint64_t wide = 0;
        // The comma expression stores the value once the read has succeeded and then yields true;
        // on failure the output is left alone.
        return bigEndian(1, &wide) && (*value = static_cast<uint8_t>(wide), true);
    }
    bool unsigned32(uint32_t* value) {
        uint64_t wide = 0;
        return bigEndian(4, &wide) && (*value = static_cast<uint32_t>(wide), true);
    }
    bool unsigned64(uint64_t* value) { return bigEndian(8, value); }
    bool bytes(uint64_t count, std::string_view* out) {
        // Compares the count with what remains instead of adding it to a position, so even the
        // largest 64-bit length cannot overflow. A refused read consumes nothing.
        if (count > _rest.size())
            return false;
        *out = _rest.substr(0, count);
        _rest.remove_prefix(count);
        return true;
    }
    bool prefix(std::string_view expected) {
        std::string_view found;
        return bytes(expected.size(), &found) && found == expected;
    }
    // Null for text that is not UTF-8.
    bool text(Ref<NSString>* out) {
        uint32_t length = 0;
        std::string_view utf8;
        if (!unsigned32(&length) || !bytes(length, &utf8))
            return false;
        *out = NSString::stringWithUTF8String(utf8);
        // Encodes the string again and compares, so text that decoding would alter in any way is
        // refused.
        return *out && (*out)->UTF8String() == utf8;
    }

private:
    bool bigEndian(int width, uint64_t* value) {
        std::string_view raw;
        if (!bytes(static_cast<uint64_t>(width), &raw))
            return false;
        *value = 0;
        // The cast to unsigned comes first because char may be signed, and a byte such as 0xFF
        // would then set all the higher bits.
        for (char c : raw)
            *value = (*value << 8) | static_cast<uint8_t>(c);
        return true;
    }
    std::string_view _rest;
};

// A child is written under the name its directory holds it by; the root under its preferred name.
void writeNode(Writer& writer, NSFileWrapper* wrapper, NSString* name) {
    writer.byte(wrapper->isRegularFile() ? fileKind : wrapper->isDirectory() ? directoryKind : linkKind);
    writer.text(name);
    auto* modified = cast<NSDate>(wrapper->fileAttributes()->objectForKey(NSFileModificationDate));
    writer.byte(modified ? 1 : 0);
    if (modified)
        writer.unsigned64(std::bit_cast<uint64_t>(modified->timeIntervalSinceReferenceDate()));
    if (wrapper->isRegularFile()) {
        std::string_view contents = wrapper->regularFileContents()->view();
        writer.unsigned64(contents.size());
        writer.bytes(contents);
    } else if (wrapper->isSymbolicLink()) {
        NSURL* destination = wrapper->symbolicLinkDestinationURL();
        writer.text(destination ? destination->path() : nullptr);
    } else {
        NSDictionary* children = wrapper->fileWrappers();
        writer.unsigned32(children->count());
        for (const auto& entry : *children)
            writeNode(writer, cast<NSFileWrapper>(entry.value.get()), cast<NSString>(entry.key.get()));
    }
}

// Reads the fields in the order writeNode writes them and answers null at the first thing that
// does not fit. A null from any child passes up and discards the whole tree.
Ref<NSFileWrapper> readNode(Reader& reader, int depth) {
    uint8_t kind = 0, hasDate = 0;
    Ref<NSString> name;
    // The root has depth 0, so nodes down to depth 64 are accepted. The limit bounds the
    // recursion, which the input would otherwise control.
    if (depth > NSFileWrapper::maxSerializedDepth || !reader.byte(&kind) || !reader.text(&name) ||
        !reader.byte(&hasDate) || hasDate > 1)
        return nullptr;
    // An empty name passes here because the root may have none. A nameless child is refused later,
    // when its parent tries to add it.
    if (name->length() && !NSFileWrapper::isUsableChildName(name))
        return nullptr;
    Ref<NSDate> modified;
    if (hasDate) {
        uint64_t bits = 0;
        if (!reader.unsigned64(&bits))
            return nullptr;
        double seconds = std::bit_cast<double>(bits);
        // NaN is the one value that differs from itself, so this refuses dates that are not
        // numbers.
        if (seconds != seconds)
            return nullptr;
        modified = NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
    }
    Ref<NSFileWrapper> wrapper;
    if (kind == fileKind) {
        uint64_t length = 0;
        std::string_view contents;
        if (!reader.unsigned64(&length) || !reader.bytes(length, &contents))
            return nullptr;
        wrapper = NSFileWrapper::initRegularFileWithContents(
            NSData::dataWithBytes_length(contents.data(), NSUIntegerFromSize(contents.size())));
    } else if (kind == linkKind) {
        Ref<NSString> path;
        if (!reader.text(&path))
            return nullptr;
        // An empty path stands for a link without a destination, matching what the writer does
        // with a null one.
        wrapper = NSFileWrapper::initSymbolicLinkWithDestinationURL(path->length() ? NSURL::fileURLWithPath(path) : nullptr);
    } else if (kind == directoryKind) {
        uint32_t count = 0;
        if (!reader.unsigned32(&count))
            return nullptr;
        wrapper = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
        // Nothing is allocated from the count, so an inflated one simply fails at the first child
        // that cannot be read.
        for (uint32_t i = 0; i < count; ++i) {
            Ref<NSFileWrapper> child = readNode(reader, depth + 1);
            // Adding the child checks the rest: it must have a name, and no earlier sibling may
            // have the same one.
            if (!child || !wrapper->addFileWrapper(child))
                return nullptr;
        }
    } else {
        return nullptr;
    }
    // Has to be set before returning, since the parent adds the child under its preferred name.
    if (name->length())
        wrapper->setPreferredFilename(name);
    if (modified)
        wrapper->setFileAttributes(NSDictionary::dictionaryWithObject_forKey(modified, NSFileModificationDate));
    return wrapper;
}

}  // namespace

Ref<NSData> NSFileWrapper::serializedRepresentation() {
    Writer writer;
    // The root's plain file name is not stored. A tree read from a URL therefore has a nameless
    // root unless a preferred name was set.
    writeNode(writer, this, preferredFilename());
    return writer.data();
}

Ref<NSFileWrapper> NSFileWrapper::initWithSerializedRepresentation(NSData* data) {
    if (!data)
        return nullptr;
    Reader reader(data->view());
    if (!reader.prefix(magic))
        return nullptr;
    Ref<NSFileWrapper> wrapper = readNode(reader, 0);
    // Bytes left over after the root node make the data invalid, even if the tree itself was read
    // completely.
    return wrapper && reader.atEnd() ? wrapper : nullptr;
}
