/*
 * Checks the contexts manager's searches and reports against a store of contexts from the fixture.
 * Each test places contexts, sets a reference location, calls findContexts and then lets time
 * pass, because reports come from a timer and business searches answer later. What findingContexts
 * and foundContexts hold before the report is compared with what the recording delegate receives
 * after it.
 */
#include "app/Nearby/NearbyContextsManager.h"

#include <gtest/gtest.h>

#include "app/TestSupport/NearbyFixture.h"

namespace {

using Names = std::vector<std::string>;

// Keeps every report instead of the last one, so that tests can tell one report from several and
// from none.
class RecordingManagerDelegate : public NearbyContextsManagerDelegate {
public:
    void nearbyContextsManager_didFindNearbyContexts(NearbyContextsManager*, NSArray* nearContexts) override {
        reports.push_back(nearContexts);
    }
    std::vector<Ref<NSArray>> reports;
};

class NearbyContextsManagerTest : public vorn_test::NearbyStoreTest {
protected:
    void SetUp() override {
        NearbyStoreTest::SetUp();
        // The manager keeps a bare pointer to the recorder.
        manager->setDelegate(&recorder);
    }
    void TearDown() override {
        // Releases the manager, and with it the near contexts and a pending timer, before the base
        // fixture takes down the store they refer to.
        manager = nullptr;
        NearbyStoreTest::TearDown();
    }
    // The titles of the near contexts, sorted by distance.
    static Names sortedTitles(NSArray* nearContexts) {
        Names names;
        // The manager's reports are unsorted, so they are put in order before titles are compared.
        Ref<NSArray> sorted = NearContextsSortedByDistance(nearContexts);
        for (const id& object : *sorted)
            names.push_back(text(cast<NearContext>(object.get())->title().get()));
        return names;
    }

    // Declared before the manager so that it is destroyed after it.
    RecordingManagerDelegate recorder;
    Ref<NearbyContextsManager> manager = make<NearbyContextsManager>();
};

TEST_F(NearbyContextsManagerTest, DistancesFoundWithinASecondMakeOneReportOfEveryPlacedContext) {
    // Distance runs against rank: "Place 0" has rank 0 but position 9, and "Place 9" has rank 9
    // but position 0. The expected order can therefore come only from the distances.
    for (int index = 0; index < 10; ++index)
        placed(("Place " + std::to_string(index)).c_str(), 9 - index, index);
    placed("Nowhere", -1);
    manager->setRelativeToLocation(at(0).get());

    EXPECT_TRUE(manager->findContexts());
    EXPECT_EQ(manager->findingContexts()->count(), 10u) << "the context without a place is not location-aware";
    EXPECT_EQ(manager->foundContexts()->count(), 10u) << "exact places know their distance at once";
    // 0.9 s is just short of ReportDelay, and the 0.2 s that follow bring the total to 1.1 s, just
    // past it.
    pass(0.9);
    EXPECT_TRUE(recorder.reports.empty()) << "the report waits a second";
    pass(0.2);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(sortedTitles(recorder.reports[0].get()),
              (Names{"Place 9", "Place 8", "Place 7", "Place 6", "Place 5", "Place 4", "Place 3", "Place 2", "Place 1",
                     "Place 0"}));
    // The timer does not repeat and no new distance arrives, so the count stays at one.
    pass(5);
    EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST_F(NearbyContextsManagerTest, WithoutAReferenceOrAPlacedContextNothingIsFound) {
    placed("Home", 1);
    EXPECT_FALSE(manager->findContexts()) << "no reference location";
    EXPECT_EQ(manager->findingContexts()->count(), 0u);

    manager->setRelativeToLocation(at(0).get());
    ASSERT_TRUE(manager->findContexts());
    Ref<NSArray> found = manager->foundContexts();
    // findContexts returns before it cleans up when there is no reference, so the near contexts of
    // the last search must still be the same objects.
    manager->setRelativeToLocation(nullptr);
    EXPECT_FALSE(manager->findContexts());
    EXPECT_TRUE(manager->foundContexts()->isEqual(found.get())) << "the previous search stays as it was";

    Ref<NearbyContextsManager> empty = make<NearbyContextsManager>();
    RecordingManagerDelegate silent;
    empty->setDelegate(&silent);
    // Takes the place away from the only context, so the new manager has a reference but nothing
    // location-aware to measure. No distance is computed, and so no report timer starts.
    setLocation(cast<NearContext>(found->objectAtIndex(0))->context(), nullptr);
    empty->setRelativeToLocation(at(0).get());
    EXPECT_FALSE(empty->findContexts());
    pass(2);
    EXPECT_TRUE(silent.reports.empty());
}

TEST_F(NearbyContextsManagerTest, SearchPlacesMeasureTheNearestBusinessAndUnfoundOnesAreLeftOut) {
    TQMContext* bakery = placed("Bread", -1);
    setLocationSearch(bakery, NS("bakery"));
    TQMContext* nothing = placed("Unicorns", -1);
    setLocationSearch(nothing, NS("unicorn stable"));
    TQMContext* always = placed("Phone", -1);
    setLocationAlwaysHere(always);
    manager->setRelativeToLocation(at(0).get());

    ASSERT_TRUE(manager->findContexts());
    EXPECT_EQ(manager->findingContexts()->count(), 3u);
    EXPECT_EQ(manager->foundContexts()->count(), 1u) << "only \"always here\" is known before the searches answer";
    // Lets the searches answer. The timer already runs since "Phone" got its distance at once, but
    // its second is not over.
    pass();
    EXPECT_TRUE(recorder.reports.empty());
    pass(1.1);
    ASSERT_EQ(recorder.reports.size(), 1u);
    // "Bread" was found after the timer started and is still included, because the found contexts
    // are gathered when the report is made. "Unicorns" has no distance and is missing.
    EXPECT_EQ(sortedTitles(recorder.reports[0].get()), (Names{"Phone", "Bread"}));
    auto* bread = cast<NearContext>(NearContextsSortedByDistance(recorder.reports[0].get())->objectAtIndex(1));
    EXPECT_EQ(text(bread->nearestMatchTitle()), "Corner Shop");
    EXPECT_EQ(text(bread->nearestMatchAddress()), "2 Rue Vieille, Paris 75004");
    EXPECT_NEAR(bread->distance(), at(1)->distanceFromLocation(at(0).get()), 1e-6);
    EXPECT_FALSE(bread->hasTransientLocation());
}

TEST_F(NearbyContextsManagerTest, AnEarlierSearchsLateResultsReachNobody) {
    TQMContext* bakery = placed("Bread", -1);
    setLocationSearch(bakery, NS("bakery"));
    manager->setRelativeToLocation(at(0).get());
    ASSERT_TRUE(manager->findContexts());
    // Held by a reference, since the next findContexts drops it from the manager's list.
    Ref<NearContext> earlier = cast<NearContext>(manager->findingContexts()->objectAtIndex(0));
    // Moves the reference to the other side, where a different bakery is nearest; the title
    // checked at the end shows which search was reported.
    manager->setRelativeToLocation(at(-4).get());
    ASSERT_TRUE(manager->findContexts());
    EXPECT_EQ(earlier->delegate(), nullptr);

    // The earlier context now has a known distance, and the manager is told directly because the
    // delegate link is already cut. Only the manager's own check of its current set can turn it
    // away.
    earlier->setDistance(5);
    manager->nearContextHasComputedDistance(earlier.get());
    EXPECT_EQ(manager->foundContexts()->count(), 0u) << "a near context of the earlier search is ignored";
    pass();
    pass(1.1);
    ASSERT_EQ(recorder.reports.size(), 1u);
    ASSERT_EQ(recorder.reports[0]->count(), 1u);
    auto* reported = cast<NearContext>(recorder.reports[0]->objectAtIndex(0));
    EXPECT_NE(reported, earlier.get());
    EXPECT_EQ(text(reported->nearestMatchTitle()), "Other Bakery") << "measured from the second reference";
}

TEST_F(NearbyContextsManagerTest, AManagerThatGoesBeforeItsReportTellsNobody) {
    placed("Home", 1);
    manager->setRelativeToLocation(at(0).get());
    ASSERT_TRUE(manager->findContexts());
    EXPECT_TRUE(manager->isUpdatePending());
    // Drops the manager while its timer is pending. The timer's block holds a bare pointer, so the
    // destructor has to invalidate it.
    manager = nullptr;
    pass(2);
    EXPECT_TRUE(recorder.reports.empty());
}

}  // namespace
