/*
 * Turns parsed vCards into contact records and answers queries over them. Text from a string or
 * from the files of a folder goes through readVCards, personOf builds a record from each card, and
 * addCards appends it to the book's list under a number that runs on from file to file. The free
 * functions read the finished records; given a null object they return null, zero, an empty result
 * or an invalid marker. To show addresses, a caller takes a record, asks for its address property,
 * walks that multi-value by index and formats each dictionary into lines.
 */
#include "platform/AddressBook/ABAddressBook.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AddressBook/ABVCardReader.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(ABMultiValue, NSObject)
VORN_DEFINE_CLASS(ABRecord, NSObject)
VORN_DEFINE_CLASS(ABAddressBook, NSObject)

using vorn_addressbook::VCard;
using vorn_addressbook::VCardProperty;

// The identifier is the number of entries already present, so three added values get 0, 1 and 2.
// This stays unique because entries are only appended; with removals, numbering by size could give
// out an identifier that is still in use.
void ABMultiValue::addValue_withLabel(NSObject* value, NSString* label) {
    _entries.push_back({label, value, ABMultiValueIdentifier(_entries.size())});
}

// Property numbers are wrapped in NSNumber to serve as keys, and number objects compare by value,
// so this fresh one finds what personOf stored under another. Null means that the person lacks the
// property.
NSObject* ABRecord::valueForProperty(ABPropertyID property) const {
    return _values->objectForKey(NSNumber::numberWithInt(property).get());
}

namespace {

Ref<NSString> text(const std::string& value) { return NSString::stringWithUTF8String(value); }

// A field past the end reads as empty, so "N:Mbeki;Thandi" has an empty middle name, prefix and
// suffix. The result is a reference into the property, or to a static string when the field is
// absent, so it must not outlive the property.
const std::string& part(const VCardProperty& property, size_t index) {
    static const std::string none;
    return index < property.values.size() ? property.values[index] : none;
}

// Fields 0 and 1 are not kept. In ";;3 Long St;Cape Town;WC;8001;South Africa" the street is field
// 2 and the country field 6. An empty field gets no key, so an address with nothing in fields 2 to
// 6 becomes an empty dictionary.
Ref<NSDictionary> addressOf(const VCardProperty& adr) {
    // PO box; extended address; street; locality; region; postal code; country.
    const struct {
        size_t index;
        NSString* key;
    } parts[] = {{2, kABPersonAddressStreetKey}, {3, kABPersonAddressCityKey}, {4, kABPersonAddressStateKey},
                 {5, kABPersonAddressZIPKey},    {6, kABPersonAddressCountryKey}};
    Ref<NSMutableDictionary> address = NSMutableDictionary::dictionary();
    for (const auto& p : parts)
        if (!part(adr, p.index).empty())
            address->setObject_forKey(text(part(adr, p.index)).get(), p.key);
    return address;
}

// The first "home" or "work" in the order of the parameters decides, and other types are passed
// over: "ADR;WORK;PREF" is work. Plain comparison is enough because the reader has already put the
// types in lower case.
NSString* labelOf(const VCardProperty& property) {
    for (const std::string& type : property.types) {
        if (type == "home")
            return kABHomeLabel;
        if (type == "work")
            return kABWorkLabel;
    }
    return kABOtherLabel;
}

Ref<ABRecord> personOf(const VCard& card, ABRecordID identifier) {
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    // Empty text is not stored, so an absent property and an empty one look the same to readers.
    // When a property is repeated, a later non-empty text replaces the earlier one and an empty
    // one leaves it alone.
    auto set = [&](ABPropertyID property, const std::string& value) {
        if (!value.empty())
            values->setObject_forKey(text(value).get(), NSNumber::numberWithInt(property).get());
    };
    Ref<ABMultiValue> addresses = make<ABMultiValue>();
    bool named = false;
    for (const VCardProperty& property : card) {
        if (property.name == "N") {
            // Family; given; additional; prefix; suffix.
            set(kABPersonLastNameProperty, part(property, 0));
            set(kABPersonFirstNameProperty, part(property, 1));
            set(kABPersonMiddleNameProperty, part(property, 2));
            set(kABPersonPrefixProperty, part(property, 3));
            set(kABPersonSuffixProperty, part(property, 4));
            // A prefix or suffix alone does not count as a name. With "N:;;;Dr;" and "FN:Ann Lee"
            // the first name becomes "Ann Lee", and the composite name reads "Dr Ann Lee". The
            // decision waits until the whole card is read, since FN may come before N.
            named = named || !(part(property, 0) + part(property, 1) + part(property, 2)).empty();
        } else if (property.name == "ORG") {
            set(kABPersonOrganizationProperty, part(property, 0));
        } else if (property.name == "ADR") {
            addresses->addValue_withLabel(addressOf(property).get(), labelOf(property));
        }
    }
    // A card with a formatted name alone keeps it as the first name.
    if (!named)
        for (const VCardProperty& property : card)
            if (property.name == "FN" && !part(property, 0).empty()) {
                set(kABPersonFirstNameProperty, part(property, 0));
                // The first non-empty FN wins; without the break a later one would replace it.
                break;
            }
    // A person without addresses has no address property at all, rather than an empty multi-value.
    if (!addresses->entries().empty())
        values->setObject_forKey(addresses.get(), NSNumber::numberWithInt(kABPersonAddressProperty).get());
    return make<ABRecord>(identifier, values.get());
}

}  // namespace

// Record identifiers start at 1 and follow the size of the list: if one file gives three people,
// the next file's first person is 4. Cards that the reader skips use up no number. The source name
// goes to the reader for its log messages.
void ABAddressBook::addCards(std::string_view cardsText, std::string_view source) {
    for (const VCard& card : vorn_addressbook::readVCards(cardsText, source))
        _people.push_back(personOf(card, ABRecordID(_people.size() + 1)));
}

Ref<ABAddressBook> ABAddressBook::addressBookWithVCardText(std::string_view cardsText) {
    Ref<ABAddressBook> book = make<ABAddressBook>();
    book->addCards(cardsText, "text");
    return book;
}

Ref<ABAddressBook> ABAddressBook::addressBookWithVCardFolder_error(NSString* folder, Ref<NSError>* outError) {
    std::error_code problem;
    std::vector<std::filesystem::path> files;
    // The error_code forms report failure through problem instead of throwing. A failed step also
    // turns the iterator into the end iterator, so problem has to be checked after the loop to
    // tell a failed listing from an empty folder.
    for (std::filesystem::directory_iterator it(folder->UTF8String(), problem), end; !problem && it != end;
         it.increment(problem))
        if (it->path().extension() == ".vcf")
            files.push_back(it->path());
    // A listing that fails halfway gives no book, even if some files were already found. The
    // caller may pass null for outError, and on success it is left untouched.
    if (problem) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(
                NSPOSIXErrorDomain, problem.value(), NSDictionary::dictionaryWithObject_forKey(folder, NSFilePathErrorKey).get());
        return nullptr;
    }
    // Directory iteration has no specified order. Sorting makes the order of people, and with it
    // their record identifiers, repeatable for the same set of files.
    std::sort(files.begin(), files.end());
    Ref<ABAddressBook> book = make<ABAddressBook>();
    for (const std::filesystem::path& file : files) {
        std::ostringstream contents;
        // Binary mode passes the bytes on unchanged; the reader deals with carriage returns
        // itself.
        contents << std::ifstream(file, std::ios::binary).rdbuf();
        book->addCards(contents.str(), file.filename().string());
    }
    return book;
}

ABRecord* ABAddressBook::personWithRecordID(ABRecordID identifier) const {
    // kABRecordInvalidID is -1 and identifiers start at 1, so looking it up finds nobody.
    auto found = std::find_if(_people.begin(), _people.end(),
                              [&](const Ref<ABRecord>& person) { return person->recordID() == identifier; });
    return found == _people.end() ? nullptr : found->get();
}

// The array is a new list of the same record objects, so people added to the book later do not
// appear in it. A null book gives an empty array, not null.
Ref<NSArray> ABAddressBookCopyArrayOfAllPeople(ABAddressBook* book) {
    Ref<NSMutableArray> people = NSMutableArray::array();
    if (book)
        for (const Ref<ABRecord>& person : book->people())
            people->addObject(person.get());
    return people;
}

ABRecord* ABAddressBookGetPersonWithRecordID(ABAddressBook* book, ABRecordID identifier) {
    return book ? book->personWithRecordID(identifier) : nullptr;
}

ABRecordID ABRecordGetRecordID(ABRecord* record) { return record ? record->recordID() : kABRecordInvalidID; }

Ref<NSObject> ABRecordCopyValue(ABRecord* record, ABPropertyID property) {
    return record ? Ref<NSObject>(record->valueForProperty(property)) : nullptr;
}

Ref<NSString> ABRecordCopyCompositeName(ABRecord* record) {
    if (!record)
        return nullptr;
    std::string name;
    // This list sets the order of the result, whatever order the card used: "N:Mbeki;Thandi" gives
    // "Thandi Mbeki". A space goes in only before a part that follows another, so missing parts
    // leave no double or leading spaces.
    for (ABPropertyID property : {kABPersonPrefixProperty, kABPersonFirstNameProperty, kABPersonMiddleNameProperty,
                                  kABPersonLastNameProperty, kABPersonSuffixProperty})
        if (auto* part = cast<NSString>(record->valueForProperty(property)))
            name += (name.empty() ? "" : " ") + part->UTF8String();
    if (name.empty())
        if (auto* organization = cast<NSString>(record->valueForProperty(kABPersonOrganizationProperty)))
            return Ref<NSString>(organization);
    return name.empty() ? nullptr : NSString::stringWithUTF8String(name);
}

NSUInteger ABMultiValueGetCount(ABMultiValue* values) {
    return values ? NSUIntegerFromSize(values->entries().size()) : 0;
}

// An index at or past the count gives null instead of reading beyond the vector; with three
// entries, index 3 is already out.
Ref<NSObject> ABMultiValueCopyValueAtIndex(ABMultiValue* values, NSUInteger index) {
    return values && index < ABMultiValueGetCount(values) ? values->entries()[index].value : nullptr;
}

Ref<NSString> ABMultiValueCopyLabelAtIndex(ABMultiValue* values, NSUInteger index) {
    return values && index < ABMultiValueGetCount(values) ? values->entries()[index].label : nullptr;
}

ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(ABMultiValue* values, NSUInteger index) {
    return values && index < ABMultiValueGetCount(values) ? values->entries()[index].identifier
                                                          : kABMultiValueInvalidIdentifier;
}

// The search compares identifiers instead of using them as positions, so it does not depend on how
// addValue_withLabel numbers entries. A null multi-value has a count of zero and ends in
// NSNotFound.
NSUInteger ABMultiValueGetIndexForIdentifier(ABMultiValue* values, ABMultiValueIdentifier identifier) {
    for (NSUInteger i = 0; i < ABMultiValueGetCount(values); ++i)
        if (values->entries()[i].identifier == identifier)
            return i;
    return NSNotFound;
}

Ref<NSString> ABCreateStringWithAddressDictionary(NSDictionary* address, bool addCountryName) {
    // A null dictionary, a missing key and a value that is not a string all read as empty text.
    auto value = [&](NSString* key) {
        auto* part = address ? cast<NSString>(address->objectForKey(key)) : nullptr;
        return part ? part->UTF8String() : std::string();
    };
    std::vector<std::string> lines;
    auto addLine = [&](const std::string& line) {
        if (!line.empty())
            lines.push_back(line);
    };
    addLine(value(kABPersonAddressStreetKey));
    std::string town;
    // City "Cape Town", state "WC" and ZIP "8001" give "Cape Town WC 8001"; without a state the
    // city and ZIP are still parted by one space.
    for (NSString* key : {kABPersonAddressCityKey, kABPersonAddressStateKey, kABPersonAddressZIPKey})
        if (const std::string part = value(key); !part.empty())
            town += (town.empty() ? "" : " ") + part;
    addLine(town);
    if (addCountryName)
        addLine(value(kABPersonAddressCountryKey));
    // Newlines go between lines, with none at the end. An address with nothing to show gives an
    // empty string, not null.
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "\n") + line;
    return NSString::stringWithUTF8String(joined);
}
