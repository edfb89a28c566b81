/*
 * Declares two table controllers that work through overridden table callbacks and share a picker
 * as their link to the rest of the interface. The people list keeps no rows of its own, whereas
 * the values list holds its person and a prepared row for each value.
 */
#pragma once
// The two lists of the people picker: every person by composite name, and one person's values
// of the displayed properties. Each tells the picker what the user chose.
#include "platform/AddressBookUI/ABPeoplePickerNavigationController.h"
#include "platform/UIKit/UITableViewController.h"

namespace vorn_addressbookui {

class PeopleListController : public UITableViewController {
    VORN_DECLARE_CLASS(PeopleListController)
public:
    PeopleListController() = default;
    explicit PeopleListController(ABPeoplePickerNavigationController* picker);

    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) override;

private:
    // A plain pointer that does not keep the picker alive, so the picker must outlast the use of
    // this list. It is null after default construction.
    ABPeoplePickerNavigationController* _picker = nullptr;
};

class PersonValuesController : public UITableViewController {
    VORN_DECLARE_CLASS(PersonValuesController)
public:
    PersonValuesController() = default;
    PersonValuesController(ABPeoplePickerNavigationController* picker, ABRecord* person);

    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) override;

private:
    // One row of the table. The property and identifier together tell the picker which value was
    // chosen; the label and text are ready for display.
    struct Value {
        ABPropertyID property;
        ABMultiValueIdentifier identifier;
        Ref<NSString> label;
        Ref<NSString> text;
    };

    ABPeoplePickerNavigationController* _picker = nullptr;
    // Kept so that a tap can hand the picker the person along with the chosen value.
    Ref<ABRecord> _person;
    // Filled in the constructor; the row number is the index here, so the order must not change
    // while the table shows it.
    std::vector<Value> _values;
};

}  // namespace vorn_addressbookui
