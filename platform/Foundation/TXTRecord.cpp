/*
 * Converts between dictionaries and DNS-SD TXT records. Writing is strict, and one unsuitable pair
 * makes the whole result null; reading keeps what it can. Both directions use the same key test.
 */
#include "platform/Foundation/TXTRecord.h"

#include <string>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

namespace {

constexpr size_t maximumStringLength = 255;

bool isKeyCharacter(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '='; }

bool isKey(std::string_view key) {
    if (key.empty())
        return false;
    for (unsigned char c : key)
        if (!isKeyCharacter(c))
            return false;
    return true;
}

}  // namespace

Ref<NSData> TXTRecordDataFromDictionary(NSDictionary* dictionary) {
    Ref<NSMutableData> record = NSMutableData::data();
    Ref<NSArray> keys = dictionary ? dictionary->allKeys() : NSArray::array();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = cast<NSString>(keys->objectAtIndex(i));
        if (!key)
            return nullptr;
        std::string pair = key->UTF8String();
        if (!isKey(pair))
            return nullptr;
        NSObject* value = dictionary->objectForKey(key);
        // The = is written even for an empty value, so a key read without one grows by a byte when
        // written back.
        pair += '=';
        if (auto* data = cast<NSData>(value))
            pair.append(data->view());
        else if (auto* text = cast<NSString>(value))
            pair += text->UTF8String();
        else
            return nullptr;
        // The limit covers key, = and value together, and it makes the cast to one byte below
        // lossless.
        if (pair.size() > maximumStringLength)
            return nullptr;
        const uint8_t length = static_cast<uint8_t>(pair.size());
        record->appendBytes_length(&length, 1);
        record->appendBytes_length(pair.data(), NSUIntegerFromSize(pair.size()));
    }
    if (record->length() == 0) {
        const uint8_t empty = 0;
        record->appendBytes_length(&empty, 1);
    }
    return record;
}

Ref<NSDictionary> TXTRecordDictionaryFromData(NSData* data) {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    std::string_view bytes = data ? data->view() : std::string_view();
    size_t offset = 0;
    while (offset < bytes.size()) {
        size_t length = static_cast<unsigned char>(bytes[offset++]);
        // The offset is already past the length byte and at most the size, so the subtraction
        // cannot wrap.
        if (length > bytes.size() - offset)
            break;
        std::string_view pair = bytes.substr(offset, length);
        offset += length;
        // Without = the result is npos, and substr then takes the whole string as the key.
        size_t equals = pair.find('=');
        std::string_view key = pair.substr(0, equals);
        // This also skips zero-length strings, so the single 0 byte written for an empty
        // dictionary reads back as an empty dictionary.
        if (!isKey(key))
            continue;
        Ref<NSString> keyString = NSString::stringWithUTF8String(key);
        // A key already stored keeps its first value.
        if (dictionary->objectForKey(keyString))
            continue;
        std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        dictionary->setObject_forKey(NSData::dataWithBytes_length(value.data(), NSUIntegerFromSize(value.size())),
                                     keyString);
    }
    return NSDictionary::dictionaryWithDictionary(dictionary);
}
