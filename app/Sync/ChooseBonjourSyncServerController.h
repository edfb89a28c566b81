#pragma once
// The list of sync servers the shared browser has found on the local network, sorted by name,
// following them as they come and go while the list is shown. With none found its one row
// reads "Searching..." (or "No Wi-Fi connection") and cannot be picked. Picking a server tells
// the delegate its client address.
#include "file-store/NetReachability.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UITableViewController.h"

class ChooseBonjourSyncServerController;
class TQSetBinding;

class ChooseBonjourSyncServerControllerDelegate {
public:
    virtual ~ChooseBonjourSyncServerControllerDelegate() = default;
    virtual void chooseBounjourSyncServerController_didSelectServerControllerWithURI(ChooseBonjourSyncServerController*,
                                                                                    NSURL*) = 0;
};

class ChooseBonjourSyncServerController : public UITableViewController, public NetReachabilityDelegate {
    VORN_DECLARE_CLASS(ChooseBonjourSyncServerController)
public:
    ChooseBonjourSyncServerController();
    ~ChooseBonjourSyncServerController() override;

    ChooseBonjourSyncServerControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(ChooseBonjourSyncServerControllerDelegate* delegate) { _delegate = delegate; }
    NSURL* syncServerURI() const { return _syncServerURI.get(); }
    void setSyncServerURI(NSURL* uri) { _syncServerURI = uri; }
    NSSet* serverEntries() const { return _serverEntries.get(); }
    void setServerEntries(NSSet* entries);
    NSArray* sortedServerEntries() const { return _sortedServerEntries.get(); }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    void reachabilityDidUpdate_reachable_usingCell(TQNetReachability*, bool, bool) override;

private:
    ChooseBonjourSyncServerControllerDelegate* _delegate = nullptr;
    Ref<TQSetBinding> _binding;
    Ref<NSArray> _sortDescriptors;
    Ref<NSSet> _serverEntries;
    Ref<NSArray> _sortedServerEntries;
    Ref<NetReachability> _reachability;
    Ref<NSURL> _syncServerURI;
};
