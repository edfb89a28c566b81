/*
 * Runs searches against a small gazetteer read from a test file and compares the names found, the
 * error code and the bounding region. The fixture installs that gazetteer as the shared one, and
 * its helper turns a whole asynchronous search into one string.
 */
#include <gtest/gtest.h>

#include "platform/CoreLocation/CLGazetteer.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/MapKit/MKLocalSearch.h"

namespace {

class MKLocalSearchTest : public testing::Test {
protected:
    MKLocalSearchTest() {
        Ref<NSError> error;
        Ref<CLGazetteer> gazetteer = CLGazetteer::gazetteerWithContentsOfFile_error(
            NSString::stringWithUTF8String(std::string(VORNIX_SOURCE_DIR) + "/platform/CoreLocation/TestSupport/gazetteer.plist")
                .get(),
            &error);
        CLGazetteer::setShared(gazetteer.get());
    }
    // The shared gazetteer is global state, so the fixture takes its own out again.
    ~MKLocalSearchTest() override { CLGazetteer::setShared(nullptr); }

    // The names found, or "error CODE", once the loop has answered; "none" when nothing answered.
    std::string search(const char* query, MKCoordinateRegion region, bool cancel = false) {
        auto request = make<MKLocalSearchRequest>();
        request->setNaturalLanguageQuery(NSString::stringWithUTF8String(query).get());
        request->setRegion(region);
        auto search = make<MKLocalSearch>(request.get());
        std::string answer = "none";
        // The handler captures locals by reference, which holds because the pending events are run
        // before the helper returns.
        search->startWithCompletionHandler([&](MKLocalSearchResponse* response, NSError* error) {
            answer = error ? "error " + std::to_string(error->code()) : "";
            for (const id& item : response ? *response->mapItems() : *empty) {
                auto* mapItem = cast<MKMapItem>(item.get());
                answer += (answer.empty() ? "" : ", ") + mapItem->name()->UTF8String();
            }
            if (response)
                bounding = response->boundingRegion();
        });
        EXPECT_TRUE(search->isSearching());
        if (cancel)
            search->cancel();
        // Drops the test's own reference before the loop runs, so an answer shows that the pending
        // block kept the search alive.
        search = nullptr;
        vorn_test::runPendingLocationEvents();
        return answer;
    }

    Ref<NSArray> empty = NSArray::array();
    // Left by the last search that had a response; a failed one does not reset it.
    MKCoordinateRegion bounding{};
};

TEST_F(MKLocalSearchTest, WordsFindPlacesInTheRegionFirstAndTheRegionThatBoundsThem) {
    const MKCoordinateRegion paris{{48.857, 2.34}, {0.05, 0.08}};
    const MKCoordinateRegion lille{{50.63, 3.06}, {0.05, 0.08}};
    // Centred at -179.9 and 0.5 wide, it reaches 180.15° west, over the meridian.
    const MKCoordinateRegion fiji{{-16.8, -179.9}, {0.5, 0.5}};
    const struct {
        const char* query;
        MKCoordinateRegion region;
        const char* expected;
    } cases[] = {
        {"coffee", paris, "Café de Flore, Café Kitsuné"},
        {"rivoli", paris, "Musée du Louvre"},
        {"rivoli", lille, "Rue de Rivoli"},
        {"market", paris, "Ferry Building"},         // none near: all there are
        {"date line", fiji, "Taveuni Date Line"},    // a region over the 180th meridian
        {"nowhere", paris, "error 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search(c.query, c.region), c.expected) << c.query;

    search("paris", paris);
    EXPECT_NEAR(bounding.span.latitudeDelta, 48.8638 - 48.8443, 1e-4);
    EXPECT_NEAR(bounding.span.longitudeDelta, 2.3744 - 2.3325, 1e-9);
    // x is linear in longitude, so the middle of the bounds is the mean of the outermost
    // longitudes.
    EXPECT_NEAR(bounding.center.longitude, (2.3744 + 2.3325) / 2, 1e-9);
    search("station", paris);
    // A single place has bounds of zero width, which the search raises to the minimum span.
    EXPECT_EQ(bounding.span.longitudeDelta, MKLocalSearch::SinglePlaceSpan) << "one place still has a region around it";
}

TEST_F(MKLocalSearchTest, ACancelledSearchAnswersNothing) {
    // The handler never runs, so the helper's initial "none" is what comes back.
    EXPECT_EQ(search("coffee", {{48.857, 2.34}, {0.05, 0.08}}, true), "none");
}

}  // namespace
