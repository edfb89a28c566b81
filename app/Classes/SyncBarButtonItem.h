#pragma once
// The toolbar item that starts a sync, shows that one runs and offers the last sync error. It
// shows exactly one of three views: the sync button, the error button or a spinner. It follows
// the sync manager's start and finish notifications, the delegate's "lastSyncError" and the
// reachability of the local network, and keeps the spinner up for at least SpinnerMinimumTime so
// that a short sync is still seen.
#include "file-store/NetReachability.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIButton.h"

enum SyncBarButtonItemDisplayMode : NSInteger {
    SyncBarButtonItemDisplayNone = 0,
    SyncBarButtonItemDisplaySyncButton = 1,
    SyncBarButtonItemDisplayErrorButton = 2,
    SyncBarButtonItemDisplaySpinner = 3,
};

enum SyncBarButtonItemStyle : NSInteger {
    SyncBarButtonItemStyleDark = 0,
    SyncBarButtonItemStyleLight = 1,
};

class SyncBarButtonItem : public UIBarButtonItem, public NetReachabilityDelegate {
    VORN_DECLARE_CLASS(SyncBarButtonItem)
public:
    static constexpr NSTimeInterval SpinnerMinimumTime = 0.3;
    static constexpr CGFloat ViewSize = 40;

    SyncBarButtonItem();
    ~SyncBarButtonItem() override;
    static Ref<SyncBarButtonItem> syncBarButtonItem() { return make<SyncBarButtonItem>(); }

    NSInteger syncButtonStyle() const { return _syncButtonStyle; }
    // Dark (0) or light (1) images and spinner; other values are only kept.
    void setSyncButtonStyle(NSInteger style);
    UIButton* syncButton() const { return _syncButton.get(); }
    UIButton* syncErrorButton() const { return _syncErrorButton.get(); }
    UIActivityIndicatorView* syncActivityIndicator() const { return _syncActivityIndicator.get(); }
    NSInteger displayMode() const { return _displayMode; }
    NSNotification* pendingSyncDidFinishNotification() const { return _pendingSyncDidFinishNotification.get(); }

    void reachabilityDidUpdate_reachable_usingCell(TQNetReachability* reachability, bool reachable,
                                                   bool usingCell) override;
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

    // The buttons' actions and the notifications, sent by name.
    void _startSyncing(NSObject* sender);
    void _showLastSyncError(NSObject* sender);
    void _xmlSyncManagerSyncURIDidChange(NSNotification* notification);
    void _xmlSyncManagerDidStartSync(NSNotification* notification);
    void _xmlSyncManagerDidFinishSync(NSNotification* notification);
    void _reallyHandleSyncManagerDidFinishSync(NSNotification* notification);

private:
    void _determineInitialDisplayModeAndReconfigure();
    void _reconfigureDisplayForMode(NSInteger mode);
    void _clearPendingSyncDidFinish();
    Ref<UIButton> makeButton(NSString* imageName, const char* action);

    NSInteger _displayMode = SyncBarButtonItemDisplayNone;
    NSInteger _syncButtonStyle = SyncBarButtonItemStyleDark;
    Ref<UIButton> _syncButton;
    Ref<UIButton> _syncErrorButton;
    Ref<UIActivityIndicatorView> _syncActivityIndicator;
    Ref<NetReachability> _reachability;
    // Clock time when the spinner was last shown; 0 when none.
    NSTimeInterval _activityIndicatorShownTimestamp = 0;
    Ref<NSNotification> _pendingSyncDidFinishNotification;
    // The delegate whose "lastSyncError" is observed, null when none ran at creation.
    Ref<NSObject> _observedAppController;
};
