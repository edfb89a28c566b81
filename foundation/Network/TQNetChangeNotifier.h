#pragma once
// Lets the copies of one shared database on the local network learn, without polling, that one
// of them has changed. Each copy announces the date of its last change in the TXT record of a
// DNS-SD beacon ("_tqchanges._tcp." in "local.", named "<database UUID>:<random identifier>",
// port 1234, where nothing listens) and watches the beacons of the other copies of the same
// database; a change announced later than this copy's last update reaches the delegate. The
// notifier browses from creation and publishes from its first change date on. It is made, used
// and released on one thread, whose run loop delivers every report.
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNetServiceBrowser.h"

class TQNetChangeNotifier;

class TQNetChangeNotifierDelegate {
public:
    virtual ~TQNetChangeNotifierDelegate() = default;
    virtual void netChangeNotifierNewChange(TQNetChangeNotifier* notifier) = 0;
};

class TQNetChangeNotifier : public NSObject, public NSNetServiceDelegate, public NSNetServiceBrowserDelegate {
    VORN_DECLARE_CLASS(TQNetChangeNotifier)
public:
    // Use the initializer below.
    TQNetChangeNotifier(NSString* uuidString, NSDate* lastUpdateDate, TQNetChangeNotifierDelegate* delegate);
    ~TQNetChangeNotifier() override;

    // Keeps the delegate without owning it, and starts watching for the database's other copies.
    [[nodiscard]] static Ref<TQNetChangeNotifier> initWithUUIDString_lastUpdateDate_delegate(
        NSString* uuidString, NSDate* lastUpdateDate, TQNetChangeNotifierDelegate* delegate);

    // Announces a new date of this copy's last change; the same date again changes nothing, and
    // a null date has nothing to announce.
    void setLastChangedDate(NSDate* date);
    // When this copy last brought itself up to date: only changes announced later are news. Null
    // until set, and then every announced change is news.
    void setLastUpdateDate(NSDate* date);

    NSString* uuidString() const { return _uuidString; }
    NSDate* lastChangeDate() const { return _lastChangeDate; }
    NSDate* lastUpdateDate() const { return _lastUpdateDate; }
    // This copy's beacon; null until the first change date.
    NSNetService* notifierService() const { return _notifierService; }
    // The beacons of the other copies, by service name.
    NSDictionary* watchedServices() const { return _watchedServices; }

    // "changed" with the last change date in seconds since the reference date, written "%f".
    Ref<NSData> _txtRecordData();
    // The "changed" date of a record from the network; null when the key is missing or its value
    // is not a plain decimal number of seconds within the dates a record can sensibly announce.
    static Ref<NSDate> _changeDateForTXTRecordData(NSData* data);

    void netServiceDidPublish(NSNetService* service) override;
    void netService_didNotPublish(NSNetService* service, NSDictionary* errorDict) override;
    void netService_didUpdateTXTRecordData(NSNetService* service, NSData* data) override;
    void netServiceDidResolveAddress(NSNetService* service) override;
    void netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser* browser, NSNetService* service,
                                                     bool moreComing) override;
    void netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser* browser, NSNetService* service,
                                                       bool moreComing) override;

private:
    bool isOwnService(NSNetService* service) const;

    TQNetChangeNotifierDelegate* _nonretainedDelegate;
    Ref<NSString> _uuidString;
    Ref<NSDate> _lastChangeDate;
    Ref<NSDate> _lastUpdateDate;
    Ref<NSNetService> _notifierService;
    Ref<NSNetServiceBrowser> _browser;
    Ref<NSMutableDictionary> _watchedServices;
};
