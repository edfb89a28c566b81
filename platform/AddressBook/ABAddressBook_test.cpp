/*
 * Exercises the contact store through its public functions, with all vCard text written inline.
 * The first test follows cards from text to people, names, labels and formatted addresses,
 * including cards that must be dropped. The others check address formatting with parts missing and
 * the error for a folder that cannot be listed.
 */
#include <gtest/gtest.h>

#include "platform/AddressBook/ABAddressBook.h"

namespace {

// Null becomes "(none)", so a missing string shows up as a readable mismatch instead of a null
// dereference.
std::string utf8(NSObject* text) { return text ? cast<NSString>(text)->UTF8String() : "(none)"; }

TEST(ABAddressBook, CardsBecomePeopleWithNamesAndLabelledAddresses) {
    // The three addresses cover the label choices: HOME, WORK followed by a type that is passed
    // over, and POSTAL, which falls back to "other".
    Ref<ABAddressBook> book = ABAddressBook::addressBookWithVCardText(
        "BEGIN:VCARD\nVERSION:2.1\nN:Mbeki;Thandi\nADR;HOME:;;3 Long St;Cape Town;WC;8001;South Africa\n"
        "ADR;WORK;PREF:;;9 Dock Rd;Cape Town;;;\nADR;POSTAL:;;PO Box 1;;;;\nEND:VCARD\n"
        "BEGIN:VCARD\nN:Nameless;;;;\nEND:VCARD\n"  // a family name is a name
        "BEGIN:VCARD\nFN:\nORG:Nobody\nEND:VCARD\n"  // no name at all: skipped
        "BEGIN:VCARD\nN:Cut;Off\nBEGIN:VCARD\nFN:Kept Card\nEND:VCARD\n");  // the first never ends
    Ref<NSArray> people = ABAddressBookCopyArrayOfAllPeople(book.get());
    // Five cards begin but three people remain: "Nobody" has an empty FN, and "Cut" is dropped
    // when another BEGIN arrives before its END.
    ASSERT_EQ(people->count(), 3u);
    auto* thandi = cast<ABRecord>(people->objectAtIndex(0));
    EXPECT_EQ(utf8(ABRecordCopyCompositeName(thandi).get()), "Thandi Mbeki");
    EXPECT_EQ(utf8(ABRecordCopyCompositeName(cast<ABRecord>(people->objectAtIndex(1))).get()), "Nameless");
    EXPECT_EQ(utf8(ABRecordCopyCompositeName(cast<ABRecord>(people->objectAtIndex(2))).get()), "Kept Card");
    // Compares pointers, so the lookup must return the very record held in the array, not an equal
    // copy.
    EXPECT_EQ(ABAddressBookGetPersonWithRecordID(book.get(), ABRecordGetRecordID(thandi)), thandi);

    Ref<NSObject> value = ABRecordCopyValue(thandi, kABPersonAddressProperty);
    auto* addresses = cast<ABMultiValue>(value.get());
    ASSERT_EQ(ABMultiValueGetCount(addresses), 3u);
    const char* labels[] = {"home", "work", "other"};
    for (NSUInteger i = 0; i < 3; ++i) {
        EXPECT_EQ(utf8(ABMultiValueCopyLabelAtIndex(addresses, i).get()), labels[i]);
        // Goes from index to identifier and back, which must end at the same index.
        EXPECT_EQ(ABMultiValueGetIndexForIdentifier(addresses, ABMultiValueGetIdentifierAtIndex(addresses, i)), i);
    }
    // No entry has identifier 99, and index 3 is one past the last of three; both must be answered
    // without a failure.
    EXPECT_EQ(ABMultiValueGetIndexForIdentifier(addresses, 99), NSNotFound);
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(addresses, 3), nullptr);
    Ref<NSObject> home = ABMultiValueCopyValueAtIndex(addresses, 0);
    EXPECT_EQ(utf8(ABCreateStringWithAddressDictionary(cast<NSDictionary>(home.get()), true).get()),
              "3 Long St\nCape Town WC 8001\nSouth Africa");
}

TEST(ABAddressBook, AddressStringsLeaveOutWhatIsMissing) {
    // The cases cover a country that is present but not asked for, a town made of a city alone, an
    // address whose only part is left out, and an empty dictionary.
    const struct {
        std::initializer_list<NSDictionary::Pair> address;
        bool country;
        const char* expected;
    } cases[] = {
        {{{kABPersonAddressStreetKey, NS("1 Main St")}, {kABPersonAddressCityKey, NS("Springfield")},
          {kABPersonAddressStateKey, NS("IL")}, {kABPersonAddressZIPKey, NS("62701")}, {kABPersonAddressCountryKey, NS("USA")}},
         false,
         "1 Main St\nSpringfield IL 62701"},
        {{{kABPersonAddressCityKey, NS("Lyon")}, {kABPersonAddressCountryKey, NS("France")}}, true, "Lyon\nFrance"},
        {{{kABPersonAddressCountryKey, NS("France")}}, false, ""},
        {{}, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(ABCreateStringWithAddressDictionary(NSDictionary::dictionaryWithPairs(c.address).get(), c.country).get()),
                  c.expected);
    // A null dictionary must behave like an empty one.
    EXPECT_EQ(utf8(ABCreateStringWithAddressDictionary(nullptr, true).get()), "");
}

TEST(ABAddressBook, AFolderThatCannotBeReadIsAnError) {
    Ref<NSError> error;
    EXPECT_EQ(ABAddressBook::addressBookWithVCardFolder_error(NS("/nonexistent/contacts"), &error), nullptr);
    // Stops the test here if no error was set, because the next line dereferences it.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
}

}  // namespace
