/*
 * Turns dictionaries into TXT record data and back, and picks the usable tail identifiers out of a
 * decoded record. Encoding is lenient: a value it cannot express is logged and left out while the
 * rest goes through. Decoding is strict: one unreadable entry discards the whole record and yields
 * a message. Both directions must be given the same typed flag, since nothing in the data says
 * which form was used. Tails are checked separately, after decoding, and there bad entries are
 * dropped one by one.
 */
#include "sync/Bonjour/XMLSyncTXTRecord.h"

#include "foundation/OpenStepExtensions/NSString+TQConversion.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNetService.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSStringEncoding.h"
#include "sync/XMLData/XMLDataErrors.h"

namespace {

// Size decides the type letter: a one-byte 7 gives "c:7" typed and "7" plain, a four-byte 42 gives
// "i:42" or "42". Null, for other kinds and sizes such as an eight-byte integer, makes the caller
// log and skip the key.
Ref<NSString> encodedNumber(NSNumber* number, bool typed) {
    if (number->kind() != NSNumber::Kind::Signed && number->kind() != NSNumber::Kind::Bool)
        return nullptr;
    if (number->byteSize() == 1)
        return NSString::stringWithFormat(typed ? NS("c:%d") : NS("%d"), number->intValue());
    if (number->byteSize() == 4)
        return NSString::stringWithFormat(typed ? NS("i:%d") : NS("%d"), number->intValue());
    return nullptr;
}

// The format is looked up for localization before the argument goes in, so the lookup key stays
// the same for each record key.
Ref<NSString> message(NSString* format, NSObject* argument = nullptr) {
    return NSString::stringWithFormat(XMLDataLocalizedString(format), argument);
}

}  // namespace

Ref<NSData> XMLSyncTXTRecordDataFromDictionary(NSDictionary* dictionary, bool typed) {
    Ref<NSMutableDictionary> record = NSMutableDictionary::dictionary();
    // A null dictionary encodes like an empty one.
    Ref<NSArray> keys = dictionary ? dictionary->allKeys() : NSArray::array();
    for (NSObject* key : *keys) {
        NSObject* value = dictionary->objectForKey(key);
        if (NSString* string = cast<NSString>(value)) {
            record->setObject_forKey(typed ? NSString::stringWithFormat(NS("s:%@"), string) : Ref<NSString>(string),
                                     key);
        } else if (NSNumber* number = cast<NSNumber>(value)) {
            if (Ref<NSString> text = encodedNumber(number, typed))
                record->setObject_forKey(text, key);
            else
                NSLog(NS("Unable to archive key '%@' in TXT record with number of type %ld"), key,
                      static_cast<NSInteger>(number->byteSize()));
        } else {
            NSLog(NS("Unable to archive key '%@' in TXT record with value of class %s"), key,
                  value ? value->objectClass()->name().c_str() : "nil");
        }
    }
    return NSNetService::dataFromTXTRecordDictionary(record);
}

Ref<NSDictionary> XMLSyncDictionaryFromTXTRecordData(NSData* data, bool typed, Ref<NSString>* outMessage) {
    // Each refusal returns through here, so a null result comes with a message whenever the caller
    // passed outMessage. On success outMessage is left untouched.
    auto fail = [&](Ref<NSString> text) -> Ref<NSDictionary> {
        if (outMessage)
            *outMessage = text;
        return nullptr;
    };
    if (!data || data->length() == 0)
        return fail(message(NS("No TXT record data returned.")));
    // The length is checked before parsing, so oversized data from the network costs no decoding
    // work.
    if (data->length() > XMLSyncTXTRecordMaximumLength)
        return fail(message(NS("Unable to interpret TXT record data.")));
    Ref<NSDictionary> raw = NSNetService::dictionaryFromTXTRecordData(data);
    if (!raw)
        return fail(message(NS("Unable to interpret TXT record data.")));
    Ref<NSMutableDictionary> decoded = NSMutableDictionary::dictionary();
    Ref<NSArray> keys = raw->allKeys();
    for (NSObject* key : *keys) {
        Ref<NSString> text = NSString_TQConversion::stringWithData_encoding(cast<NSData>(raw->objectForKey(key)),
                                                                          NSUTF8StringEncoding);
        if (!text)
            return fail(message(NS("Unable to interpret data for TXT record entry \"%@\"."), key));
        if (!typed) {
            decoded->setObject_forKey(text, key);
            continue;
        }
        // Typed entries need a letter and a separator. "s:" is long enough and decodes to an empty
        // string, while "s" alone is refused.
        if (text->length() < 2)
            return fail(message(NS("TXT record entry for \"%@\" is too short."), key));
        unichar type = text->characterAtIndex(0);
        // The value starts after the two-character prefix: "i:42" gives type 'i' and value "42".
        Ref<NSString> value = text->substringFromIndex(std::min<NSUInteger>(2, text->length()));
        if (type == 'c')
            decoded->setObject_forKey(make<NSNumber>(static_cast<long long>(static_cast<signed char>(value->intValue())), 1), key);
        else if (type == 'i')
            decoded->setObject_forKey(NSNumber::numberWithInt(value->intValue()), key);
        else if (type == 's')
            decoded->setObject_forKey(value, key);
        else
            return fail(NSString::stringWithFormat(
                XMLDataLocalizedString(NS("Unable to handle TXT record entry with type '%c' for key \"%@\".")), type,
                key));
    }
    return decoded;
}

bool XMLSyncIsTransactionIdentifier(NSString* identifier) {
    if (!identifier || identifier->length() == 0 || identifier->length() > XMLSyncTransactionIdentifierMaximumLength)
        return false;
    for (NSUInteger index = 0; index < identifier->length(); ++index) {
        unichar c = identifier->characterAtIndex(index);
        // The ranges are spelled out to admit ASCII only; accented letters, spaces, slashes and
        // dots are refused.
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

Ref<NSSet> XMLSyncTailIdentifiersFromTXTRecord(NSDictionary* txtRecord) {
    // The result is a set, so repeated tails count once, and it is empty rather than null when "t"
    // is absent or not a string.
    Ref<NSMutableSet> identifiers = NSMutableSet::set();
    NSString* tails = txtRecord ? cast<NSString>(txtRecord->objectForKey(NS("t"))) : nullptr;
    if (!tails)
        return identifiers;
    Ref<NSArray> parts = tails->componentsSeparatedByString(NS(","));
    for (NSObject* part : *parts)
        if (XMLSyncIsTransactionIdentifier(cast<NSString>(part)))
            identifiers->addObject(part);
    return identifiers;
}
