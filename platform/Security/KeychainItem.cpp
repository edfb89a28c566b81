/*
 * Codes keychain attributes from a dictionary into plain text and back, and compares items by that
 * text. One table of names and kinds drives both directions: the kind decides which class a value
 * must have and how it is written. Since conditions and items go through the same coding,
 * comparing strings is enough to match them. The primary key is cut from the same coded map.
 */
#include "platform/Security/KeychainItem.h"

#include <algorithm>

#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Security/SecItem.h"

namespace {

enum class AttributeKind { String, Data, Number };

struct AttributeDefinition {
    NSString* key;
    AttributeKind kind;
};

// A name without a row here is refused on the way in and dropped on the way out, so a new
// attribute needs one.
const std::vector<AttributeDefinition>& attributeDefinitions() {
    static const std::vector<AttributeDefinition> definitions{
        {kSecClass, AttributeKind::String},    {kSecAttrGeneric, AttributeKind::Data},
        {kSecAttrService, AttributeKind::String}, {kSecAttrAccount, AttributeKind::Data},
        {kSecAttrProtocol, AttributeKind::String}, {kSecAttrPort, AttributeKind::Number},
        {kSecAttrAccessible, AttributeKind::String},
    };
    return definitions;
}

// The pointer leads into the static table, so callers may keep it without owning it.
const AttributeDefinition* definitionNamed(const std::string& name) {
    for (const AttributeDefinition& definition : attributeDefinitions())
        if (definition.key->UTF8String() == name)
            return &definition;
    return nullptr;
}

std::string hexText(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The unsigned type matters: a negative char would index before the table. Byte 0xa7 takes
    // digits[10] and digits[7], giving "a7".
    for (unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xf]);
    }
    return text;
}

// Undoes hexText: "4b" gives 4 * 16 + 11 = 75. An odd length or a character that is no hex digit
// gives null.
Ref<NSData> dataFromHex(const std::string& text) {
    if (text.size() % 2)
        return nullptr;
    std::string bytes;
    for (size_t index = 0; index < text.size(); index += 2) {
        int high = hexDigitValue(static_cast<unsigned char>(text[index]));
        int low = hexDigitValue(static_cast<unsigned char>(text[index + 1]));
        if (high < 0 || low < 0)
            return nullptr;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

}  // namespace

bool KeychainItem::matches(const KeychainAttributes& conditions) const {
    // With no conditions this holds for any item, and attributes that the conditions do not name
    // are ignored.
    return std::all_of(conditions.begin(), conditions.end(), [&](const auto& condition) {
        auto found = attributes.find(condition.first);
        return found != attributes.end() && found->second == condition.second;
    });
}

OSStatus KeychainAttributesFromDictionary(NSDictionary* dictionary, const std::vector<NSString*>& allowedOthers,
                                          KeychainAttributes* attributes) {
    // After a failure the map may still hold attributes coded before the bad key, so use it on
    // success alone.
    attributes->clear();
    if (!dictionary)
        return errSecParam;
    Ref<NSArray> keys = dictionary->allKeys();
    for (NSObject* keyObject : *keys) {
        NSString* key = cast<NSString>(keyObject);
        if (!key)
            return errSecParam;
        // Tested before the table, so an allowed key passes whatever its value and adds no
        // attribute.
        if (std::any_of(allowedOthers.begin(), allowedOthers.end(),
                        [&](NSString* other) { return other->isEqualToString(key); }))
            continue;
        const AttributeDefinition* definition = definitionNamed(key->UTF8String());
        if (!definition)
            return errSecParam;
        NSObject* value = dictionary->objectForKey(key);
        switch (definition->kind) {
        case AttributeKind::String:
            if (!cast<NSString>(value))
                return errSecParam;
            (*attributes)[key->UTF8String()] = cast<NSString>(value)->UTF8String();
            break;
        case AttributeKind::Data:
            if (!cast<NSData>(value))
                return errSecParam;
            (*attributes)[key->UTF8String()] = hexText(cast<NSData>(value)->view());
            break;
        case AttributeKind::Number:
            if (!cast<NSNumber>(value))
                return errSecParam;
            (*attributes)[key->UTF8String()] = std::to_string(cast<NSNumber>(value)->longLongValue());
            break;
        }
    }
    return errSecSuccess;
}

Ref<NSMutableDictionary> KeychainDictionaryFromAttributes(const KeychainAttributes& attributes) {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    for (const auto& [name, text] : attributes) {
        // A store may hand back names outside the table, such as the schema name libsecret keeps
        // with an item; they are skipped.
        const AttributeDefinition* definition = definitionNamed(name);
        if (!definition)
            continue;
        switch (definition->kind) {
        case AttributeKind::String:
            dictionary->setObject_forKey(NSString::stringWithUTF8String(text), definition->key);
            break;
        case AttributeKind::Data:
            // Text that is not valid hex leaves out this one attribute and keeps the rest.
            if (Ref<NSData> data = dataFromHex(text))
                dictionary->setObject_forKey(data, definition->key);
            break;
        case AttributeKind::Number:
            dictionary->setObject_forKey(NSNumber::numberWithLongLong(std::atoll(text.c_str())), definition->key);
            break;
        }
    }
    return dictionary;
}

// The result has all three names, a missing one as empty text, so two keys compare directly. An
// item without an account and one with an empty account therefore have equal keys.
KeychainAttributes KeychainPrimaryKey(const KeychainAttributes& attributes) {
    KeychainAttributes key;
    for (NSString* name : {kSecClass, kSecAttrService, kSecAttrAccount}) {
        auto found = attributes.find(name->UTF8String());
        key[name->UTF8String()] = found == attributes.end() ? std::string() : found->second;
    }
    return key;
}
