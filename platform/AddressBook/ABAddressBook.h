#pragma once
// The contacts store: people read from a folder of vCard files (ABVCardReader.h), each a record
// with an identifier, its names and organization as texts and its addresses as a multi-value of
// address dictionaries labelled home, work or other. The platform's functions over records and
// multi-values are free functions here, as the platform has them.
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"

using ABRecordID = int32_t;
using ABPropertyID = int32_t;
using ABMultiValueIdentifier = int32_t;

inline constexpr ABRecordID kABRecordInvalidID = -1;
inline constexpr ABMultiValueIdentifier kABMultiValueInvalidIdentifier = -1;

// The properties a person has here.
inline constexpr ABPropertyID kABPersonFirstNameProperty = 0;
inline constexpr ABPropertyID kABPersonLastNameProperty = 1;
inline constexpr ABPropertyID kABPersonMiddleNameProperty = 6;
inline constexpr ABPropertyID kABPersonPrefixProperty = 10;
inline constexpr ABPropertyID kABPersonSuffixProperty = 11;
inline constexpr ABPropertyID kABPersonOrganizationProperty = 12;
inline constexpr ABPropertyID kABPersonAddressProperty = 5;

// Address dictionary keys and labels.
inline constexpr NSString* kABPersonAddressStreetKey = NS("Street");
inline constexpr NSString* kABPersonAddressCityKey = NS("City");
inline constexpr NSString* kABPersonAddressStateKey = NS("State");
inline constexpr NSString* kABPersonAddressZIPKey = NS("ZIP");
inline constexpr NSString* kABPersonAddressCountryKey = NS("Country");
inline constexpr NSString* kABPersonAddressCountryCodeKey = NS("CountryCode");
inline constexpr NSString* kABHomeLabel = NS("home");
inline constexpr NSString* kABWorkLabel = NS("work");
inline constexpr NSString* kABOtherLabel = NS("other");

// Values under labels, each with an identifier that stays with its value.
class ABMultiValue : public NSObject {
    VORN_DECLARE_CLASS(ABMultiValue)
public:
    struct Entry {
        Ref<NSString> label;
        id value;
        ABMultiValueIdentifier identifier;
    };
    void addValue_withLabel(NSObject* value, NSString* label);
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

class ABRecord : public NSObject {
    VORN_DECLARE_CLASS(ABRecord)
public:
    ABRecord() = default;
    ABRecord(ABRecordID identifier, NSDictionary* values) : _identifier(identifier), _values(values) {}
    ABRecordID recordID() const { return _identifier; }
    NSObject* valueForProperty(ABPropertyID property) const;

private:
    ABRecordID _identifier = kABRecordInvalidID;
    // Property numbers (NSNumber) to values.
    Ref<NSDictionary> _values = NSDictionary::dictionary();
};

class ABAddressBook : public NSObject {
    VORN_DECLARE_CLASS(ABAddressBook)
public:
    ABAddressBook() = default;
    // Every ".vcf" file of the folder, in the order of their names; null with an error when the
    // folder cannot be read.
    static Ref<ABAddressBook> addressBookWithVCardFolder_error(NSString* folder, Ref<NSError>* outError);
    // The cards of the text, as one file of them.
    static Ref<ABAddressBook> addressBookWithVCardText(std::string_view text);

    const std::vector<Ref<ABRecord>>& people() const { return _people; }
    ABRecord* personWithRecordID(ABRecordID identifier) const;

private:
    void addCards(std::string_view text, std::string_view source);

    std::vector<Ref<ABRecord>> _people;
};

Ref<NSArray> ABAddressBookCopyArrayOfAllPeople(ABAddressBook* book);
ABRecord* ABAddressBookGetPersonWithRecordID(ABAddressBook* book, ABRecordID identifier);
ABRecordID ABRecordGetRecordID(ABRecord* record);
Ref<NSObject> ABRecordCopyValue(ABRecord* record, ABPropertyID property);
// Prefix, first, middle and last names and suffix joined by spaces; the organization for a
// record without names; null for neither.
Ref<NSString> ABRecordCopyCompositeName(ABRecord* record);

NSUInteger ABMultiValueGetCount(ABMultiValue* values);
Ref<NSObject> ABMultiValueCopyValueAtIndex(ABMultiValue* values, NSUInteger index);
Ref<NSString> ABMultiValueCopyLabelAtIndex(ABMultiValue* values, NSUInteger index);
ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(ABMultiValue* values, NSUInteger index);
// kABMultiValueInvalidIdentifier's index is NSNotFound.
NSUInteger ABMultiValueGetIndexForIdentifier(ABMultiValue* values, ABMultiValueIdentifier identifier);

// The address as lines: the street, then the city, state and postal code on one line (those
// present, by spaces), then the country when asked for and present. Empty parts leave no blank
// line.
Ref<NSString> ABCreateStringWithAddressDictionary(NSDictionary* address, bool addCountryName);
