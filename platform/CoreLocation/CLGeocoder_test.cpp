/*
 * Sends requests through the geocoder, runs the main run loop's pending work and compares what the
 * completions received, written as strings, with the expected names or error codes. The fixture
 * puts a gazetteer read from a test file in the shared slot and empties the slot afterwards; its
 * recorders append to one list that finish() drains. One test swaps in a small gazetteer of towns
 * built in memory, and the last queries the built resource file directly, without a geocoder.
 */
#include <gtest/gtest.h>

#include "platform/CoreLocation/CLError.h"
#include "platform/CoreLocation/CLGeocoder.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"

namespace {

using Names = std::vector<std::string>;

class CLGeocoderTest : public testing::Test {
protected:
    CLGeocoderTest() {
        Ref<NSError> error;
        gazetteer = CLGazetteer::gazetteerWithContentsOfFile_error(
            NSString::stringWithUTF8String(std::string(VORNIX_SOURCE_DIR) +
                                           "/platform/CoreLocation/TestSupport/gazetteer.plist")
                .get(),
            &error);
        CLGazetteer::setShared(gazetteer.get());
    }
    // The slot outlives the fixture, so it is emptied to keep these places out of later tests.
    ~CLGeocoderTest() override { CLGazetteer::setShared(nullptr); }

    // Each completion as the names it found, or "error CODE".
    CLGeocodeCompletionHandler recorder() {
        // The lambda holds the fixture by plain pointer, so a test must run its requests to their
        // end before it returns.
        return [this](NSArray* placemarks, NSError* error) {
            std::string answer;
            if (error)
                answer = "error " + std::to_string(error->code());
            // An error comes with null placemarks; an empty array in their place lets the loop run
            // for both outcomes.
            const Ref<NSArray> found = placemarks ? Ref<NSArray>(placemarks) : NSArray::array();
            for (const id& item : *found)
                answer += (answer.empty() ? "" : ", ") + cast<CLPlacemark>(item.get())->name()->UTF8String();
            answers.push_back(answer);
        };
    }
    // Each completion as the towns it found with their countries, or "error CODE".
    CLGeocodeCompletionHandler townRecorder() {
        // Countries are added because the town gazetteer has two places called Paris, which names
        // alone would not tell apart.
        return [this](NSArray* placemarks, NSError* error) {
            std::string answer = error ? "error " + std::to_string(error->code()) : "";
            const Ref<NSArray> found = placemarks ? Ref<NSArray>(placemarks) : NSArray::array();
            for (const id& item : *found) {
                auto* place = cast<CLPlacemark>(item.get());
                answer += (answer.empty() ? "" : ", ") + place->name()->UTF8String() + " (" +
                          place->country()->UTF8String() + ")";
            }
            answers.push_back(answer);
        };
    }
    Names finish() {
        // Moving the vector out leaves it empty, so each call returns just the answers since the
        // last one. The table loops below depend on that, and a completion that ran twice would
        // show as an extra entry.
        vorn_test::runPendingLocationEvents();
        return std::move(answers);
    }

    Ref<CLGazetteer> gazetteer;
    Ref<CLGeocoder> geocoder = make<CLGeocoder>();
    Names answers;
};

TEST_F(CLGeocoderTest, BadRecordsOfTheGazetteerAreSkipped) {
    // Stops the test here if the file did not load, since the rest goes through the pointer.
    ASSERT_TRUE(gazetteer);
    Names names;
    for (const Ref<CLPlacemark>& place : gazetteer->places())
        names.push_back(place->name()->UTF8String());
    // Comparing the whole list checks that the bad records are gone and also that the good ones
    // kept their order.
    EXPECT_EQ(names, (Names{"Musée du Louvre", "Hôtel de Ville", "Café de Flore", "Café Kitsuné", "Rue de Rivoli",
                            "Gare de Lyon", "Ferry Building", "Taveuni Date Line"}));
    EXPECT_STREQ(gazetteer->places()[0]->locality()->UTF8String().c_str(), "Paris");
}

TEST_F(CLGeocoderTest, TextFindsEveryPlaceItNamesIgnoringCaseAndAccents) {
    // The boulevard address has to match as a whole, numbers included: the fallback drops numbers
    // and wants the first word left to be in the place's name, and "Café de Flore" holds neither
    // "boulevard" nor "saint-germain". Empty text has no words and so matches nothing.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"rue de rivoli", "Musée du Louvre, Rue de Rivoli"},  // two cities: both come back
        {"Rivoli Lille", "Rue de Rivoli"},
        {"cafe paris", "Café de Flore, Café Kitsuné"},
        {"HOTEL DE VILLE", "Hôtel de Ville"},
        {"172 boulevard saint-germain, 75006", "Café de Flore"},
        {"atlantis", "error 8"},
        {"", "error 8"},
    };
    for (const auto& c : cases) {
        // From the second case on, this also shows that the answer before cleared the stored
        // completion.
        EXPECT_FALSE(geocoder->isGeocoding());
        geocoder->geocodeAddressString_completionHandler(NSString::stringWithUTF8String(c.text).get(), recorder());
        // The lookup is already done, but the answer waits for the run loop, so the request still
        // counts as under way.
        EXPECT_TRUE(geocoder->isGeocoding());
        EXPECT_EQ(finish(), Names{c.expected}) << c.text;
    }
}

TEST_F(CLGeocoderTest, AddressDictionariesMatchPartByPart) {
    // "paris" matches because both sides are folded. Paris with United States finds nothing, as a
    // part that is present and differs rules a place out even in the looser round. A city of one
    // space holds no words, so there is nothing to compare.
    const struct {
        std::initializer_list<NSDictionary::Pair> address;
        const char* expected;
    } cases[] = {
        {{{CLAddressStreetKey, NS("Rue de Rivoli")}}, "Musée du Louvre, Rue de Rivoli"},
        {{{CLAddressStreetKey, NS("Rue de Rivoli")}, {CLAddressCityKey, NS("paris")}}, "Musée du Louvre"},
        {{{CLAddressCityKey, NS("San Francisco")}, {CLAddressZIPKey, NS("94111")}}, "Ferry Building"},
        {{{CLAddressCityKey, NS("Paris")}, {CLAddressCountryKey, NS("United States")}}, "error 8"},
        {{{CLAddressCityKey, NS(" ")}}, "error 8"},
    };
    for (const auto& c : cases) {
        geocoder->geocodeAddressDictionary_completionHandler(NSDictionary::dictionaryWithPairs(c.address).get(), recorder());
        EXPECT_EQ(finish(), Names{c.expected}) << c.expected;
    }
}

TEST_F(CLGeocoderTest, ALocationFindsTheNearestPlaceWithinTheRadius) {
    // In the date line case the longitudes differ by almost 360 degrees though the points are
    // close, so a distance taken from the plain difference would fail it. The last point lies
    // about 0.09 degrees of latitude north of the first, some ten kilometres, against a radius of
    // 2000 metres.
    const struct {
        double latitude, longitude;
        const char* expected;
    } cases[] = {
        {48.8600, 2.3390, "Musée du Louvre"},
        {48.8560, 2.3500, "Hôtel de Ville"},
        {-16.7830, -179.9995, "Taveuni Date Line"},  // over the date line, a hundred metres away
        {48.9500, 2.3500, "error 8"},                  // ten kilometres from anything
    };
    for (const auto& c : cases) {
        // The location lives only for this statement, which is enough because the lookup happens
        // inside the call and only its result is queued.
        geocoder->reverseGeocodeLocation_completionHandler(make<CLLocation>(c.latitude, c.longitude).get(), recorder());
        EXPECT_EQ(finish(), Names{c.expected}) << c.latitude << "," << c.longitude;
    }
}

TEST_F(CLGeocoderTest, CancellingOrStartingAnewEndsTheRequestOnceWithTheCancelledError) {
    geocoder->geocodeAddressString_completionHandler(NS("louvre"), recorder());
    geocoder->cancelGeocode();
    // The request has ended as soon as it is cancelled, although its completion has yet to run.
    EXPECT_FALSE(geocoder->isGeocoding());
    // With no completion stored, a second cancel does nothing, so a single error is expected
    // below.
    geocoder->cancelGeocode();
    EXPECT_EQ(finish(), Names{"error 10"});

    geocoder->geocodeAddressString_completionHandler(NS("louvre"), recorder());
    geocoder->geocodeAddressString_completionHandler(NS("gare de lyon"), recorder());
    // The cancellation is queued before the new answer, hence the order; the first request's own
    // block finds its number out of date and stays silent.
    EXPECT_EQ(finish(), (Names{"error 10", "Gare de Lyon"}));

    // The geocoder lives until its request has ended.
    geocoder->geocodeAddressString_completionHandler(NS("ferry"), recorder());
    // The queued block holds a reference of its own, so dropping the fixture's does not destroy
    // the geocoder.
    geocoder = nullptr;
    EXPECT_EQ(finish(), Names{"Ferry Building"});
}

// Towns, as the shipped gazetteer holds them: a name, a region and a country, no street.
Ref<CLGazetteer> townGazetteer() {
    Ref<NSMutableArray> records = NSMutableArray::array();
    // The names are chosen to collide: two towns are called Paris, and Rivoli is also a word in
    // the name of a Paris street.
    const struct {
        const char* name;
        const char* region;
        const char* country;
        double latitude, longitude;
        const char* keyword;
    } towns[] = {
        {"Paris", "Île-de-France", "France", 48.85, 2.35, nullptr},
        {"London", "England", "United Kingdom", 51.51, -0.13, nullptr},
        {"Zurich", "Zurich", "Switzerland", 47.37, 8.55, "Zürich"},
        {"Rivoli", "Piedmont", "Italy", 45.07, 7.51, nullptr},
        {"Paris", "Texas", "United States of America", 33.66, -95.56, nullptr},
    };
    for (const auto& town : towns) {
        Ref<NSMutableDictionary> record = NSMutableDictionary::dictionary();
        record->setObject_forKey(NSString::stringWithUTF8String(town.name).get(), NS("Name"));
        record->setObject_forKey(NSNumber::numberWithDouble(town.latitude).get(), NS("Latitude"));
        record->setObject_forKey(NSNumber::numberWithDouble(town.longitude).get(), NS("Longitude"));
        record->setObject_forKey(NSDictionary::dictionaryWithPairs({{CLAddressCityKey, NSString::stringWithUTF8String(town.name)},
                                                                    {CLAddressStateKey, NSString::stringWithUTF8String(town.region)},
                                                                    {CLAddressCountryKey, NSString::stringWithUTF8String(town.country)}})
                                     .get(),
                                 NS("Address"));
        // A null keyword leaves the entry out altogether, which the reader accepts.
        if (town.keyword)
            record->setObject_forKey(NSArray::arrayWithObject(NSString::stringWithUTF8String(town.keyword)).get(),
                                     NS("Keywords"));
        records->addObject(record.get());
    }
    // Built as a property list, so these records pass the same checks as those from a file.
    return CLGazetteer::gazetteerWithPropertyList(records.get());
}

TEST_F(CLGeocoderTest, AStreetAddressFindsTheTownItLiesIn) {
    // The fixture's reference and the shared slot both move to the towns; the destructor empties
    // the slot as before.
    gazetteer = townGazetteer();
    CLGazetteer::setShared(gazetteer.get());
    // Each address falls to the search by tails. For the long London one, 10, SW1A and 2AA are
    // dropped, the tails starting at "downing" and "street" match nothing, and "london united
    // kingdom" finds London. For "5 Hauptstrasse, Switzerland" the last tail is in Zurich's
    // address but not in its name, so it is refused. "75001" leaves no words to try.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Paris", "Paris (France), Paris (United States of America)"},
        {"zürich", "Zurich (Switzerland)"},
        {"München", "error 8"},
        {"10 Downing Street, London", "London (United Kingdom)"},
        {"10 Downing Street London SW1A 2AA United Kingdom", "London (United Kingdom)"},
        // The street's own words name a town elsewhere; the address's town wins.
        {"12 Rue de Rivoli, 75001 Paris, France", "Paris (France)"},
        {"Bahnhofstrasse 1, 8001 Zürich", "Zurich (Switzerland)"},
        {"Via Roma 5, Rivoli", "Rivoli (Italy)"},
        // A country alone is no town.
        {"5 Hauptstrasse, Switzerland", "error 8"},
        {"75001", "error 8"},
    };
    for (const auto& c : cases) {
        geocoder->geocodeAddressString_completionHandler(NSString::stringWithUTF8String(c.text).get(),
                                                         townRecorder());
        EXPECT_EQ(finish(), Names{c.expected}) << c.text;
    }

    // No town has a street, so the first round fails and the second compares city and country
    // alone. "United States" is found within "United States of America", which leaves the Paris in
    // Texas; Canada rules out both. With only a street given, no part can be compared and no town
    // is returned.
    const struct {
        std::initializer_list<NSDictionary::Pair> address;
        const char* expected;
    } addresses[] = {
        {{{CLAddressStreetKey, NS("10 Downing Street")}, {CLAddressCityKey, NS("London")}}, "London"},
        {{{CLAddressStreetKey, NS("Main Street")}, {CLAddressCityKey, NS("Paris")}, {CLAddressCountryKey, NS("United States")}},
         "Paris"},
        {{{CLAddressStreetKey, NS("Main Street")}, {CLAddressCityKey, NS("Paris")}, {CLAddressCountryKey, NS("Canada")}},
         "error 8"},
        {{{CLAddressStreetKey, NS("10 Downing Street")}}, "error 8"},
    };
    for (const auto& c : addresses) {
        geocoder->geocodeAddressDictionary_completionHandler(NSDictionary::dictionaryWithPairs(c.address).get(), recorder());
        EXPECT_EQ(finish(), Names{c.expected}) << c.expected;
    }
}

}  // namespace

namespace {

// The gazetteer the build writes among the resources, from the GeoNames cities.
TEST(CLGazetteerShipped, TownsAreFoundByTheirNamesInSeveralLanguagesAndByAddressesInThem) {
    Ref<NSError> error;
    Ref<CLGazetteer> shipped =
        CLGazetteer::gazetteerWithContentsOfFile_error(NS(VORNIX_SOURCE_DIR "/resources/Gazetteer.plist"), &error);
    // The checks after this one go through the pointer, so a missing file has to stop the test.
    ASSERT_TRUE(shipped) << "the build writes the gazetteer among the resources";
    // Catches a file that parses but whose records were mostly skipped on reading.
    EXPECT_GT(shipped->places().size(), 20000u);
    const struct {
        const char* text;
        const char* name;
        const char* countryCode;
    } cases[] = {
        {"Paris", "Paris", "FR"},  // the largest of the towns of that name comes first
        {"Zürich", "Zurich", "CH"},
        {"zurich", "Zurich", "CH"},
        {"München", "Munich", "DE"},
        {"10 Downing Street, London SW1A 2AA", "London", "GB"},
        {"Bahnhofstrasse 1, 8001 Zürich, Switzerland", "Zurich", "CH"},
    };
    for (const auto& c : cases) {
        // Asked directly, the gazetteer answers at once, so no run loop is needed. Many towns can
        // match one text, and only the first in the gazetteer's order is checked.
        const std::vector<Ref<CLPlacemark>> found = shipped->placesMatchingText(NSString::stringWithUTF8String(c.text));
        // Calling front() on an empty vector is undefined, so an empty result ends the test here.
        ASSERT_FALSE(found.empty()) << c.text;
        EXPECT_EQ(found.front()->name()->UTF8String(), c.name) << c.text;
        EXPECT_EQ(found.front()->ISOcountryCode()->UTF8String(), c.countryCode) << c.text;
    }
    // Each tail tried keeps the last word, so an invented one rules out every town, even those
    // whose names hold "elm" or "street".
    EXPECT_TRUE(shipped->placesMatchingText(NS("Elm Street 1, Qxyzzy")).empty());
}

}  // namespace
