// The gear menu's Help and Release Notes rows over the application's own resources: the help book
// and the release notes open in the in-app browser on pages that are among the resources, and
// every page's links and every help anchor lead to pages that are there too.
#include <filesystem>
#include <set>

#include "app/Classes/AppController_Common.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/WebViewController.h"
#include "app/TestSupport/URLCommandFixture.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIWebView.h"
#include "platform/UIKit/WebDocument.h"
#include "platform/UIKit/WebPageView.h"

namespace {

namespace fs = std::filesystem;
using vorn_test::describe;

class GearMenuResourcesTest : public vorn_test::URLCommandFixture {
protected:
    // In landscape, where the sidebar with its gear button stands beside the content.
    GearMenuResourcesTest() {
        launchWithDatabase();
        run("rotate landscape-left");
        passTime(1);
    }

    VornContentViewController* content() { return controller->contentViewController(); }
    void choose(NSInteger row) {
        content()->showGearMenu(controller->_sidebarContainerViewController()->gearButton());
        passTime(0.5);
        ASSERT_TRUE(content()->isGearMenuPopoverVisible());
        auto* menu = cast<OptionPickerController>(content()->gearMenuPopover()->contentViewController());
        ASSERT_NE(menu, nullptr);
        menu->tableView_didSelectRowAtIndexPath(menu->tableView(), indexPathForRow_inSection(row, 0).get());
        passTime(1);
    }
    WebViewController* browser() {
        return cast<WebViewController>(controller->splitViewController()->modalViewController());
    }
    // The browser's page once loaded: its file, its title and the files its links lead to.
    struct Shown {
        std::string path;
        std::string title;
        std::vector<std::string> links;
    };
    Shown loaded(WebViewController* web) {
        runUntil([&] { return !web->webView()->isLoading(); }, "the page");
        Shown shown{describe(web->URL()->path()),
                    describe(web->webView()->stringByEvaluatingJavaScriptFromString(NS("document.title")).get()), {}};
        for (const vorn_uikit::WebBlock& block : web->webView()->pageView()->document().blocks)
            for (const vorn_uikit::WebTextRun& run : block.runs)
                if (!run.link.empty())
                    shown.links.push_back(run.link);
        return shown;
    }
    void close() {
        controller->splitViewController()->dismissModalViewControllerAnimated(false);
        passTime(0.5);
    }
    // The file a link names; empty for a link elsewhere.
    static std::string filePath(const std::string& link) {
        Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(link).get());
        return url && url->isFileURL() ? url->path()->UTF8String() : "";
    }
    static std::string resource(const std::string& relative) {
        return (fs::path(NSBundle::mainBundle()->bundlePath()->UTF8String()) / relative).string();
    }
};

// Each page the two rows open is the resource itself, titled, and whatever its links reach (the
// help book's other pages) is a page among the resources with a title of its own.
TEST_F(GearMenuResourcesTest, HelpAndReleaseNotesOpenTheirPagesAndEveryLinkReachesAPageThatShips) {
    const struct {
        NSInteger row;
        const char* documentTitle;
        const char* page;
        const char* pageTitle;
    } rows[] = {
        {0, "Vornix Help", "Help/index.html", "Vornix Help"},
        {1, "Release Notes", "MessageOfTheDay.html", "Release Notes"},
    };
    std::set<std::string> reached;
    for (const auto& row : rows) {
        choose(row.row);
        WebViewController* web = browser();
        ASSERT_NE(web, nullptr) << row.page;
        EXPECT_EQ(describe(web->documentTitle()), row.documentTitle);
        Shown shown = loaded(web);
        EXPECT_EQ(shown.path, resource(row.page));
        EXPECT_EQ(shown.title, row.pageTitle);
        for (const std::string& link : shown.links)
            reached.insert(link);
        close();
    }
    ASSERT_FALSE(reached.empty()) << "the pages lead on to the help book";
    for (const std::string& link : reached) {
        Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(link).get());
        ASSERT_TRUE(url && url->isFileURL()) << link << " leaves the resources";
        EXPECT_TRUE(fs::is_regular_file(filePath(link))) << link;
        controller->openURLInLocalWebBrowser_title_options(url.get(), nullptr, 1);
        ASSERT_NE(browser(), nullptr) << link;
        Shown shown = loaded(browser());
        EXPECT_FALSE(shown.title.empty()) << link;
        for (const std::string& further : shown.links)
            EXPECT_TRUE(fs::is_regular_file(filePath(further))) << link << " leads to " << further;
        close();
    }
}

// The screens that send the reader to a page of the help book name it by anchor.
TEST_F(GearMenuResourcesTest, EveryHelpAnchorOpensAPageOfTheHelpBook) {
    for (NSString* anchor : {NS("SettingUpLocationReminders"), NS("SiriIntegration")}) {
        Ref<NSURL> url = controller->helpBookURLForAnchor(anchor);
        ASSERT_TRUE(url) << describe(anchor);
        EXPECT_TRUE(controller->_isHelpBookURL(url.get())) << describe(url.get());
        controller->showHelpBookAnchor(anchor);
        ASSERT_NE(browser(), nullptr) << describe(anchor);
        EXPECT_EQ(describe(browser()->documentTitle()), "Vornix Help");
        EXPECT_FALSE(loaded(browser()).title.empty()) << describe(anchor);
        close();
    }
    EXPECT_FALSE(controller->helpBookURLForAnchor(NS("NoSuchAnchor")));
}

}  // namespace
