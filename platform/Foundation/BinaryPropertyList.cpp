/*
 * Turns a property list into "bplist00" bytes and back. Writer first walks the list to number its
 * objects, since the width of a reference must be known before a collection is written, then emits
 * the header, objects, offset table and trailer. Reader starts from the trailer, then follows
 * references down from the top object, with object, parse and parseCollection calling one another
 * and sharing tables kept by object index. A failure travels up as null or false, and the first
 * reason recorded is the one the caller gets.
 */
#include "platform/Foundation/BinaryPropertyList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/PropertyListValue.h"

namespace {

// Markers: the high nibble is the kind, the low nibble a size or a count (15: a count follows
// as an integer object).
enum Marker : uint8_t {
    False = 0x08,
    True = 0x09,
    // For Integer and Real the low nibble is the power of two of the width in bytes, so 0x12 is a
    // four-byte integer and 0x23 an eight-byte real.
    Integer = 0x10,
    Real = 0x20,
    // A whole marker rather than a bare kind: its low nibble is fixed, so the reader compares the
    // full byte.
    Date = 0x33,
    Data = 0x40,
    ASCIIString = 0x50,
    UTF16String = 0x60,
    Array = 0xA0,
    Dictionary = 0xD0,
};

// Six zero bytes, two one-byte widths and three eight-byte numbers: 6 + 2 + 24.
constexpr size_t TrailerLength = 32;

// The fewest bytes that hold the value: 0 and 255 give 1, 256 gives 2. Testing the width first
// stops the loop at 8, before a shift by 64 bits, which would be undefined.
unsigned bytesFor(uint64_t value) {
    unsigned width = 1;
    while (width < 8 && (value >> (8 * width)) != 0)
        ++width;
    return width;
}

// Does no bounds check, so callers must first make sure that width bytes are there; the width must
// be at most 8 or the leading bytes are shifted out. The bytes 01 02 give 258.
uint64_t readBigEndian(const uint8_t* bytes, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// ---- Writing ----

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : _out(out) {}

    // The steps depend on each other: collect fixes the indexes, their number fixes the reference
    // width, and only then can nodes be written and their offsets noted.
    void write(NSObject* top) {
        collect(top);
        // The highest index is one less than the count, so it fits in this width. With 256 objects
        // the width is already 2, although index 255 would fit in one byte.
        _referenceWidth = bytesFor(_nodes.size());
        // Replaces whatever the caller's vector held, so offsets count from the start of the
        // header.
        _out.assign(BinaryPropertyListHeader.begin(), BinaryPropertyListHeader.end());
        std::vector<uint64_t> offsets;
        for (const Node& node : _nodes) {
            offsets.push_back(_out.size());
            writeNode(node);
        }
        uint64_t tableOffset = _out.size();
        // The objects lie before the table, so a width that holds the table's own offset holds
        // each of theirs.
        unsigned offsetWidth = bytesFor(tableOffset);
        for (uint64_t offset : offsets)
            appendBigEndian(offset, offsetWidth);
        _out.insert(_out.end(), 6, 0);
        _out.push_back(static_cast<uint8_t>(offsetWidth));
        _out.push_back(static_cast<uint8_t>(_referenceWidth));
        appendBigEndian(_nodes.size(), 8);
        // The top object is number 0, because collect numbers an object before its members.
        appendBigEndian(0, 8);
        appendBigEndian(tableOffset, 8);
    }

private:
    // The object pointer is not a counted reference; the list being written must stay alive until
    // write returns.
    struct Node {
        NSObject* object;
        std::vector<uint64_t> references;  // a dictionary's keys, then its values
    };

    // Each object once, however often the list holds it: the object table is what lets shared
    // objects stay shared. The recursion is bounded, as the list was checked for depth.
    uint64_t collect(NSObject* object) {
        // The key is the address, so two equal but separate objects get two entries, while one
        // object reached by two paths gets a single index.
        auto [known, added] = _indexes.try_emplace(object, _nodes.size());
        if (!added)
            return known->second;
        uint64_t index = _nodes.size();
        _nodes.push_back(Node{object, {}});
        // Gathered in a local vector and stored by index afterwards: the recursive calls append to
        // _nodes and may move its elements, which would leave a reference to this node dangling.
        std::vector<uint64_t> references;
        if (auto* array = cast<NSArray>(object)) {
            for (const id& member : *array)
                references.push_back(collect(member));
        } else if (auto* dictionary = cast<NSDictionary>(object)) {
            for (const auto& entry : *dictionary)
                references.push_back(collect(entry.key));
            // The second pass must meet the entries in the same order as the first, since a key
            // and its value are matched by position alone.
            for (const auto& entry : *dictionary)
                references.push_back(collect(entry.value));
        }
        _nodes[index].references = std::move(references);
        return index;
    }

    void appendBigEndian(uint64_t value, unsigned width) {
        for (unsigned i = width; i-- > 0;)
            _out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    // Counts up to 14 fit in the marker; 15 is the escape value, so a count of 15 already takes
    // the long form. An array of 15 members starts with AF 10 0F.
    void appendMarker(uint8_t kind, uint64_t count) {
        if (count < 15) {
            _out.push_back(static_cast<uint8_t>(kind | count));
        } else {
            _out.push_back(static_cast<uint8_t>(kind | 0x0F));
            appendUnsigned(count);
        }
    }

    void appendUnsigned(uint64_t value) {
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            // Eight-byte integers are signed; larger unsigned values take sixteen bytes.
            _out.push_back(Integer | 4);
            appendBigEndian(0, 8);
            appendBigEndian(value, 8);
            return;
        }
        unsigned width = bytesFor(value);
        // Widths are rounded up to a power of two. The value 70000 needs three bytes, so it is
        // written in four: 12 00 01 11 70.
        unsigned power = width == 1 ? 0 : width == 2 ? 1 : width <= 4 ? 2 : 3;
        _out.push_back(static_cast<uint8_t>(Integer | power));
        appendBigEndian(value, 1u << power);
    }

    void appendDouble(uint8_t marker, double value) {
        _out.push_back(marker);
        appendBigEndian(std::bit_cast<uint64_t>(value), 8);
    }

    void writeNode(const Node& node) {
        NSObject* object = node.object;
        if (auto* number = cast<NSNumber>(object)) {
            switch (number->kind()) {
            case NSNumber::Kind::Bool: _out.push_back(number->boolValue() ? True : False); break;
            case NSNumber::Kind::Float:
                _out.push_back(Real | 2);
                appendBigEndian(std::bit_cast<uint32_t>(number->floatValue()), 4);
                break;
            case NSNumber::Kind::Double: appendDouble(Real | 3, number->doubleValue()); break;
            case NSNumber::Kind::Unsigned: appendUnsigned(number->unsignedLongLongValue()); break;
            case NSNumber::Kind::Signed:
                if (number->longLongValue() < 0) {
                    // Negative values take the full eight bytes, because parseInteger reads the
                    // shorter widths as unsigned: a single byte FF comes back as 255, not -1.
                    _out.push_back(Integer | 3);
                    appendBigEndian(static_cast<uint64_t>(number->longLongValue()), 8);
                } else {
                    appendUnsigned(static_cast<uint64_t>(number->longLongValue()));
                }
                break;
            }
        } else if (auto* date = cast<NSDate>(object)) {
            appendDouble(Date, date->timeIntervalSinceReferenceDate());
        } else if (auto* data = cast<NSData>(object)) {
            appendMarker(Data, data->length());
            _out.insert(_out.end(), data->byteVector().begin(), data->byteVector().end());
        } else if (auto* string = cast<NSString>(object)) {
            std::u16string_view characters = string->characters();
            bool ascii = true;
            for (char16_t c : characters)
                ascii = ascii && c < 0x80;
            // The count is in UTF-16 units, not bytes: a lone U+00E9 becomes 61 00 E9. One
            // character beyond ASCII puts the whole string in two-byte form, and an empty string
            // counts as ASCII.
            appendMarker(ascii ? ASCIIString : UTF16String, characters.size());
            for (char16_t c : characters) {
                if (ascii)
                    _out.push_back(static_cast<uint8_t>(c));
                else
                    appendBigEndian(c, 2);
            }
        } else {
            // Anything that is not an array is written as a dictionary here, which relies on the
            // check made in writeBinaryPropertyList. A dictionary's count is its entries, half its
            // references: three entries have six references and the marker D3.
            bool isArray = cast<NSArray>(object) != nullptr;
            appendMarker(isArray ? Array : Dictionary, isArray ? node.references.size() : node.references.size() / 2);
            for (uint64_t reference : node.references)
                appendBigEndian(reference, _referenceWidth);
        }
    }

    std::vector<uint8_t>& _out;
    std::vector<Node> _nodes;
    std::unordered_map<NSObject*, uint64_t> _indexes;
    unsigned _referenceWidth = 1;
};

// ---- Reading ----

class Reader {
public:
    // Keeps only a pointer to the bytes, so they must outlive the reader.
    explicit Reader(std::string_view bytes) : _bytes(reinterpret_cast<const uint8_t*>(bytes.data())), _length(bytes.size()) {}

    id read(std::string& reason) {
        if (!readTrailer()) {
            reason = _reason;
            return nullptr;
        }
        // readTrailer has limited the count to what the offset table can hold, so the input's
        // length bounds these allocations. The vectors are not resized later, which keeps the
        // reference to a height that object passes to parse valid through the recursion.
        _objects.resize(_objectCount);
        _heights.resize(_objectCount);
        _open.assign(_objectCount, false);
        id top = object(_topObject, 0);
        if (!top)
            reason = _reason;
        return top;
    }

private:
    // Keeps the first reason, so the innermost failure is not overwritten while callers unwind.
    bool fail(const char* reason) {
        if (_reason.empty())
            _reason = reason;
        return false;
    }

    std::nullptr_t failure(const char* reason) {
        fail(reason);
        return nullptr;
    }

    bool readTrailer() {
        size_t header = BinaryPropertyListHeader.size();
        // At least 41 bytes: the header, one byte of object and the trailer. The length test comes
        // first, so neither the comparison nor the trailer reads outside the bytes.
        if (_length < header + 1 + TrailerLength ||
            std::memcmp(_bytes, BinaryPropertyListHeader.data(), header) != 0)
            return fail("not a binary property list");
        const uint8_t* trailer = _bytes + _length - TrailerLength;
        _offsetWidth = trailer[6];
        _referenceWidth = trailer[7];
        _objectCount = readBigEndian(trailer + 8, 8);
        _topObject = readBigEndian(trailer + 16, 8);
        _tableOffset = readBigEndian(trailer + 24, 8);
        if (_offsetWidth < 1 || _offsetWidth > 8 || _referenceWidth < 1 || _referenceWidth > 8)
            return fail("bad offset or reference width in the trailer");
        size_t tableSpace = _length - TrailerLength;
        // The order matters: the table's offset is known to be within the space before it is
        // subtracted, and dividing avoids the overflow that multiplying a huge count could cause.
        // With 28 bytes before the trailer, a table at 20 and one-byte offsets, at most 8 objects
        // are accepted.
        if (_tableOffset < header + 1 || _tableOffset > tableSpace || _objectCount == 0 ||
            _objectCount > (tableSpace - _tableOffset) / _offsetWidth || _topObject >= _objectCount)
            return fail("bad object count, top object or offset table in the trailer");
        return true;
    }

    // The number of bytes from the position to the offset table, where the objects end.
    size_t available(uint64_t position) const { return position < _tableOffset ? _tableOffset - position : 0; }

    // Moves the position past the count when one follows the marker, so the caller goes on at the
    // first content byte. For 5F 10 14 the result is 20 and the position advances by two. No value
    // means the count was cut short, was not an integer or was wider than eight bytes.
    std::optional<uint64_t> readCount(uint8_t marker, uint64_t& position) {
        uint64_t count = marker & 0x0F;
        if (count != 0x0F)
            return count;
        if (available(position) < 1)
            return std::nullopt;
        uint8_t intMarker = _bytes[position++];
        unsigned width = 1u << (intMarker & 0x0F);
        if ((intMarker & 0xF0) != Integer || width > 8 || available(position) < width)
            return std::nullopt;
        count = readBigEndian(_bytes + position, width);
        position += width;
        return count;
    }

    // An object read before is shared, but its depth is checked on every path to it, so that
    // the reader refuses exactly what the writer would refuse to write.
    id object(uint64_t index, unsigned depth) {
        if (index >= _objectCount)
            return failure("object reference out of range");
        // For an object already read, its height stands in for the walk that is skipped: with
        // height 2, it is refused when placed less than two levels above the limit.
        if (depth > PropertyListMaximumDepth || (_objects[index] && depth + _heights[index] > PropertyListMaximumDepth))
            return failure("collections nested too deeply");
        if (_objects[index])
            return _objects[index];
        // Still open means that this object is being parsed further up the call chain, so the
        // reference leads back to one of its own containers.
        if (_open[index])
            return failure("a collection contains itself");
        // The index is below the object count, which readTrailer matched to the table's size, so
        // this entry lies inside the table.
        uint64_t position = readBigEndian(_bytes + _tableOffset + index * _offsetWidth, _offsetWidth);
        if (position < BinaryPropertyListHeader.size() || available(position) < 1)
            return failure("object offset out of range");
        _open[index] = true;
        id value = parse(position, depth, _heights[index]);
        _open[index] = false;
        // Null after a failure, which then ends the whole read, so the empty slot is not tried
        // again.
        _objects[index] = value;
        return value;
    }

    // A collection's height is how far its deepest member lies below it.
    id parse(uint64_t position, unsigned depth, unsigned& height) {
        uint8_t marker = _bytes[position++];
        uint8_t size = marker & 0x0F;
        switch (marker & 0xF0) {
        case 0x00:
            if (marker == False || marker == True)
                return NSNumber::numberWithBool(marker == True);
            return failure("unsupported object kind");
        case Integer: return parseInteger(position, size);
        case Real: {
            if (size != 2 && size != 3)
                return failure("bad real width");
            unsigned width = 1u << size;
            if (available(position) < width)
                return failure("real runs past the objects");
            uint64_t bits = readBigEndian(_bytes + position, width);
            if (width == 4)
                return NSNumber::numberWithFloat(std::bit_cast<float>(static_cast<uint32_t>(bits)));
            return NSNumber::numberWithDouble(std::bit_cast<double>(bits));
        }
        case 0x30:
            if (marker != Date || available(position) < 8)
                return failure("bad date");
            return NSDate::dateWithTimeIntervalSinceReferenceDate(std::bit_cast<double>(readBigEndian(_bytes + position, 8)));
        default: break;
        }

        // The kinds handled above keep a size or a fixed value in the low nibble; from here on it
        // is a count, and the position is moved past it.
        std::optional<uint64_t> count = readCount(marker, position);
        if (!count)
            return failure("bad count");
        switch (marker & 0xF0) {
        case Data:
            if (available(position) < *count)
                return failure("data runs past the objects");
            return NSData::dataWithBytes_length(_bytes + position, static_cast<NSUInteger>(*count));
        case ASCIIString: {
            if (available(position) < *count)
                return failure("string runs past the objects");
            std::u16string characters;
            for (uint64_t i = 0; i < *count; ++i) {
                if (_bytes[position + i] >= 0x80)
                    return failure("ASCII string holds a byte beyond ASCII");
                characters.push_back(_bytes[position + i]);
            }
            return NSString::stringWithUTF16(std::move(characters));
        }
        case UTF16String: {
            // Halving the space instead of doubling the count keeps a huge count from overflowing.
            if (available(position) / 2 < *count)
                return failure("string runs past the objects");
            std::u16string characters;
            for (uint64_t i = 0; i < *count; ++i)
                characters.push_back(static_cast<char16_t>(readBigEndian(_bytes + position + 2 * i, 2)));
            return NSString::stringWithUTF16(std::move(characters));
        }
        case Array:
        case Dictionary: return parseCollection(marker & 0xF0, position, *count, depth, height);
        default: return failure("unsupported object kind");
        }
    }

    id parseInteger(uint64_t position, uint8_t size) {
        if (size > 4)
            return failure("bad integer width");
        unsigned width = 1u << size;
        if (available(position) < width)
            return failure("integer runs past the objects");
        // Widths 1, 2 and 4 are zero-extended, so these values are not negative; the eight-byte
        // form below keeps its sign.
        if (width <= 4)
            return NSNumber::numberWithLongLong(static_cast<long long>(readBigEndian(_bytes + position, width)));
        if (width == 8)
            return NSNumber::numberWithLongLong(static_cast<long long>(readBigEndian(_bytes + position, 8)));
        // Sixteen bytes, signed: only values that fit in 64 bits are kept.
        uint64_t high = readBigEndian(_bytes + position, 8);
        uint64_t low = readBigEndian(_bytes + position + 8, 8);
        if (high == 0)
            return NSNumber::numberWithUnsignedLongLong(low);
        // All ones above and the top bit set below is the sign extension of a negative 64-bit
        // value. With that bit clear the number lies below the 64-bit minimum and is refused.
        if (high == ~0ull && (low >> 63))
            return NSNumber::numberWithLongLong(static_cast<long long>(low));
        return failure("integer beyond 64 bits");
    }

    id parseCollection(uint8_t kind, uint64_t position, uint64_t count, unsigned depth, unsigned& height) {
        // Members may repeat one object any number of times; only the bytes bound their count.
        if (count > available(position) / _referenceWidth / (kind == Dictionary ? 2 : 1))
            return failure("collection runs past the objects");
        uint64_t references = kind == Dictionary ? count * 2 : count;
        std::vector<id> members;
        members.reserve(static_cast<size_t>(references));
        for (uint64_t i = 0; i < references; ++i) {
            uint64_t reference = readBigEndian(_bytes + position + i * _referenceWidth, _referenceWidth);
            id member = object(reference, depth + 1);
            if (!member)
                return nullptr;
            // Read only after object has succeeded, when the reference is known to be in range and
            // the member's height is final. An array holding an array of strings gets 2, the inner
            // one 1; an empty collection stays at 0.
            height = std::max(height, _heights[reference] + 1);
            // The first count references are keys, the rest values, so only the first half must be
            // strings.
            if (kind == Dictionary && i < count && !cast<NSString>(member))
                return failure("dictionary key is not a string");
            members.push_back(std::move(member));
        }
        if (kind == Array)
            return make<NSArray>(std::move(members));
        auto dictionary = NSMutableDictionary::dictionary();
        // With three entries, the key at 0 goes with the value at 3.
        for (uint64_t i = 0; i < count; ++i)
            dictionary->setObject_forKey(members[count + i], members[i]);
        return dictionary->copy();
    }

    const uint8_t* _bytes;
    size_t _length;
    unsigned _offsetWidth = 0;
    unsigned _referenceWidth = 0;
    uint64_t _objectCount = 0;
    uint64_t _topObject = 0;
    // Also the end of the object area: available measures against it, so no object can run into
    // the table.
    uint64_t _tableOffset = 0;
    std::vector<id> _objects;
    // Meaningful only for indexes whose object has been read.
    std::vector<unsigned> _heights;
    std::vector<bool> _open;
    std::string _reason;
};

}  // namespace

id readBinaryPropertyList(std::string_view bytes, std::string& reason) { return Reader(bytes).read(reason); }

// The check comes before the writer starts, so a refused list leaves bytes untouched; on success
// the reason is empty.
bool writeBinaryPropertyList(NSObject* plist, std::vector<uint8_t>& bytes, std::string& reason) {
    reason = propertyListProblem(plist);
    if (!reason.empty())
        return false;
    Writer(bytes).write(plist);
    return true;
}
