/*
 * Keeps the people of an address book sorted for the list at the bottom of the navigation stack,
 * and carries the user's choices to the delegate. A new address book refills the people and
 * reloads the list if it is on show. A person chosen pushes a list of that person's values unless
 * the delegate refuses, while a value chosen or a Cancel just goes to the delegate, which does any
 * dismissing itself.
 */
#include "platform/AddressBookUI/ABPeoplePickerNavigationController.h"

#include <algorithm>

#include "platform/AddressBookUI/ABPeoplePickerLists.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(ABPeoplePickerNavigationController, UINavigationController)

namespace {
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool pickerActionsRegistered = registerMethod<&ABPeoplePickerNavigationController::cancel>(
    ABPeoplePickerNavigationController::classObject(), "cancel:");
VORN_LOAD_TIME_REGISTRATION_END
}  // namespace

ABPeoplePickerNavigationController::ABPeoplePickerNavigationController()
    : UINavigationController(make<vorn_addressbookui::PeopleListController>(this).get()) {
    // The button belongs to the list's own navigation item, so a controller pushed later needs a
    // Cancel button of its own, as didChoosePerson gives it.
    topViewController()->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancel:").get());
}

void ABPeoplePickerNavigationController::setAddressBook(ABAddressBook* book) {
    _addressBook = book;
    _people = book ? book->people() : std::vector<Ref<ABRecord>>();
    // People without a name come first, and two of them compare as equal, which keeps the ordering
    // consistent. The sort is stable, so people whose names differ only in case stay in the book's
    // order.
    std::stable_sort(_people.begin(), _people.end(), [](const Ref<ABRecord>& a, const Ref<ABRecord>& b) {
        Ref<NSString> first = ABRecordCopyCompositeName(a.get()), second = ABRecordCopyCompositeName(b.get());
        if (!first || !second)
            return !first && second;
        return first->caseInsensitiveCompare(second.get()) == NSOrderedAscending;
    });
    auto* list = cast<UITableViewController>(viewControllers()->objectAtIndex(0));
    if (list->isViewLoaded())
        list->tableView()->reloadData();
}

bool ABPeoplePickerNavigationController::displaysProperty(ABPropertyID property) const {
    // An empty array is not like null: it shows no property at all. The fresh number matches by
    // value, not by identity.
    return !_displayedProperties || _displayedProperties->containsObject(NSNumber::numberWithInt(property).get());
}

void ABPeoplePickerNavigationController::cancel(NSObject*) {
    if (_pickerDelegate)
        _pickerDelegate->peoplePickerNavigationControllerDidCancel(this);
}

void ABPeoplePickerNavigationController::didChoosePerson(ABRecord* person) {
    // The delegate may set another address book while it is asked, which empties _people; this
    // reference keeps the person alive until the values list is made.
    Ref<ABRecord> hold = person;
    if (_pickerDelegate && !_pickerDelegate->peoplePickerNavigationController_shouldContinueAfterSelectingPerson(this, person))
        return;
    Ref<UIViewController> values = make<vorn_addressbookui::PersonValuesController>(this, person);
    values->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancel:").get());
    pushViewController_animated(values.get(), true);
}

bool ABPeoplePickerNavigationController::didChooseValue(ABRecord* person, ABPropertyID property,
                                                        ABMultiValueIdentifier identifier) {
    // Without a delegate the answer is false, the same as the delegate's default.
    return _pickerDelegate &&
           _pickerDelegate->peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
               this, person, property, identifier);
}
