/*
 * Drives the picker with simulated touches and checks both what its lists show and what the
 * delegate hears. The fixture loads three cards, makes the picker the window's root and renders
 * it. The delegate records its calls as lines of text, so a test can tap rows and then compare the
 * whole trace, the depth of the navigation stack and the texts of the top table.
 */
#include <gtest/gtest.h>

#include "platform/AddressBookUI/ABPeoplePickerNavigationController.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UITableViewController.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

using Trace = std::vector<std::string>;

struct TracingPickerDelegate : ABPeoplePickerNavigationControllerDelegate {
    Trace trace;
    // The answer given after a person; a test sets it to false to keep the picker on the list of
    // people.
    bool continueAfterPerson = true;
    void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController*) override { trace.push_back("cancel"); }
    bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson(ABPeoplePickerNavigationController*,
                                                                            ABRecord* person) override {
        trace.push_back("person " + ABRecordCopyCompositeName(person)->UTF8String());
        return continueAfterPerson;
    }
    bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
        ABPeoplePickerNavigationController*, ABRecord* person, ABPropertyID property,
        ABMultiValueIdentifier identifier) override {
        // Property number, then identifier: the work address of the first card is traced as "value
        // Anna Zeller 5 1".
        trace.push_back("value " + ABRecordCopyCompositeName(person)->UTF8String() + " " + std::to_string(property) + " " +
                        std::to_string(identifier));
        return false;
    }
};

class ABPeoplePickerTest : public vorn_test::ApplicationFixture {
protected:
    ABPeoplePickerTest() {
        // The cards cover a person with two addresses, one with none, and one with just a
        // formatted name and an address without a type.
        picker->setAddressBook(ABAddressBook::addressBookWithVCardText(
                                   "BEGIN:VCARD\nN:Zeller;Anna\nADR;TYPE=home:;;1 Rose St;Bern;;3000;Switzerland\n"
                                   "ADR;TYPE=work:;;9 Mill Rd;Basel;;4000;\nEND:VCARD\n"
                                   "BEGIN:VCARD\nN:Adams;Ben\nEND:VCARD\n"
                                   "BEGIN:VCARD\nFN:Carla\nADR:;;5 Side St;Chur;;;\nEND:VCARD\n")
                                   .get());
        picker->setPeoplePickerDelegate(&delegate);
        window->setRootViewController(picker.get());
        render();
    }
    // The picker holds the delegate as a plain pointer, and the window can keep the picker alive
    // after the delegate member is gone, so the pointer is cleared first.
    ~ABPeoplePickerTest() override { picker->setPeoplePickerDelegate(nullptr); }

    // Fits both levels of the picker, as the list of people and the list of values are both table
    // view controllers.
    UITableView* topTable() { return cast<UITableViewController>(picker->topViewController())->tableView(); }
    // Touches the middle of the row in window coordinates, lifts after 0.05 seconds, then lets 0.6
    // seconds pass so that an animated push has time to run before the test looks at the new top
    // table.
    void tapRow(NSInteger index) {
        UITableView* table = topTable();
        const CGRect rect = table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(index, 0).get()),
                                                      window.get());
        const std::string at = std::to_string(CGRectGetMidX(rect)) + " " + std::to_string(CGRectGetMidY(rect));
        run("touch 1 began " + at + "\nadvance 0.05\ntouch 1 ended " + at + "\nadvance 0.6\n");
    }
    // Reads the first section from its cells, giving "label: detail" where there is a detail text
    // and the label alone otherwise. Cells are used unchecked, so each row must have one, as in
    // the short lists here.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> texts;
        UITableView* table = topTable();
        for (NSInteger i = 0; i < table->numberOfRowsInSection(0); ++i) {
            UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(i, 0).get());
            std::string text = cell->textLabel()->text()->UTF8String();
            if (cell->detailTextLabel() && cell->detailTextLabel()->text())
                text += ": " + cell->detailTextLabel()->text()->UTF8String();
            texts.push_back(text);
        }
        return texts;
    }

    TracingPickerDelegate delegate;
    Ref<ABPeoplePickerNavigationController> picker = make<ABPeoplePickerNavigationController>();
};

TEST_F(ABPeoplePickerTest, APersonThenAnAddressAreChosenAsTheDelegateAllows) {
    // The order follows the composite name: Anna Zeller comes before Ben Adams although her family
    // name sorts after his.
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Anna Zeller", "Ben Adams", "Carla"}));
    tapRow(0);
    EXPECT_EQ(delegate.trace, (Trace{"person Anna Zeller"}));
    EXPECT_STREQ(picker->topViewController()->title()->UTF8String().c_str(), "Anna Zeller");
    // The work address has an empty country, which must leave no trailing comma.
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"home: 1 Rose St, Bern 3000, Switzerland", "work: 9 Mill Rd, Basel 4000"}));
    tapRow(1);
    EXPECT_EQ(delegate.trace, (Trace{"person Anna Zeller", "value Anna Zeller 5 1"}));
    EXPECT_EQ(picker->viewControllers()->count(), 2u) << "a value chosen leaves the picker where it is";
}

TEST_F(ABPeoplePickerTest, ThePickerStaysWithThePeopleWhenTheDelegateSaysSoAndTellsOfCancel) {
    delegate.continueAfterPerson = false;
    tapRow(2);
    EXPECT_EQ(picker->viewControllers()->count(), 1u);
    // Calls the action directly instead of tapping the button; the sender is not used, so null
    // will do.
    picker->cancel(nullptr);
    EXPECT_EQ(delegate.trace, (Trace{"person Carla", "cancel"}));

    delegate.trace.clear();
    delegate.continueAfterPerson = true;
    // Carla has an address but no property in this list with a value to show, so the pushed list
    // is empty where null would have shown the address.
    picker->setDisplayedProperties(NSArray::arrayWithObject(NSNumber::numberWithInt(kABPersonFirstNameProperty)).get());
    tapRow(2);
    EXPECT_TRUE(shownTexts().empty()) << "addresses are not among the displayed properties";
}

}  // namespace
