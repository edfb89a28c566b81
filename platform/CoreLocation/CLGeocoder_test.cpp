#include <gtest/gtest.h>

#include "platform/CoreLocation/CLError.h"
#include "platform/CoreLocation/CLGeocoder.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"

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
    ~CLGeocoderTest() override { CLGazetteer::setShared(nullptr); }

    // Each completion as the names it found, or "error CODE".
    CLGeocodeCompletionHandler recorder() {
        return [this](NSArray* placemarks, NSError* error) {
            std::string answer;
            if (error)
                answer = "error " + std::to_string(error->code());
            const Ref<NSArray> found = placemarks ? Ref<NSArray>(placemarks) : NSArray::array();
            for (const id& item : *found)
                answer += (answer.empty() ? "" : ", ") + cast<CLPlacemark>(item.get())->name()->UTF8String();
            answers.push_back(answer);
        };
    }
    Names finish() {
        vorn_test::runPendingLocationEvents();
        return std::move(answers);
    }

    Ref<CLGazetteer> gazetteer;
    Ref<CLGeocoder> geocoder = make<CLGeocoder>();
    Names answers;
};

TEST_F(CLGeocoderTest, BadRecordsOfTheGazetteerAreSkipped) {
    ASSERT_TRUE(gazetteer);
    Names names;
    for (const Ref<CLPlacemark>& place : gazetteer->places())
        names.push_back(place->name()->UTF8String());
    EXPECT_EQ(names, (Names{"Musée du Louvre", "Hôtel de Ville", "Café de Flore", "Café Kitsuné", "Rue de Rivoli",
                            "Gare de Lyon", "Ferry Building", "Taveuni Date Line"}));
    EXPECT_STREQ(gazetteer->places()[0]->locality()->UTF8String().c_str(), "Paris");
}

TEST_F(CLGeocoderTest, TextFindsEveryPlaceItNamesIgnoringCaseAndAccents) {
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
        EXPECT_FALSE(geocoder->isGeocoding());
        geocoder->geocodeAddressString_completionHandler(NSString::stringWithUTF8String(c.text).get(), recorder());
        EXPECT_TRUE(geocoder->isGeocoding());
        EXPECT_EQ(finish(), Names{c.expected}) << c.text;
    }
}

TEST_F(CLGeocoderTest, AddressDictionariesMatchPartByPart) {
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
        geocoder->reverseGeocodeLocation_completionHandler(make<CLLocation>(c.latitude, c.longitude).get(), recorder());
        EXPECT_EQ(finish(), Names{c.expected}) << c.latitude << "," << c.longitude;
    }
}

TEST_F(CLGeocoderTest, CancellingOrStartingAnewEndsTheRequestOnceWithTheCancelledError) {
    geocoder->geocodeAddressString_completionHandler(NS("louvre"), recorder());
    geocoder->cancelGeocode();
    EXPECT_FALSE(geocoder->isGeocoding());
    geocoder->cancelGeocode();
    EXPECT_EQ(finish(), Names{"error 10"});

    geocoder->geocodeAddressString_completionHandler(NS("louvre"), recorder());
    geocoder->geocodeAddressString_completionHandler(NS("gare de lyon"), recorder());
    EXPECT_EQ(finish(), (Names{"error 10", "Gare de Lyon"}));

    // The geocoder lives until its request has ended.
    geocoder->geocodeAddressString_completionHandler(NS("ferry"), recorder());
    geocoder = nullptr;
    EXPECT_EQ(finish(), Names{"Ferry Building"});
}

}  // namespace
