// A search bar over a list: the bar's delegate calls as the user types, searches and cancels, and
// a search display controller that dims the list, shows its results table below the bar while
// there is text, and ends the search on cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UISearchDisplayController.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/TestSupport/TestTableSource.h"

namespace {

using Trace = std::vector<std::string>;

// Writes the calls of both delegate interfaces into one list, so a test can check how the bar's
// calls and the controller's interleave, not only that each came.
class SearchTrace : public UISearchBarDelegate, public UISearchDisplayDelegate {
public:
    Trace lines;
    // Not owned. It has to point at a source before text is typed, since the reload call writes
    // through it.
    vorn_test::TestTableSource* results = nullptr;
    std::vector<std::string> items{"Buy milk", "Call Ann", "Book flights", "Mow lawn"};

    void searchBarTextDidBeginEditing(UISearchBar*) override { lines.push_back("bar did begin"); }
    void searchBarTextDidEndEditing(UISearchBar*) override { lines.push_back("bar did end"); }
    void searchBar_textDidChange(UISearchBar*, NSString* text) override {
        lines.push_back("text \"" + text->UTF8String() + "\"");
    }
    void searchBarSearchButtonClicked(UISearchBar*) override { lines.push_back("search"); }
    void searchBarCancelButtonClicked(UISearchBar*) override { lines.push_back("cancel"); }

    void searchDisplayControllerWillBeginSearch(UISearchDisplayController*) override { lines.push_back("will begin"); }
    void searchDisplayControllerDidBeginSearch(UISearchDisplayController*) override { lines.push_back("did begin"); }
    void searchDisplayControllerWillEndSearch(UISearchDisplayController*) override { lines.push_back("will end"); }
    void searchDisplayControllerDidEndSearch(UISearchDisplayController*) override { lines.push_back("did end"); }
    void searchDisplayController_didShowSearchResultsTableView(UISearchDisplayController*, UITableView*) override {
        lines.push_back("did show results");
    }
    void searchDisplayController_didHideSearchResultsTableView(UISearchDisplayController*, UITableView*) override {
        lines.push_back("did hide results");
    }
    bool searchDisplayController_shouldReloadTableForSearchString(UISearchDisplayController*, NSString* text) override {
        // The items holding the text, as the list's search would.
        const std::string needle = text->UTF8String();
        // One empty section replaces the rows of the previous text, so sections[0] exists even
        // when no item matches.
        results->sections = {{}};
        // The match is case-sensitive: "Bo" finds "Book flights" alone, while "B" finds "Buy milk"
        // too.
        for (const auto& item : items)
            if (item.find(needle) != std::string::npos)
                results->sections[0].push_back(item);
        lines.push_back("reload for \"" + needle + "\"");
        return true;
    }
    // Hands over the lines and leaves the list empty, so each check sees only the calls since the
    // last take.
    Trace take() { return std::exchange(lines, {}); }
};

struct SearchingAList : vorn_test::ApplicationFixture {
    void SetUp() override {
        window->setRootViewController(controller.get());
        controller->view()->addSubview(bar.get());
        trace.results = &results;
        bar->setDelegate(&trace);
        bar->setPlaceholder(NS("Search"));
        search->setDelegate(&trace);
        search->setSearchResultsDataSource(&results);
        search->setSearchResultsDelegate(&results);
        run("advance 0.1\n");
    }
    // The first responder and the shared keyboard outlive the fixture's own members, so they are
    // reset here to keep one test's typing out of the next.
    void TearDown() override {
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }
    Ref<UIViewController> controller = make<UIViewController>();
    // The height of 0 is not the one the test relies on: it touches the bar at y 22 and expects
    // the results at UISearchBar::Height.
    Ref<UISearchBar> bar = make<UISearchBar>(CGRectMake(0, 0, 768, 0));
    // Declared after bar and controller because members are initialized in this order and it takes
    // both.
    Ref<UISearchDisplayController> search = make<UISearchDisplayController>(bar.get(), controller.get());
    vorn_test::TestTableSource results;
    SearchTrace trace;
};

TEST_F(SearchingAList, TypingShowsMatchingResultsBelowTheBarAndCancelEndsTheSearch) {
    run("touch 1 began 300 22\ntouch 1 ended 300 22\nadvance 0.5\n");
    EXPECT_EQ(trace.take(), (Trace{"will begin", "did begin", "bar did begin"}));
    EXPECT_TRUE(search->isActive());
    EXPECT_TRUE(bar->showsCancelButton());
    EXPECT_FALSE(search->isShowingResults()) << "no text yet: the list is dimmed, not replaced";

    run("text \"Bo\"\n");
    EXPECT_EQ(trace.take(), (Trace{"text \"Bo\"", "reload for \"Bo\"", "did show results"}));
    UITableView* table = search->searchResultsTableView();
    EXPECT_EQ(table->superview(), controller->view());
    EXPECT_EQ(table->frame().origin.y, UISearchBar::Height);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);

    // Return reports a search and leaves the text alone. The first Backspace turns "Bo" into "B"
    // and reloads; the second empties the field, which hides the table without asking for a
    // reload.
    run("key Return down\nkey Backspace down\nkey Backspace down\n");
    EXPECT_EQ(trace.take(), (Trace{"search", "text \"B\"", "reload for \"B\"", "text \"\"", "did hide results"}));

    // Brings the results back, so that cancelling is tested with the table showing; these calls
    // are not checked.
    run("text \"a\"\n");
    trace.take();
    const CGRect cancel = bar->cancelButton()->frame();
    const std::string x = std::to_string(CGRectGetMidX(cancel)), y = std::to_string(CGRectGetMidY(cancel));
    run("advance 1\ntouch 1 began " + x + " " + y + "\ntouch 1 ended " + x + " " + y + "\nadvance 0.5\n");
    // Clearing the text on cancel is reported to the bar's delegate but asks for no reload, and
    // the bar's end falls between the controller's two end calls.
    EXPECT_EQ(trace.take(), (Trace{"cancel", "will end", "did hide results", "text \"\"", "bar did end", "did end"}));
    EXPECT_FALSE(search->isActive());
    EXPECT_FALSE(bar->showsCancelButton());
    // The pointer taken while results were showing is used again: the table has to leave its
    // superview.
    EXPECT_FALSE(table->superview());
    EXPECT_FALSE(bar->searchField()->isFirstResponder());
}

}  // namespace
