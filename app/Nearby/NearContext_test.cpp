/*
 * Checks near contexts and the candidate search against contexts built in the store fixture. Near
 * contexts are made without a delegate and get their distance by hand, so the order and subtitle
 * checks wait for no location update. The order, sort and subtitle tests finish editing their
 * contexts and call processPendingChanges before comparing. The search test drives one search
 * object through a recording delegate and calls pass() so that its answer can arrive.
 */
#include "app/Nearby/NearContext.h"

#include <gtest/gtest.h>

#include "app/TestSupport/NearbyFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSURL.h"

namespace {

using Names = std::vector<std::string>;

class NearContextTest : public vorn_test::NearbyStoreTest {
protected:
    // A near context of the context, measured at the distance given.
    Ref<NearContext> near(TQMContext* context, CLLocationDistance distance) {
        // The factory answers null for a context that yields no near context, and the result is
        // dereferenced at once, so callers may pass only contexts that qualify.
        Ref<NearContext> made = NearContext::nearContextWithContext_delegate(context, nullptr);
        made->setDistance(distance);
        return made;
    }
    // Turns a comparison into a symbol, so that a failed table row prints as "<" against ">"
    // instead of two enum numbers.
    static std::string order(NSComparisonResult result) {
        return result == NSOrderedAscending ? "<" : result == NSOrderedDescending ? ">" : "=";
    }
    // Keeps the array's order, which is what the sort test compares. The array is dereferenced, so
    // it may be empty but not null.
    static Names titles(NSArray* nearContexts) {
        Names names;
        for (const id& object : *nearContexts)
            names.push_back(text(cast<NearContext>(object.get())->title().get()));
        return names;
    }
};

// The two flags differ for one row: the child has no place of its own, so it is not location
// aware, yet it gets a near context through its parent's place. An address set on a context placed
// with -1 is not enough for either.
TEST_F(NearContextTest, OnlyContextsWithAPlaceOfTheirOwnOrInheritedOneBecomeNearContexts) {
    TQMContext* exact = placed("Exact", 1);
    TQMContext* child = placed("Child", -1);
    child->setValue_forKey(exact, TQMParentKey);
    TQMContext* address = placed("Address", -1);
    setLocationAddress(address, NS("1 Main St"));
    TQMContext* search = placed("Search", -1);
    setLocationSearch(search, NS("bakery"));
    TQMContext* always = placed("Always", -1);
    setLocationAlwaysHere(always);
    TQMContext* none = placed("None", -1);
    const struct {
        TQMContext* context;
        bool aware;
        bool made;
    } cases[] = {
        {exact, true, true},    {child, false, true},  {address, false, false},
        {search, true, true},   {always, true, true},  {none, false, false},
    };
    for (const auto& c : cases) {
        const std::string name = text(cast<NSString>(c.context->valueForKey(TQMNameKey)).get());
        EXPECT_EQ(NearContext::isLocationAwareContext(c.context), c.aware) << name;
        Ref<NearContext> made = NearContext::nearContextWithContext_delegate(c.context, nullptr);
        EXPECT_EQ(static_cast<bool>(made), c.made) << name;
        if (made) {
            // A new near context has no measured distance until someone sets one, whatever kind of
            // place it has.
            EXPECT_EQ(made->distance(), NearContext::UnknownDistance) << name;
            // Only the search and always-here rows have a transient location. The child does not,
            // since the place it inherits from Exact is a fixed one.
            EXPECT_EQ(made->hasTransientLocation(), c.context == search || c.context == always) << name;
        }
    }
    Ref<NearContext> one = near(exact, 5);
    EXPECT_TRUE(one->isEqual(one.get()));
    // Same context and same distance still compare unequal, because equality is identity. Copying
    // therefore has to hand back the same object, or a copy would not equal its source.
    EXPECT_FALSE(one->isEqual(near(exact, 5).get())) << "equal only to itself";
    EXPECT_EQ(one->copy().get(), one.get());
}

// The third argument of placed is the outline position. Distances less than 100 m apart count as
// equal and fall back to that position: 1050 against 1120 differs by 70, so First precedes Second
// although it is farther away. A gap of exactly 100, 1050 against 1150, already goes by distance.
// Mirrored rows check that swapping the sides swaps the answer.
TEST_F(NearContextTest, AlwaysHereComesFirstAndNearbyDistancesKeepTheOutlineOrder) {
    TQMContext* first = placed("First", 1, 1);
    TQMContext* second = placed("Second", 1, 2);
    TQMContext* hereA = placed("Here A", -1, 3);
    setLocationAlwaysHere(hereA);
    TQMContext* hereB = placed("Here B", -1, 4);
    setLocationAlwaysHere(hereB);
    context->processPendingChanges();
    const struct {
        TQMContext* receiver;
        double receiverDistance;
        TQMContext* other;
        double otherDistance;
        const char* expected;
        const char* why;
    } cases[] = {
        {hereA, 0, first, 0, "<", "always here before a place at the same spot"},
        {first, 0, hereA, 0, ">", "a place after always here"},
        {hereA, 0, hereB, 0, "<", "two always here by outline order"},
        {hereB, 0, hereA, 0, ">", "two always here by outline order, the other way"},
        {second, 1050, first, 1120, ">", "70 m apart: outline order"},
        {second, 1050, first, 1150, "<", "100 m apart: distance"},
        {first, 1150, second, 1050, ">", "100 m apart: distance, the other way"},
    };
    // Each row makes its own near contexts, so a distance set for one row cannot carry over into
    // the next.
    for (const auto& c : cases)
        EXPECT_EQ(order(near(c.receiver, c.receiverDistance)->compareByDistance(near(c.other, c.otherDistance).get())),
                  c.expected)
            << c.why;
}

TEST_F(NearContextTest, SortingByTheNonTransitiveOrderKeepsEveryContextAndAlwaysHereFirst) {
    // A is within 100 m of B, B of C, but A is more than 100 m from C: outline order says C B A,
    // distance says A before C.
    Ref<NSMutableArray> list = NSMutableArray::array();
    // With outline positions 3, 2 and 1 and distances 0, 90 and 180, the pairs form a cycle: B
    // precedes A, C precedes B, but A precedes C because they are 180 m apart.
    list->addObject(near(placed("A", 1, 3), 0).get());
    list->addObject(near(placed("B", 1, 2), 90).get());
    list->addObject(near(placed("C", 1, 1), 180).get());
    TQMContext* here = placed("Here", -1, 9);
    setLocationAlwaysHere(here);
    list->addObject(near(here, 0).get());
    // Far has the lowest outline position of all and still ends last, being 4820 m beyond C. Here
    // has the highest and still comes first.
    list->addObject(near(placed("Far", 1, 0), 5000).get());
    context->processPendingChanges();
    Names sorted = titles(NearContextsSortedByDistance(list.get()).get());
    EXPECT_EQ(sorted, (Names{"Here", "C", "B", "A", "Far"}));
    // Sorting nothing must give an empty array and not null, since titles dereferences it.
    EXPECT_EQ(titles(NearContextsSortedByDistance(NSArray::array().get()).get()), Names{});
}

// Covers the forms of the subtitle: a match title in front, a lone action shown by its own title,
// and counts joined by bullets. A subcontext with a place of its own is left out of its parent's
// count, together with everything below it.
TEST_F(NearContextTest, TheSubtitleCountsActionsOfTheContextAndItsUnplacedSubcontexts) {
    TQMContext* shop = placed("Shop", -1);
    setLocationSearch(shop, NS("bakery"));
    for (const char* name : {"Bread", "Milk", "Eggs"})
        action(name, shop);
    TQMContext* single = placed("Single", 1);
    action("Call Anna", single);
    TQMContext* parent = placed("Parent", 2);
    TQMContext* unplaced = placed("Unplaced", -1);
    unplaced->setValue_forKey(parent, TQMParentKey);
    action("Water plants", unplaced);
    // The due-soon count is set on the subcontext and not on Parent, so "due soon" in Parent's
    // subtitle shows that the count is gathered from below. A count of one appears without its
    // number.
    unplaced->setValue_forKey(NSNumber::numberWithUnsignedInt(1), TQMLocalNumberOfDueSoonTasksKey);
    TQMContext* ownPlace = placed("Own place", 3);
    ownPlace->setValue_forKey(parent, TQMParentKey);
    action("Own errand", ownPlace);
    // Grandchild has no place, so its action goes to the nearest placed ancestor: Own place counts
    // 1 + 1 = 2, while Parent keeps only the one from Unplaced.
    TQMContext* grandchild = placed("Grandchild", -1);
    grandchild->setValue_forKey(ownPlace, TQMParentKey);
    action("Counted for own place", grandchild);
    TQMContext* empty = placed("Empty", 4);
    empty->setValue_forKey(NSNumber::numberWithUnsignedInt(2), TQMLocalNumberOfDueSoonTasksKey);
    empty->setValue_forKey(NSNumber::numberWithUnsignedInt(1), TQMLocalNumberOfOverdueTasksKey);
    context->processPendingChanges();

    Ref<NearContext> shopNear = near(shop, 10);
    shopNear->setNearestMatchTitle(NS("Corner Shop"));
    const struct {
        Ref<NearContext> nearContext;
        const char* expected;
    } cases[] = {
        {shopNear, "Corner Shop • 3 available actions"},
        {near(single, 10), "Call Anna"},
        {near(parent, 10), "1 action • due soon"},
        {near(ownPlace, 10), "2 available actions"},
        {near(empty, 10), "No available actions • 2 due soon • 1 overdue"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.nearContext->subtitle().get()), c.expected);
}

// The ampersand must come out as %26, or the destination would end at "Fish" and the rest would
// read as another parameter. The comma stays as it is. The address wins over the coordinate that
// the context also has.
TEST_F(NearContextTest, TheDirectionsLinkEscapesItsParametersAndUsesTheConfiguredScheme) {
    TQMContext* address = placed("Chippy", 0);
    setLocationAddress(address, NS("Fish & Chips, 1 Main St"));
    TQMContext* search = placed("Bread", -1);
    setLocationSearch(search, NS("bakery"));
    Ref<NearContext> byAddress = near(address, 0);
    byAddress->setStartLocation(at(1).get());
    Ref<NearContext> bySearch = near(search, 0);
    bySearch->setStartLocation(at(1).get());
    bySearch->setContextLocation(at(2, 1).get());
    EXPECT_EQ(text(byAddress->directionsURL()->absoluteString()),
              "https://maps.google.com/maps?daddr=Fish%20%26%20Chips,%201%20Main%20St&saddr=48.851,2.350");
    EXPECT_EQ(text(bySearch->directionsURL()->absoluteString()),
              "https://maps.google.com/maps?daddr=48.852,2.351&saddr=48.851,2.350")
        << "a search place without a match goes by its coordinate";
    EXPECT_EQ(text(byAddress->directionsActionTitle()), "Fish & Chips, 1 Main St");

    // The preference outlives this near context, so the default is restored at the end. A failing
    // EXPECT does not leave the test, so the restore is still reached.
    TQPreference* host = TQPreference::preferenceForKey(NS("MapsWebServiceHost"));
    host->setObjectValue(NS("http://127.0.0.1:8080/"));
    EXPECT_EQ(text(byAddress->directionsURL()->host()), "127.0.0.1");
    EXPECT_EQ(text(byAddress->directionsURL()->scheme()), "http") << "a configured scheme is kept";
    host->restoreDefaultValue();
}

TEST_F(NearContextTest, ACandidateSearchReportsTheNearestPlacesUpToItsFindCount) {
    // Gathers what the search reports. It is declared before the search and so outlives the local
    // reference to it, which matters because the search is given its plain address.
    class Recorder : public NearbyLocalSearchDelegate {
    public:
        void candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch*, NSArray* items,
                                                              MKCoordinateRegion) override {
            Names names;
            for (const id& item : *items)
                names.push_back(text(cast<MKMapItem>(item.get())->name()));
            found.push_back(names);
        }
        void candidateSearch_didFailWithError(NearbyContextCandidateSearch*, NSError* error) override {
            failures.push_back(error->code());
        }
        std::vector<Names> found;
        std::vector<NSInteger> failures;
    } recorder;
    Ref<NearbyContextCandidateSearch> search = make<NearbyContextCandidateSearch>();
    search->setDelegate(&recorder);
    // A find count of 0 means no limit. The rows change the count on the same search object, so
    // each start must use the current value.
    const struct {
        NSUInteger count;
        Names expected;
    } cases[] = {
        {1, {"Corner Shop"}},
        {0, {"Corner Shop", "Other Bakery", "Far Bakery"}},
        {2, {"Corner Shop", "Other Bakery"}},
    };
    for (const auto& c : cases) {
        search->setFindCount(c.count);
        search->startBusinessSearch_relativeToLocation(NS("bakery"), at(0).get());
        pass();
        // This is an ASSERT because back() on an empty vector is undefined.
        ASSERT_EQ(recorder.found.size(), 1u);
        EXPECT_EQ(recorder.found.back(), c.expected) << c.count;
        recorder.found.clear();
    }
    // Both starts happen before the loop runs, so one answer at most may arrive: the failure for
    // "unicorn", and nothing for "bakery".
    search->startBusinessSearch_relativeToLocation(NS("bakery"), at(0).get());
    search->startBusinessSearch_relativeToLocation(NS("unicorn"), at(0).get());
    pass();
    EXPECT_TRUE(recorder.found.empty()) << "the first search was cancelled by the second";
    EXPECT_EQ(recorder.failures, std::vector<NSInteger>{MKErrorPlacemarkNotFound});
    search->startAmbiguousSearch_relativeToRegion(
        NS("food"), MKCoordinateRegionMake(CLLocationCoordinate2DMake(48.86, 2.36), MKCoordinateSpanMake(0.1, 0.1)));
    // The relative location is the region's centre and is set as soon as the search starts, before
    // any answer.
    EXPECT_NEAR(search->relativeLocation()->coordinate().latitude, 48.86, 1e-12);
    search->cancel();
    pass();
    EXPECT_TRUE(recorder.found.empty()) << "a cancelled search reports nothing";
}

}  // namespace
