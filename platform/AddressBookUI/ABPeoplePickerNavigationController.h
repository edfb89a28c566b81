#pragma once
// Lets the user choose a person of a contacts store, then one of the person's values: a list of
// people by composite name ("All Contacts", with a Cancel button), and for the person chosen a
// list of the displayed properties' values (addresses, by label). The delegate decides at each
// choice whether the picker goes on: after a person, to that person's values; after a value,
// nothing more here (the delegate acts and dismisses). Cancel tells the delegate.
#include "platform/AddressBook/ABAddressBook.h"
#include "platform/UIKit/UINavigationController.h"

class ABPeoplePickerNavigationController;

// Every operation is optional; the defaults go on to a person's values and stop at a value.
class ABPeoplePickerNavigationControllerDelegate {
public:
    virtual ~ABPeoplePickerNavigationControllerDelegate() = default;
    virtual void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController*) {}
    virtual bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson(ABPeoplePickerNavigationController*,
                                                                                    ABRecord*) {
        return true;
    }
    virtual bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
        ABPeoplePickerNavigationController*, ABRecord*, ABPropertyID, ABMultiValueIdentifier) {
        return false;
    }
};

class ABPeoplePickerNavigationController : public UINavigationController {
    VORN_DECLARE_CLASS(ABPeoplePickerNavigationController)
public:
    ABPeoplePickerNavigationController();

    ABPeoplePickerNavigationControllerDelegate* peoplePickerDelegate() const { return _pickerDelegate; }
    void setPeoplePickerDelegate(ABPeoplePickerNavigationControllerDelegate* delegate) { _pickerDelegate = delegate; }
    ABAddressBook* addressBook() const { return _addressBook.get(); }
    void setAddressBook(ABAddressBook* book);
    // Numbers of the properties whose values show for a person; null shows every one there is.
    NSArray* displayedProperties() const { return _displayedProperties.get(); }
    void setDisplayedProperties(NSArray* properties) { _displayedProperties = properties; }
    bool displaysProperty(ABPropertyID property) const;

    // The people in the order shown.
    const std::vector<Ref<ABRecord>>& people() const { return _people; }

    // From the lists.
    void cancel(NSObject* sender);
    void didChoosePerson(ABRecord* person);
    // Answers whether the picker goes on.
    bool didChooseValue(ABRecord* person, ABPropertyID property, ABMultiValueIdentifier identifier);

private:
    ABPeoplePickerNavigationControllerDelegate* _pickerDelegate = nullptr;
    Ref<ABAddressBook> _addressBook;
    Ref<NSArray> _displayedProperties;
    std::vector<Ref<ABRecord>> _people;
};
