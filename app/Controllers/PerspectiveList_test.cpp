/*
 * Tests the perspective list inside the real navigation: the fixture stores two perspectives,
 * opens the list from the home screen and takes the controller from the top of the interior stack.
 * Each test then calls the list's data source and delegate methods directly and checks the cells,
 * the home screen or the archive. Rows are looked up by identifier, because the list holds more
 * than the two inserted perspectives.
 */
#include <map>
#include <string>

#include "app/Classes/HomeController.h"
#include "app/Classes/SidebarCellView.h"
#include "app/Controllers/PerspectiveListController.h"
#include "app/TestSupport/NavigationFixture.h"
#include "model/TQMPerspective.h"
#include "model/TQMSettingWrapper.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImageView.h"

namespace {

class PerspectiveListTest : public vorn_test::NavigationFixture {
protected:
    // The order matters: the perspectives and their order setting are saved before the list opens,
    // and the host runs on for a second so that the list is on top of the stack when it is
    // fetched.
    PerspectiveListTest() {
        openStore();
        for (const char* key : {"Errands", "Weekly"})
            (inserted[key] = cast<TQMPerspective>(insert(TQMPerspectiveEntityName, key, {})))
                ->setValue(NSDictionary::dictionaryWithPairs(
                               {{NS("name"), NSString::stringWithUTF8String(key)},
                                {NS("viewState"), NSDictionary::dictionaryWithPairs({{NS("viewMode"), NS("context")}})}})
                               .get());
        // The stored order, Weekly before Errands, is the reverse of the order of insertion.
        context->settingWrapper()->setObject_forKey(NSArray::arrayWithObjects({NS("Weekly"), NS("Errands")}).get(),
                                                    NS("PerspectiveOrder"));
        save();
        home = cast<HomeController>(container()->homeController());
        home->showPerspectives(nullptr);
        host.advance(1);
        list = cast<PerspectiveListController>(interior()->topViewController());
    }
    // NSNotFound stands for a perspective that is not listed; it must not be passed on as a row.
    NSInteger rowOf(NSString* identifier) {
        NSArray* all = list->perspectives();
        for (NSUInteger index = 0; index < all->count(); ++index)
            if (identifier->isEqual(cast<TQMPerspective>(all->objectAtIndex(index))->persistentIdentifier()))
                return NSInteger(index);
        return NSNotFound;
    }

    // Plain pointers, which own nothing; the icon test uses them to tie an attachment to its
    // perspective.
    std::map<std::string, TQMPerspective*> inserted;
    HomeController* home = nullptr;
    PerspectiveListController* list = nullptr;
};

TEST_F(PerspectiveListTest, TheStarAddsAndRemovesTheHomeRow) {
    ASSERT_NE(list, nullptr);
    const NSInteger row = rowOf(NS("Weekly"));
    ASSERT_NE(row, NSNotFound);
    // The cell is asked for directly, so the test does not depend on which rows the table has laid
    // out.
    Ref<UITableViewCell> made =
        list->tableView_cellForRowAtIndexPath(list->tableView(), indexPathForRow_inSection(row, 0).get());
    auto* cell = cast<SidebarCellView>(made.get());
    ASSERT_NE(cell, nullptr);
    // The first touch must add the home row and the second must take it off. The star is fetched
    // again on each pass, as the touch may have replaced the accessory view.
    for (bool starred : {true, false}) {
        auto* star = cast<UIButton>(cell->accessoryView());
        ASSERT_NE(star, nullptr);
        star->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(home->perspectiveIdentifierIsNode(NS("Weekly")), starred);
        EXPECT_EQ(home->orderedSidebarIdentifiers()->containsObject(NS("Weekly")), starred);
    }
}

// A row shows the perspective's own icon, drawn to 30 points, and the default icon without one.
TEST_F(PerspectiveListTest, ARowShowsThePerspectivesOwnIconOrTheDefault) {
    ASSERT_NE(list, nullptr);
    // The source is 64 points wide, so a width of 30 further down shows that the row's image was
    // scaled and is not the picture itself.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(64, 64), true, 1);
    Ref<UIImage> picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    insert(TQMAttachmentEntityName, "weekly-icon",
           {{TQMPreviewPNGDataKey, UIImagePNGRepresentation(picture)}, {TQMPerspectiveKey, inserted["Weekly"]}});
    save();
    auto iconOf = [&](NSString* identifier) {
        Ref<UITableViewCell> cell =
            list->tableView_cellForRowAtIndexPath(list->tableView(), indexPathForRow_inSection(rowOf(identifier), 0).get());
        return Ref<UIImage>(cell->imageView()->image());
    };
    Ref<UIImage> own = iconOf(NS("Weekly"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->size().width, 30);
    // Compares pointers, so the row must show the very image that imageNamed answers, not merely
    // one that looks the same.
    EXPECT_EQ(iconOf(NS("Errands")).get(), UIImage::imageNamed(NS("Perspectives.png")).get());
}

TEST_F(PerspectiveListTest, TheChosenPerspectiveIsArchivedAndSelectedAgain) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->archiveDictionary()->objectForKey(NS("SelectedObject")), nullptr);
    const NSInteger row = rowOf(NS("Errands"));
    // Selecting a row from code does not call the delegate, so the test calls the delegate method
    // itself to stand in for a tap.
    list->tableView()->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(row, 0).get(), false,
                                                                    UITableViewScrollPositionNone);
    list->tableView_didSelectRowAtIndexPath(list->tableView(), indexPathForRow_inSection(row, 0).get());
    Ref<NSMutableDictionary> archive = list->archiveDictionary();
    EXPECT_TRUE(archive->objectForKey(NS("SelectedObject"))->isEqual(NS("Errands")));

    Ref<UIViewController> restored = ArchivingViewController::controllerFromArchiveDictionary(archive.get());
    auto* again = cast<PerspectiveListController>(restored.get());
    ASSERT_NE(again, nullptr);
    // Pushing the restored controller loads its view and makes it appear, which is when the
    // archived identifier becomes a selected row.
    interior()->pushViewController_animated(again, false);
    host.advance(1);
    ASSERT_NE(again->tableView()->indexPathForSelectedRow(), nullptr);
    // The leading colons reach the global row function, which the local variable of that name
    // hides.
    EXPECT_EQ(::row(again->tableView()->indexPathForSelectedRow().get()), row);
}

}  // namespace
