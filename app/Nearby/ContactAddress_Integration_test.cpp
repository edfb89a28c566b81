// A contact's address chosen in the place editor, against python3-vobject reading the same vCard
// fixtures on its own: for every address of every named card, the editor must show the person's
// composite name over the address on one line (street, then town, region and postcode, without
// the country), store "Contact: NAME Address: ONE LINE" once the address is geocoded, and take
// the geocoded place.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/Nearby/ContextLocationController.h"
#include "app/TestSupport/EditorFixture.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/AddressBook/ABAddressBook.h"
#include "platform/CoreLocation/CLGazetteer.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

std::string contactsFolder() { return std::string(VORNIX_SOURCE_DIR) + "/platform/AddressBook/TestSupport/contacts"; }

// Reads the folder on its first input line; prints per address of a named card
// "NAME<TAB>STREET<TAB>CITY<TAB>REGION<TAB>CODE<TAB>COUNTRY<TAB>ONE LINE", cards in file order.
constexpr const char* Oracle = R"(
import sys, glob, os, vobject
folder = sys.stdin.readline().strip()
for path in sorted(glob.glob(os.path.join(folder, '*.vcf'))):
    try:
        cards = list(vobject.readComponents(open(path, encoding='utf-8').read()))
    except Exception:
        continue
    for card in cards:
        n = card.n.value if hasattr(card, 'n') else None
        parts = [n.prefix, n.given, n.additional, n.family, n.suffix] if n else []
        name = ' '.join(p for p in parts if p)
        if not name and hasattr(card, 'fn'):
            name = card.fn.value
        if not name:
            continue
        for adr in card.contents.get('adr', []):
            a = adr.value
            town = ' '.join(p for p in (a.city, a.region, a.code) if p)
            line = ', '.join(p for p in (a.street, town) if p)
            print('\t'.join([name, a.street, a.city, a.region, a.code, a.country, line]))
)";

struct OracleAddress {
    std::string name, street, city, region, code, country, oneLine;
};

// std::getline yields no last field when the line ends in a tab: "a<TAB>b<TAB>" gives just "a" and
// "b". The empty third field is added afterwards, so that the number of fields is one more than
// the number of tabs.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');)
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.push_back("");
    return fields;
}

class ContactAddress_Integration : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Follows the base fixture's set-up, and happens before any editor is made, so that the
        // editors find location access granted.
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    }
    void TearDown() override {
        // The gazetteer is shared by the whole process, so it is taken away here; otherwise later
        // tests would geocode against these addresses.
        CLGazetteer::setShared(nullptr);
        EditorFixture::TearDown();
    }
    // Places lie 0.001 degrees of latitude apart, so index 0 is at 48.850 and index 3 at 48.853. A
    // mix-up between two addresses therefore shows up in the latitude alone, and the longitude can
    // stay the same.
    static CLLocationCoordinate2D placeOf(size_t index) {
        return CLLocationCoordinate2DMake(48.85 + 0.001 * double(index), 2.35);
    }
    // One place per address the oracle read, under the address's own parts.
    static Ref<CLGazetteer> gazetteerOf(const std::vector<OracleAddress>& addresses) {
        Ref<NSMutableArray> records = NSMutableArray::array();
        for (size_t index = 0; index < addresses.size(); ++index) {
            const OracleAddress& a = addresses[index];
            Ref<NSMutableDictionary> parts = NSMutableDictionary::dictionary();
            const std::pair<NSString*, const std::string*> keyed[] = {
                {kABPersonAddressStreetKey, &a.street}, {kABPersonAddressCityKey, &a.city},
                {kABPersonAddressStateKey, &a.region},  {kABPersonAddressZIPKey, &a.code},
                {kABPersonAddressCountryKey, &a.country}};
            // Empty parts are left out, so a record has keys for just those parts that the address
            // really has.
            for (const auto& [key, value] : keyed)
                if (!value->empty())
                    parts->setObject_forKey(NSString::stringWithUTF8String(*value).get(), key);
            Ref<NSMutableDictionary> record = NSMutableDictionary::dictionary();
            record->setObject_forKey(NSString::stringWithUTF8String("address " + std::to_string(index)).get(), NS("Name"));
            record->setObject_forKey(NSNumber::numberWithDouble(placeOf(index).latitude).get(), NS("Latitude"));
            record->setObject_forKey(NSNumber::numberWithDouble(placeOf(index).longitude).get(), NS("Longitude"));
            record->setObject_forKey(parts.get(), NS("Address"));
            records->addObject(record.get());
        }
        return CLGazetteer::gazetteerWithPropertyList(records.get());
    }

    vorn_test::FreshLocationService fresh;
};

TEST_F(ContactAddress_Integration, EachAddressOfEachCardIsShownAndStoredAsVobjectReadsIt) {
    int status = -1;
    std::vector<OracleAddress> addresses;
    // The loop runs over the finished output, so status is set by the time the loop ends and is
    // checked after it.
    for (const std::string& line : vorn_test::runPython(Oracle, {contactsFolder()}, &status)) {
        const std::vector<std::string> f = split(line);
        // A part with a tab or a line break of its own would shift the fields; the count catches
        // that before wrong values are compared.
        ASSERT_EQ(f.size(), 7u) << line;
        addresses.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
    }
    ASSERT_EQ(status, 0) << "python3 with vobject must run";
    // Guards against a run that compares nothing, for example when the folder yields no cards.
    ASSERT_GE(addresses.size(), 4u) << "the fixtures hold cards with several addresses";
    Ref<CLGazetteer> gazetteer = gazetteerOf(addresses);
    CLGazetteer::setShared(gazetteer.get());

    Ref<NSError> error;
    Ref<ABAddressBook> book =
        ABAddressBook::addressBookWithVCardFolder_error(NSString::stringWithUTF8String(contactsFolder()).get(), &error);
    ASSERT_TRUE(book);
    // The n-th address the oracle gives a name is the person's n-th address.
    std::map<std::string, NSUInteger> ordinals;
    for (size_t index = 0; index < addresses.size(); ++index) {
        const OracleAddress& expected = addresses[index];
        ABRecord* person = nullptr;
        // The search does not stop at a match, so the last person of that name wins. The ordinals
        // are counted per name as well, so the fixtures need a different name for each person with
        // an address.
        for (const Ref<ABRecord>& candidate : book->people())
            if (ABRecordCopyCompositeName(candidate.get())->UTF8String() == expected.name)
                person = candidate.get();
        ASSERT_TRUE(person) << expected.name;
        Ref<NSObject> values = ABRecordCopyValue(person, kABPersonAddressProperty);
        auto* multi = cast<ABMultiValue>(values.get());
        // Counts from 0 per name: a person's first address in the oracle's output takes entry 0,
        // the next one entry 1. The bound is checked before the entry is read below.
        const NSUInteger ordinal = ordinals[expected.name]++;
        ASSERT_TRUE(multi && ordinal < multi->entries().size()) << expected.name;

        TQMContext* edited = contextObject(("contact " + std::to_string(index)).c_str());
        settle();
        auto editor = make<ContextLocationController>(ContextLocationControllerShowsNotificationControls);
        // With live updating on, the editor writes the geocoded place into the context by itself;
        // otherwise it would wait for save().
        editor->setLiveUpdating(true);
        editor->setContext(edited);
        auto navigation = make<UINavigationController>(editor.get());
        navigation->view()->setFrame(CGRectMake(0, 0, 320, 444));
        application->keyWindow()->addSubview(navigation->view());
        navigation->viewWillAppear(false);
        render();
        // The picker's delegate method is called directly, as if the address had been tapped. The
        // picker can be null because the editor's handler does not use that argument.
        editor->peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
            nullptr, person, kABPersonAddressProperty, multi->entries()[ordinal].identifier);
        // The editor stores the place in the geocoder's completion handler, so label and context
        // are compared after the pending events have run.
        vorn_test::runPendingLocationEvents();

        ContextLocationValueLabel* label = editor->valueView();
        // The editor takes its label out of the view while the address is being geocoded and puts
        // it back with the result, so a superview shows that the answer has arrived.
        ASSERT_TRUE(label->superview()) << expected.name;
        EXPECT_EQ(label->type()->UTF8String(), expected.name);
        EXPECT_EQ(label->value()->UTF8String(), expected.oneLine);
        // Fails hard, since the stored name and coordinates below mean nothing unless the context
        // has become a contact's place.
        ASSERT_EQ(locationType(edited), TQMContextLocationTypeContact) << expected.name << ": geocoded and stored";
        EXPECT_EQ(cast<NSString>(edited->valueForKey(TQMLocationNameKey))->UTF8String(),
                  "Contact: " + expected.name + " Address: " + expected.oneLine);
        // The tolerance is far below the 0.001 degrees between neighbouring places, so just the
        // place made for this very address passes.
        EXPECT_NEAR(location(edited)->coordinate().latitude, placeOf(index).latitude, 1e-9) << expected.name;
        // Each round adds a new editor to the same window, so the old one is taken out first.
        navigation->view()->removeFromSuperview();
    }
}

}  // namespace
