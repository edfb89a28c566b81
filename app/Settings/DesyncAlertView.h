#pragma once
// The question which database to keep after a sync found that this device's and the sync
// database no longer share history: "Keep Device Database" and "Keep Sync Database" tell the
// application delegate to correct the desync that way; "Cancel" calls nothing. The alert asks it
// in the alerts' window; the sheet asks the same in a view.
#include "app/Settings/RotationAwareActionSheet.h"
#include "platform/Foundation/NSError.h"
#include "platform/UIKit/UIAlertView.h"

// Keeps the error and hands the answer to the application delegate.
class _DesyncAlertDelegate : public NSObject, public UIAlertViewDelegate, public UIActionSheetDelegate {
    VORN_DECLARE_CLASS(_DesyncAlertDelegate)
public:
    _DesyncAlertDelegate() = default;
    explicit _DesyncAlertDelegate(NSError* error);

    NSError* error() const { return _error.get(); }
    // The description and the recovery suggestion, a blank line apart when both are there.
    Ref<NSString> questionText() const;

    // The alert's buttons: 0 Cancel, 1 Keep Device Database, 2 Keep Sync Database.
    void alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger index) override;
    // The sheet's buttons: 0 Keep Device Database, 1 Keep Sync Database, 2 Cancel.
    void actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override;

private:
    Ref<NSError> _error;
};

class DesyncAlertView : public UIAlertView {
    VORN_DECLARE_CLASS(DesyncAlertView)
public:
    static constexpr NSInteger KeepDeviceDatabaseButtonIndex = 1;
    static constexpr NSInteger KeepSyncDatabaseButtonIndex = 2;

    DesyncAlertView() = default;
    explicit DesyncAlertView(NSError* error);
    // Shows the question; the platform keeps the alert until it is answered.
    static void runAlertViewWithError(NSError* error);

private:
    explicit DesyncAlertView(Ref<_DesyncAlertDelegate> delegate);

    Ref<_DesyncAlertDelegate> _retainedDelegate;
};

class DesyncAlertSheet : public RotationAwareActionSheet {
    VORN_DECLARE_CLASS(DesyncAlertSheet)
public:
    static constexpr NSInteger KeepDeviceDatabaseButtonIndex = 0;
    static constexpr NSInteger KeepSyncDatabaseButtonIndex = 1;

    DesyncAlertSheet() = default;
    explicit DesyncAlertSheet(NSError* error);
    static void runAlertSheetWithError_inView(NSError* error, UIView* view);

private:
    explicit DesyncAlertSheet(Ref<_DesyncAlertDelegate> delegate);

    Ref<_DesyncAlertDelegate> _retainedDelegate;
};
