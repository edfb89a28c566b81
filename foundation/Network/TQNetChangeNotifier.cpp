/*
 * Publishes one Bonjour service carrying this copy's change date and follows the services of other
 * copies of the same database. A service found by the browser is matched by name, held, resolved
 * and then monitored; each TXT record it reports is parsed and compared with the last update date,
 * and a later one goes to the delegate. The browser also finds this copy's own service, so the
 * callbacks filter that out through isOwnService(). Browser and services point back here without
 * owning the notifier, so the destructor detaches them all.
 */
#include "foundation/Network/TQNetChangeNotifier.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSLog.h"

VORN_DEFINE_CLASS(TQNetChangeNotifier, NSObject)

namespace {

NSString* const serviceType = NS("_tqchanges._tcp.");
NSString* const serviceDomain = NS("local.");
NSString* const changedKey = NS("changed");
constexpr NSInteger servicePort = 1234;
constexpr NSTimeInterval resolveTimeout = 5.0;

// "%f" of any date a copy can have changed on is far shorter; a longer value is not ours.
constexpr size_t longestChangedValue = 24;
// About 3000 years either side of the reference date.
constexpr double latestChangedSeconds = 1e11;

// Stricter than strtod, which also takes exponents, hex, "inf", "nan" and leading spaces. "-12.5",
// "5." and ".5" pass; "", "-", ".", "+1" and "1e5" do not, because at least one digit is needed
// and only a leading minus and one point may join the digits.
bool isPlainDecimal(std::string_view text) {
    size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

}  // namespace

TQNetChangeNotifier::TQNetChangeNotifier(NSString* uuidString, NSDate* lastUpdateDate,
                                         TQNetChangeNotifierDelegate* delegate)
    : _nonretainedDelegate(delegate),
      _uuidString(uuidString),
      _lastUpdateDate(lastUpdateDate),
      _browser(make<NSNetServiceBrowser>()),
      _watchedServices(NSMutableDictionary::dictionary()) {
    // The delegate is set before the search starts, so no found service goes unreported.
    _browser->setDelegate(this);
    _browser->searchForServicesOfType_inDomain(serviceType, serviceDomain);
}

Ref<TQNetChangeNotifier> TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(
    NSString* uuidString, NSDate* lastUpdateDate, TQNetChangeNotifierDelegate* delegate) {
    return make<TQNetChangeNotifier>(uuidString, lastUpdateDate, delegate);
}

TQNetChangeNotifier::~TQNetChangeNotifier() {
    Ref<NSArray> watched = _watchedServices->allValues();
    for (NSUInteger i = 0; i < watched->count(); ++i) {
        auto* service = cast<NSNetService>(watched->objectAtIndex(i));
        // Detached before being stopped: others may still hold the service, and it must not report
        // to a notifier that is being destroyed.
        service->setDelegate(nullptr);
        service->stopMonitoring();
        service->stop();
    }
    _watchedServices = nullptr;
    _browser->stop();
    _browser->setDelegate(nullptr);
    _browser = nullptr;
    if (_notifierService) {
        _notifierService->stop();
        _notifierService->setDelegate(nullptr);
        _notifierService = nullptr;
    }
}

void TQNetChangeNotifier::setLastChangedDate(NSDate* date) {
    if (!date || date->isEqual(_lastChangeDate))
        return;
    _lastChangeDate = date;
    // Once the service exists, only its record is replaced. The name stays, so copies already
    // monitoring it receive the new date as an update.
    if (_notifierService) {
        if (!_notifierService->setTXTRecordData(_txtRecordData()))
            NSLog(NS("The change date %@ could not be announced"), date);
        return;
    }
    // The part before the colon lets other copies recognise the database; the random part keeps
    // the names of its copies apart.
    Ref<NSString> name = NSString::stringWithFormat(NS("%@:%@"), _uuidString.get(), TQXMLCreateRandomIdentifier().get());
    _notifierService = NSNetService::initWithDomain_type_name_port(serviceDomain, serviceType, name, servicePort);
    // The record is set before publishing, so the service first appears with its date. A failure
    // is only logged, and publishing goes on.
    if (!_notifierService->setTXTRecordData(_txtRecordData()))
        NSLog(NS("The change date %@ could not be announced"), date);
    _notifierService->setDelegate(this);
    _notifierService->publish();
}

// Records already received are not judged again; the new date counts from the next record on.
void TQNetChangeNotifier::setLastUpdateDate(NSDate* date) {
    if (date != _lastUpdateDate)
        _lastUpdateDate = date;
}

Ref<NSData> TQNetChangeNotifier::_txtRecordData() {
    // Without a change date the record carries 0, the reference date itself. A date 300 seconds
    // after it is written as "300.000000".
    NSTimeInterval seconds = _lastChangeDate ? _lastChangeDate->timeIntervalSinceReferenceDate() : 0;
    return NSNetService::dataFromTXTRecordDictionary(
        NSDictionary::dictionaryWithObject_forKey(NSString::stringWithFormat(NS("%f"), seconds), changedKey));
}

Ref<NSDate> TQNetChangeNotifier::_changeDateForTXTRecordData(NSData* data) {
    Ref<NSDictionary> record = NSNetService::dictionaryFromTXTRecordData(data);
    auto* value = cast<NSData>(record->objectForKey(changedKey));
    // The value comes from the network, so its length is checked before its characters are read.
    // The widest accepted date, "-100000000000.000000", has 20 characters and fits the limit of
    // 24.
    if (!value || value->length() > longestChangedValue || !isPlainDecimal(value->view()))
        return nullptr;
    // The copy supplies the terminating null that strtod needs and a view does not promise.
    double seconds = std::strtod(std::string(value->view()).c_str(), nullptr);
    // Twenty nines pass both checks above but exceed 1e11, so they give null rather than a date.
    if (std::fabs(seconds) > latestChangedSeconds)
        return nullptr;
    return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
}

// The browser may hand over its own object for the service published here, so the name is compared
// as well as the pointer. Before the first change date nothing is published and no service is its
// own.
bool TQNetChangeNotifier::isOwnService(NSNetService* service) const {
    return _notifierService && (service == _notifierService.get() || service->name()->isEqualToString(_notifierService->name()));
}

void TQNetChangeNotifier::netServiceDidPublish(NSNetService*) {}

void TQNetChangeNotifier::netService_didNotPublish(NSNetService*, NSDictionary*) {}

void TQNetChangeNotifier::netService_didUpdateTXTRecordData(NSNetService* service, NSData* data) {
    if (isOwnService(service))
        return;
    Ref<NSDate> changed = _changeDateForTXTRecordData(data);
    if (!changed)
        return;
    // Only a strictly later date counts: with a last update at 200, records of 150 and 200 are
    // ignored and 250 is reported. Nothing remembers what was reported, so a further record that
    // is still later than the update reports again.
    if ((!_lastUpdateDate || changed->compare(_lastUpdateDate) == NSOrderedDescending) && _nonretainedDelegate)
        _nonretainedDelegate->netChangeNotifierNewChange(this);
}

void TQNetChangeNotifier::netServiceDidResolveAddress(NSNetService* service) {
    // Monitoring is what brings later changes of the record to
    // netService_didUpdateTXTRecordData().
    if (!isOwnService(service))
        service->startMonitoring();
}

void TQNetChangeNotifier::netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser*, NSNetService* service,
                                                                      bool) {
    if (isOwnService(service))
        return;
    Ref<NSArray> pieces = service->name()->componentsSeparatedByString(NS(":"));
    // Exactly two pieces are required: for the database "A", "A:x" matches, while "A", "A:x:y" and
    // "B:x" are passed over.
    if (pieces->count() != 2 || !cast<NSString>(pieces->objectAtIndex(0))->isEqualToString(_uuidString))
        return;
    // Held before resolving, which finishes later through the run loop and needs the service alive
    // until then.
    _watchedServices->setObject_forKey(service, service->name());
    service->setDelegate(this);
    service->resolveWithTimeout(resolveTimeout);
}

void TQNetChangeNotifier::netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser*, NSNetService* service,
                                                                        bool) {
    // Looked up by name, since the object reported here may differ from the one being watched.
    // Services of other databases and this copy's own were not stored, so they end here.
    auto* watched = cast<NSNetService>(_watchedServices->objectForKey(service->name()));
    if (!watched)
        return;
    // Removing the entry may drop the last other reference, and the name used for the removal may
    // belong to this same object.
    Ref<NSNetService> keepAlive(watched);
    watched->setDelegate(nullptr);
    watched->stopMonitoring();
    watched->stop();
    _watchedServices->removeObjectForKey(service->name());
}
