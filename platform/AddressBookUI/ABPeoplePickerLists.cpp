/*
 * Fills the two tables of the people picker and passes taps back to it. The people list asks the
 * picker for its people on each callback, while the values list builds its rows once, in its
 * constructor. A tap on a person goes to didChoosePerson and a tap on a value to didChooseValue,
 * whose result decides whether the row stays selected. Rows map directly to positions in the
 * underlying lists.
 */
#include "platform/AddressBookUI/ABPeoplePickerLists.h"

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"

namespace vorn_addressbookui {

VORN_DEFINE_CLASS(PeopleListController, UITableViewController)
VORN_DEFINE_CLASS(PersonValuesController, UITableViewController)

PeopleListController::PeopleListController(ABPeoplePickerNavigationController* picker) : _picker(picker) {
    setTitle(NS("All Contacts"));
}

// A controller without a picker reports no rows, so the table has no row for which to call the
// methods below, which use the picker unchecked.
NSInteger PeopleListController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return _picker ? NSInteger(NSUIntegerFromSize(_picker->people().size())) : 0;
}

Ref<UITableViewCell> PeopleListController::tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    // There may be no cell to reuse yet, so one is made under the same identifier. A reused cell
    // still carries another row's text, which is why the text is set in either case.
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(NS("Person"));
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, NS("Person"));
    cell->textLabel()->setText(ABRecordCopyCompositeName(_picker->people()[size_t(row(path))].get()).get());
    return cell;
}

void PeopleListController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    // Deselects before telling the picker, so the highlight is cleared whatever the picker does
    // next.
    table->deselectRowAtIndexPath_animated(path, true);
    _picker->didChoosePerson(_picker->people()[size_t(row(path))].get());
}

PersonValuesController::PersonValuesController(ABPeoplePickerNavigationController* picker, ABRecord* person)
    : UITableViewController(UITableViewStyleGrouped), _picker(picker), _person(person) {
    setTitle(ABRecordCopyCompositeName(person).get());
    // The title is already set at this point; when addresses are not displayed, the list simply
    // stays empty.
    if (!picker->displaysProperty(kABPersonAddressProperty))
        return;
    Ref<NSObject> value = ABRecordCopyValue(person, kABPersonAddressProperty);
    auto* addresses = cast<ABMultiValue>(value.get());
    for (NSUInteger i = 0; i < ABMultiValueGetCount(addresses); ++i) {
        Ref<NSObject> address = ABMultiValueCopyValueAtIndex(addresses, i);
        Ref<NSString> lines = ABCreateStringWithAddressDictionary(cast<NSDictionary>(address.get()), true);
        std::string oneLine = lines->UTF8String();
        // Puts the address on one line: "3 Long St\nCape Town WC 8001" becomes "3 Long St, Cape
        // Town WC 8001". The replacement contains no newline, so each pass leaves one fewer and
        // the loop ends.
        for (size_t at; (at = oneLine.find('\n')) != std::string::npos;)
            oneLine.replace(at, 1, ", ");
        // Keeps the identifier rather than the index, because that is what didChooseValue receives
        // to tell which address was chosen.
        _values.push_back({kABPersonAddressProperty, ABMultiValueGetIdentifierAtIndex(addresses, i),
                           ABMultiValueCopyLabelAtIndex(addresses, i), NSString::stringWithUTF8String(oneLine)});
    }
}

NSInteger PersonValuesController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return NSInteger(NSUIntegerFromSize(_values.size()));
}

Ref<UITableViewCell> PersonValuesController::tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(NS("Value"));
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, NS("Value"));
    const Value& value = _values[size_t(row(path))];
    cell->textLabel()->setText(value.label.get());
    cell->detailTextLabel()->setText(value.text.get());
    return cell;
}

void PersonValuesController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    const Value& value = _values[size_t(row(path))];
    // A false result clears the highlight; after a true one the row is left selected.
    if (!_picker->didChooseValue(_person.get(), value.property, value.identifier))
        table->deselectRowAtIndexPath_animated(path, true);
}

}  // namespace vorn_addressbookui
