/*
 * Ties an item editor to three popovers, each opened by a button action, and takes their results
 * back. A status choice comes in through changeContextStatus(), a new place and a finished move
 * through the two delegate interfaces. A changed place drops the address found for the old one, so
 * the location row falls back to the plain description until another address is found. The views
 * are handed over by the nib builder, which calls the outlet setters with this editor as the
 * owner, so the outlets are empty until the interface is built.
 */
#pragma once
// The editor of one context: beside the name field, its status (Active, On Hold or Dropped)
// chosen in a popover, its place, edited in the location editor in a popover and shown with an
// address worked out from its coordinates, and a move button that opens the context move picker.
// Every choice is written at once inside the editor's undo group.
#include "app/Classes/Editors/ContextReorganizeController.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "app/Nearby/ContextLocationController.h"
#include "platform/CoreLocation/CLGeocoder.h"
#include "platform/UIKit/UIPopoverController.h"

class TQMContext;
class UIButton;
class UIImage;

// Used both by the constructor below and by the registration of the nib builder, so the name asked
// for and the name registered cannot drift apart.
inline constexpr NSString* ContextEditorNibName = NS("ContextEditor");

class ContextEditor : public ItemEditor,
                      public ContextLocationControllerDelegate,
                      public ContextReorganizeControllerDelegate {
    VORN_DECLARE_CLASS(ContextEditor)
public:
    ContextEditor() : ItemEditor(ContextEditorNibName, nullptr) {}
    ~ContextEditor() override;

    static Ref<ContextEditor> contextEditorWithContext(TQMContext* context);

    TQMContext* context() const;
    void setContext(TQMContext* context);

    // Outlets.
    UIView* contentView() const { return _contentView.get(); }
    void setContentView(UIView* view) { _contentView = view; }
    LabeledValueButton* contextStatusButton() const { return _contextStatusButton.get(); }
    void setContextStatusButton(LabeledValueButton* button) { _contextStatusButton = button; }
    LabeledValueButton* contextLocationButton() const { return _contextLocationButton.get(); }
    void setContextLocationButton(LabeledValueButton* button) { _contextLocationButton = button; }
    UIButton* moveButton() const { return _moveButton.get(); }
    void setMoveButton(UIButton* button) { _moveButton = button; }
    UIPopoverController* contextStatusPopover() const { return _contextStatusPopover.get(); }
    UIPopoverController* contextLocationPopover() const { return _contextLocationPopover.get(); }
    UIPopoverController* movePopover() const { return _movePopover.get(); }
    // Null while no address is known for the present place; the location row then shows the
    // context's full location description instead.
    NSString* geocodedAddress() const { return _geocodedAddress.get(); }

    Class* editedObjectClass() const override;
    NSString* localizedConfirmDeletionButtonTitle() override;
    void viewDidLoad() override;
    void contentDidChange() override;

    // "Active", "On Hold" or "Dropped" (any other status reads "Active", without an image); none
    // without a context.
    Ref<NSString> currentContextStatusString() const;
    Ref<UIImage> currentContextStatusImage() const;
    // With EnableNearbyAlerts off the location row has no detail line; with it on, a context that
    // triggers on leaving reads "notification: when leaving".
    bool shouldDisplayLocationNotificationDetailText() const;
    Ref<NSString> locationNotificationDetailText() const;

    void showContextStatusPopover(NSObject* sender);
    void showContextLocationPopover(NSObject* sender);
    void showMovePopover(NSObject* sender);
    // Expects the option picker shown in the status popover and turns its selected index into the
    // stored status: index 2, for example, stores "dropped". The popover is closed afterwards and
    // its reference cleared.
    void changeContextStatus(NSObject* picker);
    CGRect presentationRectForPopover_fromButton(UIPopoverController* popover, UIView* button);
    void invalidateReverseGeocoder();
    void updateValueWithPlacemark(CLPlacemark* placemark);

    void contextLocationController_didChangeLocation_forContext(ContextLocationController* controller,
                                                                CLLocation* location, TQMContext* context) override;
    bool contextLocationControllerShouldPromptBeforeDroppingPin(ContextLocationController*) override { return true; }
    void contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(ContextLocationController* controller,
                                                                                     TQMContext* context) override;
    void contextReorganizeController_didMoveContextToParentContext(ContextReorganizeController* picker,
                                                                   TQMContext* parent) override;
    // The reason decides what happens to the location popover: for a rotation it is kept, to be
    // shown again by didRotateFromInterfaceOrientation(), while a change to another screen closes
    // it and turns the keyboard animation back on.
    void hideNonmodalPopovers(NSInteger reason) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

private:
    void startReverseGeocoding();
    void closeLocationPopover(bool animated);

    Ref<UIView> _contentView;
    Ref<LabeledValueButton> _contextStatusButton;
    Ref<LabeledValueButton> _contextLocationButton;
    Ref<UIButton> _moveButton;
    Ref<UIPopoverController> _contextStatusPopover;
    Ref<UIPopoverController> _contextLocationPopover;
    Ref<UIPopoverController> _movePopover;
    Ref<NSString> _geocodedAddress;
    Ref<CLGeocoder> _reverseGeocoder;
};
