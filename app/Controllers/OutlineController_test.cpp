// The list screen over an open store: which objects head a context or project list under each
// view style, the sections and table answers built from them, the placeholder texts, the header
// views kept across rebuilds, the view-style picker, the archive, and the inbox and flagged lists.
#include "app/Controllers/OutlineController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornToolbar.h"
#include "app/Controllers/FlaggedController.h"
#include "app/Controllers/FooterCell.h"
#include "app/Controllers/FooterView.h"
#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/InboxController.h"
#include "app/Controllers/InboxOutlineNode.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "model/NSDate+TQMExtensions.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIToolbar.h"

namespace {

using Strings = std::vector<std::string>;

// Builds small stores of folders, projects, contexts and actions, puts list controllers over them,
// and compares what the lists answer, largely as plain strings so that a failure prints readable
// names. The usual path is to create objects, save, set a view style on the shared controller, and
// bring up a list with shown(). A test that changes data under a list already up saves first and
// then calls updateOutlineWithAnimation before looking again. Null objects read as "(null)", which
// keeps a missing value apart from an empty one.
std::string text(NSObject* object) { return object ? object->description()->UTF8String() : "(null)"; }

// Gives the identifiers in table order. A heading object contributes two sections, its content and
// its cap, so a list with only "office" reads "office", "office cap".
Strings sectionIdentifiers(OutlineController* list) {
    Strings identifiers;
    for (const id& section : list->flattenedSections()->objects())
        identifiers.push_back(text(cast<FlattenedSection>(section.get())->persistentIdentifier()));
    return identifiers;
}

// Seconds count from Foundation's reference date, so small numbers are enough for a completion
// date whose exact value does not matter.
Ref<NSDate> at(double seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }

// Adds to the shared fixture a way to bring a list on screen and a way to read its placeholder.
class OutlineControllerTest : public vorn_test::OutlineListFixture {
protected:
    // The list as the content area shows it.
    template <class List>
    Ref<List> shown(NSObject* topLevelObject = nullptr, bool projects = false) {
        // No navigation controller presents the list here, so the helper does that work by hand:
        // it sets what the list is about, loads and sizes the view, adds it to the window, and
        // only then calls viewWillAppear.
        Ref<List> list = make<List>();
        list->setTopLevelObject(topLevelObject);
        // The flag is touched only when asked for, so a list on a folder or project is left to
        // choose the project layout by itself, which some tests check.
        if (projects)
            list->setShowProjectsAtTopLevel(true);
        list->view()->setFrame(window->bounds());
        window->addSubview(list->view());
        list->viewWillAppear(false);
        return list;
    }

    std::string placeholderLabel(OutlineController* list) {
        UIView* placeholder = list->placeholderView();
        // A placeholder counts as hidden both when it was never made and when it exists but has
        // been taken out of its superview.
        if (!placeholder || !placeholder->superview())
            return "(hidden)";
        return text(cast<UILabel>(placeholder->viewWithTag(OutlineController::PlaceholderLabelTag))->text());
    }
};

// Three contexts cover the cases: "home" has no action of its own, its child "errands" has an open
// one, and "office" has only a completed one. Remaining therefore shows just "errands", while All
// shows the three of them with the child after its parent.
TEST_F(OutlineControllerTest, ContextListsShowContextsWithMatchingActionsOrEveryContextInStyleAll) {
    TQMProjectInfo* work = project("work");
    TQMContext* home = contextObject("home", {{TQMRankKey, NSNumber::numberWithInt(0)}});
    TQMContext* errands = contextObject("errands", {{TQMParentKey, home}});
    TQMContext* office = contextObject("office", {{TQMRankKey, NSNumber::numberWithInt(1)}});
    action("milk", work->task(), {{TQMContextKey, errands}});
    action("filed", work->task(), {{TQMContextKey, office}, {TQMDateCompletedKey, at(10)}});
    save();

    const struct {
        NSInteger style;
        bool withoutContext;
        Strings sections;
    } cases[] = {
        // The parent without actions gives no section, its child with one does.
        {AppViewStyleRemaining, false, {"errands", "errands cap"}},
        {AppViewStyleAll, false, {"home", "home cap", "errands", "errands cap", "office", "office cap"}},
        // The no-context node needs an action without a context, in every style.
        {AppViewStyleAll, true,
         {"[No Context]", "[No Context] cap", "home", "home cap", "errands", "errands cap", "office", "office cap"}},
    };
    for (const auto& c : cases) {
        // The loose action stays in the store once added, so the case that needs it has to come
        // last.
        if (c.withoutContext) {
            action("loose", work->task());
            save();
        }
        // Set before the list is made, because the sections are built under the style in force
        // when the list appears.
        controller->setContextViewStyle(c.style);
        Ref<OutlineController> list = shown<OutlineController>();
        EXPECT_EQ(sectionIdentifiers(list), c.sections) << c.style;
        EXPECT_FALSE(list->showProjectsAtTopLevel());
        // The window outlives the loop, so each list is taken out before the next is added.
        list->view()->removeFromSuperview();
    }

    // A list of one context shows it even when none of its actions passes.
    controller->setContextViewStyle(AppViewStyleRemaining);
    // The only action in "office" is completed, so nothing in it passes under Remaining, and the
    // section must come from the context being the top-level object.
    Ref<OutlineController> officeList = shown<OutlineController>(office);
    EXPECT_EQ(sectionIdentifiers(officeList), (Strings{"office", "office cap"}));
}

// The text depends on the kind of list as well as the style, so both context and project lists are
// tried, each with two styles.
TEST_F(OutlineControllerTest, EmptyListsShowThePlaceholderTextOfTheirKindAndStyle) {
    const struct {
        bool projects;
        NSInteger style;
        const char* text;
    } cases[] = {
        {false, AppViewStyleNext, "No next actions"},     {false, AppViewStyleAll, "No actions"},
        {true, AppViewStyleAvailable, "No available projects"}, {true, AppViewStyleRemaining, "No remaining projects"},
    };
    for (const auto& c : cases) {
        // Both styles get the same value, so whichever one the list reads, the text can differ
        // only by its kind.
        controller->setContextViewStyle(c.style);
        controller->setProjectViewStyle(c.style);
        Ref<OutlineController> list = shown<OutlineController>(nullptr, c.projects);
        EXPECT_EQ(list->flattenedSections()->count(), 0u);
        EXPECT_EQ(placeholderLabel(list), c.text);
        list->view()->removeFromSuperview();
    }

    // A subclass keeps the text it sets itself; the placeholder goes once the list has rows.
    TQMProjectInfo* work = project("work");
    // Only the name says flagged at this point. The flag itself is set further down, so the
    // flagged list begins empty.
    TQMTask* flagged = action("flagged", work->task());
    save();
    Ref<FlaggedController> flaggedList = shown<FlaggedController>();
    EXPECT_EQ(placeholderLabel(flaggedList), "No flagged items. You can set flags in the Info tab of the item editor.");
    flagged->setValue_forKey(NSNumber::numberWithBool(true), TQMFlaggedKey);
    save();
    // Takes the animated path from no sections to two, which also has to take the placeholder
    // away.
    flaggedList->updateOutlineWithAnimation(true);
    EXPECT_EQ(sectionIdentifiers(flaggedList), (Strings{"Flagged", "Flagged cap"}));
    EXPECT_EQ(placeholderLabel(flaggedList), "(hidden)");
    OutlineNode* firstNode = cast<OutlineNode>(flaggedList->outlineNodes()->objectAtIndex(0));

    // Unflagging the last flagged action empties the list; flagging again makes a new node.
    flagged->setValue_forKey(NSNumber::numberWithBool(false), TQMFlaggedKey);
    save();
    // The same path in the other direction: both sections are deleted and the placeholder comes
    // back.
    flaggedList->updateOutlineWithAnimation(true);
    EXPECT_EQ(flaggedList->flattenedSections()->count(), 0u);
    EXPECT_NE(placeholderLabel(flaggedList), "(hidden)");
    flagged->setValue_forKey(NSNumber::numberWithBool(true), TQMFlaggedKey);
    save();
    flaggedList->updateOutlineWithAnimation(true);
    ASSERT_EQ(flaggedList->outlineNodes()->count(), 1u);
    EXPECT_NE(flaggedList->outlineNodes()->objectAtIndex(0), firstNode);
}

// The store is one chain: folder F holds project P, which holds action "a", which holds "b". With
// P as the only heading, the expected counts, heights and lookups can be worked out by hand.
TEST_F(OutlineControllerTest, FoldersAndProjectsMakeAProjectListWhoseTableAnswersFromTheSections) {
    TQMFolder* folder = folderObject("F");
    TQMProjectInfo* p = project("P", folder);
    TQMTask* a = action("a", p->task());
    action("b", a);
    save();
    controller->setProjectViewStyle(AppViewStyleRemaining);

    // The projects argument is left out, so the next check shows that a folder alone is enough to
    // make this a project list.
    Ref<OutlineController> folderList = shown<OutlineController>(folder);
    EXPECT_TRUE(folderList->showProjectsAtTopLevel());
    EXPECT_EQ(sectionIdentifiers(folderList), (Strings{"P", "P cap"}));
    UITableView* table = folderList->tableView();
    ASSERT_EQ(folderList->numberOfSectionsInTableView(table), 2);
    // Content section: the actions and the empty row; cap section: its empty row.
    EXPECT_EQ(folderList->tableView_numberOfRowsInSection(table, 0), 3);
    EXPECT_EQ(folderList->tableView_numberOfRowsInSection(table, 1), 1);
    // A content section has the tall header and its cap the short one, so the two heights also
    // tell the kinds of section apart.
    EXPECT_EQ(folderList->tableView_heightForHeaderInSection(table, 0), 58);
    EXPECT_EQ(folderList->tableView_heightForHeaderInSection(table, 1), 26);
    EXPECT_EQ(folderList->tableView_heightForRowAtIndexPath(table, indexPathForRow_inSection(0, 0)), 52);
    // Rows 0 and 1 are "a" and "b", so row 2 is the empty row, which takes up no height.
    EXPECT_EQ(folderList->tableView_heightForRowAtIndexPath(table, indexPathForRow_inSection(2, 0)), 0);

    // Lookups: the node for the section's own path, the task, nothing past the ends.
    EXPECT_EQ(folderList->_modelObjectAtIndexPath_inTableView(indexPathForRow_inSection(NSNotFound, 0), table).get(), p);
    EXPECT_EQ(folderList->_modelObjectAtIndexPath_inTableView(indexPathForRow_inSection(0, 0), table).get(), a);
    EXPECT_EQ(folderList->_modelObjectAtIndexPath_inTableView(indexPathForRow_inSection(2, 0), table).get(), nullptr);
    // The content section has rows 0 to 2 and the table sections 0 and 1, so row 3 and section 2
    // are each the first one past the end.
    EXPECT_EQ(folderList->_rowObjectAtIndexPath_inTableView(indexPathForRow_inSection(3, 0), table).get(), nullptr);
    EXPECT_EQ(folderList->_rowObjectAtIndexPath_inTableView(indexPathForRow_inSection(0, 2), table).get(), nullptr);
    EXPECT_EQ(folderList->_rowObjectAtIndexPath_inTableView(nullptr, table).get(), nullptr);
    // Writes a path as section and row, so "0 1" is the second row of the first section. A null
    // path is caught before it is taken apart.
    auto path = [&](NSString* identifier) {
        Ref<NSIndexPath> found = folderList->_indexPathForRowIdentifier(identifier);
        return found ? std::to_string(section(found)) + " " + std::to_string(row(found)) : "(none)";
    };
    // This identifier belongs to a section and not to a row in it, so the path carries NSNotFound
    // as its row.
    EXPECT_EQ(path(NS("P cap")), "1 " + std::to_string(NSNotFound));
    EXPECT_EQ(path(NS("b")), "0 1");
    EXPECT_EQ(folderList->_indexPathForRowIdentifier(NS("nothing")), nullptr);

    // The header views stay the same objects across rebuilds and get the new node.
    Ref<UIView> header = folderList->tableView_viewForHeaderInSection(table, 0);
    // Held by reference, as is the header, so the addresses compared after the rebuild cannot
    // belong to new views in reused memory.
    Ref<UIView> cap = folderList->tableView_viewForHeaderInSection(table, 1);
    folderList->updateOutlineWithAnimation(true);
    EXPECT_EQ(folderList->tableView_viewForHeaderInSection(table, 0).get(), header.get());
    EXPECT_EQ(folderList->tableView_viewForHeaderInSection(table, 1).get(), cap.get());
    // Content and cap belong to the same project, yet each must have a header view of its own.
    EXPECT_NE(header.get(), cap.get());

    // A list made as a context list becomes a project list on a project.
    Ref<OutlineController> projectList = shown<OutlineController>(p);
    EXPECT_TRUE(projectList->showProjectsAtTopLevel());
    // A top-level object deleted since gives an empty list.
    ASSERT_TRUE(context->deleteObject_error(folder, nullptr));
    Ref<OutlineController> goneList = shown<OutlineController>(folder);
    EXPECT_EQ(goneList->flattenedSections()->count(), 0u);
}

// Cap rows and footer rows share one kind of reusable cell: scrolling a folder list of nested
// projects hands a cap's cell to a footer row, which must show its footer strip all the same.
TEST_F(OutlineControllerTest, EveryFooterRowShowsItsStripWhileTheListScrolls) {
    TQMFolder* top = folderObject("top");
    // Sixteen folders with a project and an action each make sixteen content sections and sixteen
    // caps, enough for cells to leave the screen and be used again while scrolling.
    for (int index = 0; index < 16; ++index) {
        const std::string key = std::to_string(index);
        TQMFolder* folder = folderObject(("folder " + key).c_str(), {{TQMParentKey, top}});
        action(("action " + key).c_str(), project(("project " + key).c_str(), folder)->task());
    }
    save();
    Ref<OutlineController> list = shown<OutlineController>(top, true);
    UITableView* table = list->tableView();
    table->layoutIfNeeded();
    int caps = 0, footers = 0;
    // Moves down 150 points at a time. The layout call after each move is what makes the table
    // fetch cells for the new position, and so reuse those that went off screen.
    for (CGFloat offset = 0; offset < table->contentSize().height; offset += 150) {
        table->setContentOffset(CGPointMake(0, offset));
        table->layoutIfNeeded();
        Ref<NSArray> cells = table->visibleCells();
        for (const id& cell : cells->objects()) {
            // Action rows use other cells and are passed over, leaving caps and footer rows.
            auto* footer = cast<FooterCell>(cell.get());
            if (!footer)
                continue;
            FooterView* view = footer->footerView();
            (view->isCap() ? caps : footers) += 1;
            // The strip must sit in the view exactly when the row is no cap, so one comparison
            // catches both a footer without its strip and a cap that kept one.
            EXPECT_EQ(view->footerImageView()->superview() == view, !view->isCap())
                << (view->isCap() ? "a cap row" : "a footer row") << " at offset " << offset;
        }
    }
    // Without these two checks the loop would also pass if one of the kinds had never come on
    // screen.
    EXPECT_GT(caps, 0);
    EXPECT_GT(footers, 0);
}

// One action has a start date three days ahead and a due date five days ahead, and the other is
// due in one day with no start date. The same two actions are then asked for their text under
// different collations, which decide the date used and whether it shows as a day or a time.
TEST_F(OutlineControllerTest, RowDatesFollowTheSectionsCollation) {
    // Set before the data is made, so that the offsets below lie in the future: a start at 1000000
    // + 3 * 86400 is 1259200, three days after this moment.
    host.clock().set(1000000);
    TQMProjectInfo* work = project("work");
    TQMTask* later = action("later", work->task(), {{TQMDateToStartKey, at(1000000 + 3 * 86400)}, {TQMDateDueKey, at(1000000 + 5 * 86400)}});
    TQMTask* dueOnly = action("due", work->task(), {{TQMDateDueKey, at(1000000 + 86400)}});
    save();
    Ref<OutlineController> list = shown<OutlineController>(work);
    // The expected text comes from the same formatting function, so the test does not depend on
    // the region or time zone of the machine.
    auto full = [](double seconds) {
        return text(humanReadableStringWithDateStyle_timeStyle(at(seconds).get(), NSDateFormatterFullStyle, NSDateFormatterNoStyle));
    };
    auto time = [](double seconds) {
        return text(humanReadableStringWithDateStyle_timeStyle(at(seconds).get(), NSDateFormatterNoStyle, NSDateFormatterShortStyle));
    };
    // With no collation the later action shows its coming start date. Sections by due or start
    // date show just the time, and the future section shows the full due date. An action without a
    // start date gives no text in a section by start date.
    const struct {
        TQMTask* task;
        NSString* collation;
        std::string expected;
    } cases[] = {
        {later, nullptr, "start: " + full(1000000 + 3 * 86400)},
        {later, NS("effectiveDateDue"), time(1000000 + 5 * 86400)},
        {later, NS("effectiveDateToStart"), "start: " + time(1000000 + 3 * 86400)},
        {later, NS("ForecastOutlineNodeFutureCollationIdentifier"), full(1000000 + 5 * 86400)},
        {dueOnly, nullptr, full(1000000 + 86400)},
        {dueOnly, NS("effectiveDateToStart"), "(null)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(list->_dateStringForTask_collationIdentifier(c.task, c.collation)), c.expected)
            << text(c.task->valueForKey(NS("name"))) << " " << text(c.collation);
}

TEST_F(OutlineControllerTest, TheListsToolbarIsTheContentAreasDarkKind) {
    Ref<OutlineController> list = shown<OutlineController>();
    // The cast gives null for a plain toolbar, so the check below it is what establishes the kind.
    auto* toolbar = cast<VornToolbar>(list->customToolbar());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->barStyle(), UIBarStyleBlack);
    EXPECT_EQ(toolbar->frame().size.width, 184);
}

// Goes through the life of the picker on one list: open, closed by a second tap, opened in place
// of another popover, closed by a pick, and closed by a rotation.
TEST_F(OutlineControllerTest, TheViewButtonTogglesItsPickerAndThePickedStyleIsCappedAtAll) {
    // The context and project styles differ, so a pick that landed in the wrong one would show up
    // in the checks below.
    controller->setContextViewStyle(AppViewStyleRemaining);
    controller->setProjectViewStyle(AppViewStyleAvailable);
    Ref<OutlineController> list = shown<OutlineController>();
    UIToolbar* toolbar = list->customToolbar();
    toolbar->setFrame(CGRectMake(500, 0, 184, 44));
    // A popover is presented from a bar button item, which needs a place in a window. The layout
    // call gives the button its position.
    window->addSubview(toolbar);
    toolbar->layoutIfNeeded();

    list->viewButton(nullptr);
    ASSERT_NE(list->viewPickerPopover(), nullptr);
    EXPECT_EQ(list->optionPicker()->tag(), OutlineController::ViewStylePickerTag);
    // This is no inbox, so the row for All is offered whatever the store holds.
    EXPECT_EQ(list->optionPicker()->items()->count(), 4u);
    EXPECT_EQ(list->optionPicker()->selectedItemIndex(), AppViewStyleRemaining);
    list->viewButton(nullptr);
    EXPECT_EQ(list->viewPickerPopover(), nullptr) << "a second tap closes the picker";

    // Another popover open (as the "+" menu): the tap closes it and opens the picker.
    list->viewButton(nullptr);
    // Changing the tag is enough to make the open popover pass for another kind, since viewButton
    // knows its own picker by the tag alone.
    list->optionPicker()->setTag(0);
    list->viewButton(nullptr);
    ASSERT_NE(list->viewPickerPopover(), nullptr);
    EXPECT_EQ(list->optionPicker()->tag(), OutlineController::ViewStylePickerTag);

    // The pick dismisses the popover and clears the list's own reference, so the test holds one to
    // keep the picker alive as the sender.
    Ref<OptionPickerController> picker = list->optionPicker();
    picker->setSelectedItemIndex(0);
    list->viewStylePicked(picker);
    EXPECT_EQ(controller->contextViewStyle(), AppViewStyleNext);
    EXPECT_EQ(list->viewPickerPopover(), nullptr);
    // A null sender has no selected index, so NSNotFound reaches the range check and is stored as
    // All.
    list->viewStylePicked(nullptr);
    EXPECT_EQ(controller->contextViewStyle(), AppViewStyleAll) << "no index is stored as the last style";
    // This is a context list, so neither of the two picks may touch the style for projects.
    EXPECT_EQ(controller->projectViewStyle(), AppViewStyleAvailable);

    // A rotation closes the open popover.
    list->viewButton(nullptr);
    // Called directly, with no device turning. Only the effect on the popover is looked at.
    list->willRotateToInterfaceOrientation_duration(UIInterfaceOrientationLandscapeLeft, 0);
    EXPECT_EQ(list->viewPickerPopover(), nullptr);
    toolbar->removeFromSuperview();
    // The closed popovers finish fading out.
    host.advance(1);
}

// The inbox differs from other lists in two ways checked here: it keeps its section when there is
// nothing in it, and it reads and writes a style of its own.
TEST_F(OutlineControllerTest, TheInboxAlwaysShowsItsSectionUnderItsOwnStyle) {
    // Three different styles, so the result shows which one the inbox went by.
    controller->setInboxViewStyle(AppViewStyleRemaining);
    controller->setProjectViewStyle(AppViewStyleAvailable);
    controller->setContextViewStyle(AppViewStyleNext);
    Ref<InboxController> inbox = shown<InboxController>();
    EXPECT_TRUE(inbox->showProjectsAtTopLevel());
    // Nothing has been put in the inbox yet, so the section cannot come from its tasks, and with a
    // section present the placeholder stays away.
    EXPECT_EQ(sectionIdentifiers(inbox), (Strings{"Inbox", "Inbox cap"}));
    EXPECT_EQ(placeholderLabel(inbox), "(hidden)");
    EXPECT_TRUE(InboxOutlineNode::isInboxOutlineNode(inbox->outlineNodes()->objectAtIndex(0)));

    TQMTask* open = inboxAction("open");
    inboxAction("done", {{TQMDateCompletedKey, at(10)}});
    // A child of an inbox action belongs to the inbox list as well and is expected straight after
    // its parent.
    action("step", open);
    save();
    inbox->updateOutlineWithAnimation(true);
    // Fetched again after the update, since a rebuild may have replaced the node looked at before.
    auto* node = cast<OutlineNode>(inbox->outlineNodes()->objectAtIndex(0));
    ASSERT_NE(node->tasks(), nullptr);
    Strings names;
    for (const id& task : node->tasks()->objects())
        names.push_back(text(task->valueForKey(NS("name"))));
    // The completed "done" is missing because the inbox style is Remaining. Had the context style
    // Next been used, the result could have differed.
    EXPECT_EQ(names, (Strings{"open", "step"}));

    // Its style is its own; a change leaves the other kinds of lists alone.
    inbox->setViewStyle(AppViewStyleAll);
    EXPECT_EQ(controller->inboxViewStyle(), AppViewStyleAll);
    EXPECT_EQ(controller->projectViewStyle(), AppViewStyleAvailable);
    EXPECT_EQ(controller->contextViewStyle(), AppViewStyleNext);
    // The flagged list has its view button disabled. The temporary reference lasts until the end
    // of the statement, so the object is alive for the call.
    EXPECT_FALSE(cast<FlaggedController>(make<FlaggedController>().get())->viewItemEnabled());
}

// The archive holds the class name and what the list is about. Rebuilding from it must give a list
// of the same class with the same object and layout.
TEST_F(OutlineControllerTest, ListsRoundTripThroughTheControllerArchive) {
    TQMFolder* folder = folderObject("F");
    save();
    // Never shown, so archiving must work from the controller's own state without a loaded view.
    Ref<OutlineController> list = make<OutlineController>();
    list->setTopLevelObject(folder);
    list->setShowProjectsAtTopLevel(true);
    Ref<NSMutableDictionary> archive = list->archiveDictionary();
    EXPECT_EQ(text(archive->objectForKey(NS("controllerClass"))), "OutlineController");
    // The flag is stored as a number, and the number for true reads as "1".
    EXPECT_EQ(text(archive->objectForKey(NS("showsProjectsAtTopLevel"))), "1");
    Ref<UIViewController> restored = ArchivingViewController::controllerFromArchiveDictionary(archive);
    auto* restoredList = cast<OutlineController>(restored.get());
    ASSERT_NE(restoredList, nullptr);
    // Compares pointers: the restored list must find the very folder object already in the store,
    // not another object equal to it.
    EXPECT_EQ(restoredList->topLevelObject(), folder);
    EXPECT_TRUE(restoredList->showProjectsAtTopLevel());

    // The inbox and flagged lists come back by name; a context list does not store the flag.
    for (const char* name : {"InboxController", "FlaggedController"}) {
        // A dictionary with nothing but the class name has to be enough, as these two lists need
        // no top-level object.
        Ref<NSDictionary> named = NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(name),
                                                                           NS("controllerClass"));
        Ref<UIViewController> screen = ArchivingViewController::controllerFromArchiveDictionary(named);
        ASSERT_NE(screen, nullptr) << name;
        // Compares the class of the object that came back, since a plain list would pass the null
        // check as well.
        EXPECT_EQ(text(screen->objectClass()->nameString()), name);
    }
    // The key must be absent, not present with a false value.
    EXPECT_EQ(make<OutlineController>()->archiveDictionary()->objectForKey(NS("showsProjectsAtTopLevel")), nullptr);
}

// The current outline is found through the content stack of the shared controller, so its views
// are created first and then the stack is replaced twice.
TEST_F(OutlineControllerTest, TheCurrentOutlineIsTheListOnTopOfTheContentStack) {
    controller->setWindow(window);
    controller->_createViewsIfNeeded();
    Ref<InboxController> inbox = make<InboxController>();
    // The inbox is a subclass of the list, and it must be found as the current outline all the
    // same.
    controller->contentViewController()->setViewControllers(NSArray::arrayWithObject(inbox));
    EXPECT_EQ(OutlineController::currentOutline(), inbox.get());
    // A plain view controller on top is no list, so the answer must be null rather than the list
    // that was there before.
    controller->contentViewController()->setViewControllers(NSArray::arrayWithObject(make<UIViewController>()));
    EXPECT_EQ(OutlineController::currentOutline(), nullptr);
}

}  // namespace
