/*
 * Drives the picker through its own callbacks, with an invented gazetteer and location service in
 * place of real ones, and compares what the delegate receives as short strings. The fixture sets
 * the search text, delivers fixes and selects rows; pending location events are run after each
 * search and each fix, so a test can check results on its next line. The order of search() and
 * fixAt() is what several tests are about. The last test covers the address list and the logo
 * footer on their own.
 */
#include "app/Nearby/ContextLocationSearchResultsController.h"

#include <gtest/gtest.h>

#include "app/TestSupport/AppFixture.h"
#include "app/TestSupport/NearbyFixture.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace {

using vorn_test::NearbyLatitude;
using vorn_test::NearbyLongitude;
using vorn_test::NearbyStep;

// Turns each call into one string, so a test compares the picks and their order at once. The
// position is written as whole steps north of the reference latitude: a business two steps north,
// picked without a value, reads "1 (none) at 2", and a nil position reads "nowhere". Rounding
// removes floating-point noise; longitude is not recorded.
class RecordingPicker : public ContextLocationSearchResultsPickerDelegate {
public:
    void contextLocationSearchController_didPickLocationType_value_position(ContextLocationSearchResultsController*,
                                                                            NSInteger type, NSString* value,
                                                                            CLLocation* position) override {
        picks.push_back(std::to_string(type) + " " + (value ? value->UTF8String() : "(none)") +
                        (position ? " at " + std::to_string(int(std::lround(
                                                 (position->coordinate().latitude - NearbyLatitude) / NearbyStep)))
                                  : " nowhere"));
    }
    void cancelModal(NSObject*) override { picks.push_back("cancel"); }
    std::vector<std::string> picks;
};

class SearchResultsTest : public vorn_test::AppFixture {
protected:
    SearchResultsTest() {
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        CLGazetteer::setShared(gazetteer.get());
        picker->setDelegate(&recorder);
        // Asking for view() makes the controller load it, which has to happen before search() can
        // use the search bar.
        picker->view()->setFrame(CGRectMake(0, 0, 320, 480));
        window->addSubview(picker->view());
    }
    // The picker is released while the gazetteer is still shared, and the shared pointer is
    // cleared before the member that owns the gazetteer goes away.
    ~SearchResultsTest() override {
        picker->view()->removeFromSuperview();
        picker = nullptr;
        CLGazetteer::setShared(nullptr);
    }
    // Follows the user's path: the text goes into the bar first, because the button callback
    // carries no text of its own.
    void search(const char* text) {
        picker->searchBar()->setText(NSString::stringWithUTF8String(text).get());
        picker->searchBarSearchButtonClicked(picker->searchBar());
        vorn_test::runPendingLocationEvents();
    }
    // The argument counts steps north of the reference point, the same unit the recorder writes,
    // so expected positions can be read straight from the gazetteer entries.
    void fixAt(double north) {
        fresh.service().deliverLocation(
            make<CLLocation>(CLLocationCoordinate2DMake(NearbyLatitude + north * NearbyStep, NearbyLongitude), 0, 30, -1,
                             1000.0));
        vorn_test::runPendingLocationEvents();
    }
    // The keyword row follows the addresses found.
    void chooseKeyword() { choose(0, static_cast<NSInteger>(picker->geocodingResults()->count())); }
    void choose(NSInteger section, NSInteger row) {
        picker->tableView_didSelectRowAtIndexPath(picker->tableView(), indexPathForRow_inSection(row, section).get());
    }

    // Members are built in this order and destroyed in reverse, so the fresh location service
    // exists before the picker is made and is still there when it goes.
    vorn_test::FreshLocationService fresh;
    Ref<CLGazetteer> gazetteer = vorn_test::gazetteerOf({{"Corner Shop", 1, 0, "2 Rue Vieille", "bakery"},
                                                         {"Far Bakery", 2, 0, "9 Rue Neuve", "bakery"}});
    // Declared before the picker, which keeps only a plain pointer to it, so the recorder lives
    // longer.
    RecordingPicker recorder;
    Ref<ContextLocationSearchResultsController> picker = make<ContextLocationSearchResultsController>();
};

TEST_F(SearchResultsTest, AKeywordPickedBeforeAnyPositionIsASearchWithoutAPlace) {
    EXPECT_EQ(picker->numberOfSectionsInTableView(picker->tableView()), 0) << "nothing before the first search";
    search("bakery");
    EXPECT_EQ(picker->businessResults()->count(), 0u) << "no position yet: no business search";
    chooseKeyword();
    EXPECT_EQ(recorder.picks, std::vector<std::string>{"5 bakery nowhere"});
}

// The submitted text waits for a position, and the fix alone then starts the business search, with
// no second press of the button.
TEST_F(SearchResultsTest, ASearchStartedBeforeTheFirstFixGetsItsBusinessesWhenTheFixArrives) {
    search("bakery");
    fixAt(0);
    // An assertion that stops the test, because row 1 is chosen below and needs two businesses to
    // exist.
    ASSERT_EQ(picker->businessResults()->count(), 2u);
    EXPECT_EQ(picker->tableView_numberOfRowsInSection(picker->tableView(), 1), 2);
    EXPECT_EQ(picker->tableView_titleForHeaderInSection(picker->tableView(), 1)->UTF8String(),
              std::string("Choose a business"));
    // Corner Shop is one step away and Far Bakery two, so row 1 is Far Bakery and gives "at 2",
    // while the keyword takes the nearest business and gives "at 1".
    choose(1, 1);
    chooseKeyword();
    EXPECT_EQ(recorder.picks, (std::vector<std::string>{"1 (none) at 2", "5 bakery at 1"}))
        << "a business is an exact place; the keyword is placed at the nearest business";
}

// The fix is still stored; only the business search is held back, since the text is being changed.
TEST_F(SearchResultsTest, EditingTheTextAgainKeepsALateFixFromSearching) {
    search("bakery");
    picker->searchBarTextDidBeginEditing(picker->searchBar());
    fixAt(0);
    EXPECT_EQ(picker->businessResults()->count(), 0u);
    EXPECT_NE(picker->searchLocation(), nullptr);
}

TEST_F(SearchResultsTest, AnAddressFoundByGeocodingIsPickedAsAnAddressPlace) {
    fixAt(0);
    search("Rue Neuve");
    // Stops the test if no address was found, as row 0 would then be the keyword row and the pick
    // would mean something else.
    ASSERT_EQ(picker->geocodingResults()->count(), 1u);
    EXPECT_EQ(picker->tableView_numberOfRowsInSection(picker->tableView(), 0), 2) << "the address and the keyword";
    choose(0, 0);
    picker->cancel(nullptr);
    EXPECT_EQ(recorder.picks, (std::vector<std::string>{"2 9 Rue Neuve, Paris 75004 at 2", "cancel"}));
}

}  // namespace

#include "app/Nearby/GeocodingResultsController.h"
#include "app/Nearby/PoweredByGoogleLogoFooterView.h"

namespace {

TEST_F(SearchResultsTest, TheDidYouMeanListShowsEachPlaceOnOneLine) {
    auto results = make<GeocodingResultsController>();
    // The places go in reverse gazetteer order, so finding "9 Rue Neuve" in row 0 shows that the
    // list keeps the order it is given.
    Ref<NSArray> places = NSArray::arrayWithObjects({id(gazetteer->places()[1]), id(gazetteer->places()[0])});
    results->setResults(places.get());
    EXPECT_EQ(results->tableView_numberOfRowsInSection(results->tableView(), 0), 2);
    Ref<UITableViewCell> cell =
        results->tableView_cellForRowAtIndexPath(results->tableView(), indexPathForRow_inSection(0, 0).get());
    EXPECT_EQ(std::string(cell->textLabel()->text()->UTF8String()), "9 Rue Neuve, Paris 75004");
    EXPECT_EQ(std::string(results->title()->UTF8String()), "Did you mean...");

    auto footer = make<PoweredByGoogleLogoFooterView>(CGRectMake(0, 0, 300, 40));
    const CGSize logo = footer->poweredByGoogleLogoImageView()->image()->size();
    const CGSize fitting = footer->sizeThatFits(CGSizeZero);
    // The margins are 10 points on each side and 4 above and below: 2 x 10 = 20 and 2 x 4 = 8. The
    // zero size passed in does not limit the answer.
    EXPECT_EQ(fitting.width, logo.width + 20);
    EXPECT_EQ(fitting.height, logo.height + 8);
    // Called directly because the footer is in no window, so no layout pass would come by itself.
    // The logo is right-aligned: 300 - 10 = 290.
    footer->layoutSubviews();
    EXPECT_EQ(CGRectGetMaxX(footer->poweredByGoogleLogoImageView()->frame()), 290);
    EXPECT_EQ(footer->poweredByGoogleLogoImageView()->frame().origin.y, 4);
}

}  // namespace
