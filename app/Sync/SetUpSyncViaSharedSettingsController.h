#pragma once
// Import of the sync settings a desktop copy shares on the local network: lists the computers
// that publish "_vornx-conf._tcp." (found in order, each resolved with a 5 s limit), lets the
// user pick one, takes the sync settings of its record and starts the first sync with them.
// The search runs while the screen is visible and the application in the foreground.
//
// A record comes from anyone on the network: only the sync settings are taken from it, each of
// its kind, the location through the sync manager's check, and nothing at all unless every entry
// passes.
#include "app/Sync/SetUpSyncBaseController.h"
#include "file-store/NetReachability.h"
#include "platform/Foundation/NSNetService.h"
#include "platform/Foundation/NSNetServiceBrowser.h"

class UIImageView;
class UILabel;

inline constexpr NSString* SharedSettingsServiceType = NS("_vornx-conf._tcp.");
inline constexpr NSString* SharedSettingsServiceDomain = NS("local.");
inline constexpr NSTimeInterval SharedSettingsResolveTimeout = 5;

class SetUpSyncViaSharedSettingsController : public SetUpSyncBaseController,
                                             public NSNetServiceBrowserDelegate,
                                             public NSNetServiceDelegate,
                                             public NetReachabilityDelegate {
    VORN_DECLARE_CLASS(SetUpSyncViaSharedSettingsController)
public:
    static constexpr NSInteger ServicesSection = 1;

    SetUpSyncViaSharedSettingsController();
    ~SetUpSyncViaSharedSettingsController() override;

    NSString* auxillaryNibName() const override { return NS("SetUpSyncViaSharedSettings"); }
    NSNetServiceBrowser* netServiceBrowser() const { return _netServiceBrowser.get(); }
    NSArray* services() const { return _services.get(); }
    NSNetService* selectedNetService() const { return _selectedNetService.get(); }
    void setSelectedNetService(NSNetService* service) { _selectedNetService = service; }

    // Outlets of the interface.
    UIView* syncSectionHeaderView() const { return _syncSectionHeaderView.get(); }
    void setSyncSectionHeaderView(UIView* view);
    UIImageView* firstStepHeaderIconView() const { return _firstStepHeaderIconView.get(); }
    void setFirstStepHeaderIconView(UIImageView* view);
    UIImageView* secondStepHeaderIconView() const { return _secondStepHeaderIconView.get(); }
    void setSecondStepHeaderIconView(UIImageView* view);
    UILabel* firstStepTitleLabel() const { return _firstStepTitleLabel.get(); }
    void setFirstStepTitleLabel(UILabel* label);
    UILabel* firstStepDetailLabel() const { return _firstStepDetailLabel.get(); }
    void setFirstStepDetailLabel(UILabel* label);
    UILabel* secondStepTitleLabel() const { return _secondStepTitleLabel.get(); }
    void setSecondStepTitleLabel(UILabel* label);
    UILabel* secondStepDetailLabel() const { return _secondStepDetailLabel.get(); }
    void setSecondStepDetailLabel(UILabel* label);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canSaveSettingsAndSync() override { return _selectedNetService != nullptr; }
    void saveSettingsAndSync() override;

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 2; }
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView*, NSInteger section) override;
    CGFloat tableView_heightForHeaderInSection(UITableView*, NSInteger section) override;

    void netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser*, NSNetService* service, bool) override;
    void netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser*, NSNetService* service, bool) override;
    void netServiceDidResolveAddress(NSNetService*) override;
    void netService_didUpdateTXTRecordData(NSNetService*, NSData*) override {}
    void reachabilityDidUpdate_reachable_usingCell(TQNetReachability*, bool, bool) override;

    // Null when the service's settings were taken, else why not.
    static Ref<NSString> _takePreferencesFromService(NSNetService* service);
    // The same for a record's data.
    static Ref<NSString> _takePreferencesFromTXTRecordData(NSData* data);

    void _startServiceBrowser();
    void _stopServiceBrowser();
    void _createReachabilityInstance();
    void _destroyReachabilityInstance();
    void _layoutSyncSectionHeaderView();
    void _applicationDidEnterBackground(NSNotification*);
    void _applicationWillEnterForeground(NSNotification*);

private:
    bool servicesListed() const { return _services->count() > 0; }
    void reloadTable();
    // Stops the search and every service found, and forgets them.
    void stopSearch();

    Ref<NSNetServiceBrowser> _netServiceBrowser;
    Ref<NSMutableArray> _services;
    Ref<NSNetService> _selectedNetService;
    Ref<NetReachability> _reachability;
    Ref<UIView> _syncSectionHeaderView;
    Ref<UIImageView> _firstStepHeaderIconView;
    Ref<UIImageView> _secondStepHeaderIconView;
    Ref<UILabel> _firstStepTitleLabel;
    Ref<UILabel> _firstStepDetailLabel;
    Ref<UILabel> _secondStepTitleLabel;
    Ref<UILabel> _secondStepDetailLabel;
};
