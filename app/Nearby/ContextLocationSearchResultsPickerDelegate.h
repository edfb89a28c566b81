#pragma once
// What the address-or-search picker hands back: a place type (1 exact, 2 address, 5 search), the
// value (an address or a search text, or nil) and a position (or nil). Cancelling asks the
// delegate to close the picker.
#include "platform/CoreLocation/CLLocation.h"

class ContextLocationSearchResultsController;

class ContextLocationSearchResultsPickerDelegate {
public:
    virtual ~ContextLocationSearchResultsPickerDelegate() = default;
    virtual void contextLocationSearchController_didPickLocationType_value_position(
        ContextLocationSearchResultsController* picker, NSInteger type, NSString* value, CLLocation* position) = 0;
    virtual void cancelModal(NSObject* sender) = 0;
};
