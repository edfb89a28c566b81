// python3-vobject reads the vCard fixtures on its own; every card it reads that has a name must
// be a person of ours with the same composite name, and each of its addresses, formatted by the
// stated rule from vobject's fields, must be ours from ABCreateStringWithAddressDictionary. Files
// vobject refuses hold only cards that we skip too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/AddressBook/ABAddressBook.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// The script and the address book both read this folder, which is found through the source
// directory set at build time.
std::string folder() { return std::string(VORNIX_SOURCE_DIR) + "/platform/AddressBook/TestSupport/contacts"; }

// Prints a "person" line for each named card, followed by an "address" line for each of its
// addresses, such as "address home 3 Long St|Cape Town WC 8001|South Africa". The "|" keeps a
// multi-line address on one output line. Paths are sorted so that people come out in the address
// book's order.
constexpr const char* Oracle = R"(
import sys, glob, os, vobject
def lines(*parts):
    return [p for p in parts if p]
for path in sorted(glob.glob(os.path.join(sys.argv[1], '*.vcf'))):
    try:
        cards = list(vobject.readComponents(open(path, encoding='utf-8').read()))
    except Exception:
        continue
    for card in cards:
        n = card.n.value if hasattr(card, 'n') else None
        names = [n.prefix, n.given, n.additional, n.family, n.suffix] if n else []
        name = ' '.join(p for p in names if p)
        if not name and hasattr(card, 'fn'):
            name = card.fn.value
        if not name:
            continue
        print('person ' + name)
        for adr in card.contents.get('adr', []):
            a = adr.value
            types = [t.lower() for t in adr.params.get('TYPE', [])]
            label = 'home' if 'home' in types else 'work' if 'work' in types else 'other'
            town = ' '.join(p for p in (a.city, a.region, a.code) if p)
            print('address ' + label + ' ' + '|'.join(lines(a.street, town, a.country)))
)";

TEST(ABVCard_Integration, PeopleAndFormattedAddressesMatchWhatVobjectReads) {
    vorn_test::TemporaryFolder temporary("vcard-oracle");
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the script before Python opens it.
    std::ofstream(temporary.path("oracle.py")) << Oracle;
    std::istringstream oracle(vorn_test::commandOutput("/usr/bin/python3 " + temporary.path("oracle.py") + " " + folder()));
    std::vector<std::string> expected;
    for (std::string line; std::getline(oracle, line);)
        expected.push_back(line);

    Ref<NSError> error;
    Ref<ABAddressBook> book =
        ABAddressBook::addressBookWithVCardFolder_error(NSString::stringWithUTF8String(folder()).get(), &error);
    // Ends the test when the folder could not be listed, since the loop below dereferences the
    // book.
    ASSERT_TRUE(book);
    std::vector<std::string> ours;
    for (const Ref<ABRecord>& person : book->people()) {
        ours.push_back("person " + ABRecordCopyCompositeName(person.get())->UTF8String());
        // A person without addresses must add nothing beyond the "person" line, as in the script.
        Ref<NSObject> value = ABRecordCopyValue(person.get(), kABPersonAddressProperty);
        auto* addresses = cast<ABMultiValue>(value.get());
        for (NSUInteger i = 0; i < ABMultiValueGetCount(addresses); ++i) {
            Ref<NSObject> address = ABMultiValueCopyValueAtIndex(addresses, i);
            std::string formatted = ABCreateStringWithAddressDictionary(cast<NSDictionary>(address.get()), true)->UTF8String();
            // Brings the formatted address into the script's form, with "|" in place of each line
            // break.
            std::replace(formatted.begin(), formatted.end(), '\n', '|');
            ours.push_back("address " + ABMultiValueCopyLabelAtIndex(addresses, i)->UTF8String() + " " + formatted);
        }
    }
    // Counts person and address lines together. If the script prints nothing, for example because
    // vobject is not installed, this failure points at the script's side of the comparison.
    EXPECT_GE(expected.size(), 8u) << "the fixtures hold people with addresses";
    // Compares the whole lists in order, so a missing or extra person, a wrong label and a changed
    // order all fail.
    EXPECT_EQ(ours, expected);
}

}  // namespace
