/*
 * Drives the change notifier by hand in place of the network: the tests set change dates, pass
 * found and removed services to its browser callbacks and feed TXT records to its service
 * callback. They check the record it writes, the service it announces, the peers it takes on and
 * the calls its delegate counts. The notifier has no service until a changed date is set, so tests
 * that need its own service set one first.
 */
#include "foundation/Network/TQNetChangeNotifier.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Foundation/Foundation.h"

namespace {

struct CountingChangeDelegate : TQNetChangeNotifierDelegate {
    int changes = 0;
    void netChangeNotifierNewChange(TQNetChangeNotifier*) override { ++changes; }
};

Ref<NSDate> dateAt(NSTimeInterval seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }

Ref<NSData> changedRecord(const std::string& value) {
    return NSNetService::dataFromTXTRecordDictionary(
        NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(value), NS("changed")));
}

// Each call makes a new object, so two services of one name are still different objects; the
// removal check depends on that.
Ref<NSNetService> foundService(const char* name) {
    return NSNetService::initWithDomain_type_name(NS("local."), NS("_tqchanges._tcp."),
                                                  NSString::stringWithUTF8String(name));
}

}  // namespace

TEST(NetChangeNotifier, WritesTheChangedRecordAndReadsOnlyPlainDates) {
    // Declared before the notifier, which is given its bare address, so that it is destroyed after
    // the notifier.
    CountingChangeDelegate delegate;
    Ref<TQNetChangeNotifier> notifier =
        TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(NS("DB-1"), dateAt(0), &delegate);
    notifier->setLastChangedDate(dateAt(283996800));
    // A TXT entry starts with a length byte: "changed=" is 8 characters and "283996800.000000" is
    // 16, which gives 24, or 0x18. The literal is split because the c of "changed" is a hex digit
    // and would otherwise be read as part of the escape.
    EXPECT_EQ(std::string(notifier->_txtRecordData()->view()), "\x18" "changed=283996800.000000");
    EXPECT_TRUE(notifier->notifierService()->TXTRecordData()->isEqualToData(notifier->_txtRecordData()));
    EXPECT_TRUE(TQNetChangeNotifier::_changeDateForTXTRecordData(notifier->_txtRecordData())->isEqualToDate(dateAt(283996800)));

    const std::pair<std::string, double> readable[] = {{"283996801", 283996801}, {"-5.5", -5.5}, {"7.", 7}};
    for (const auto& [value, seconds] : readable) {
        Ref<NSDate> read = TQNetChangeNotifier::_changeDateForTXTRecordData(changedRecord(value));
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(read->timeIntervalSinceReferenceDate(), seconds) << value;
    }
    // These are refused whole, not read up to the first bad character: "12abc" is not 12. The last
    // two are plain digits, 30 and 14 of them, so good syntax alone is not enough.
    const std::string ignored[] = {"", "abc", "12abc", "1e5", "nan", "inf", "--1", ".", "1.2.3", " 12",
                                   "0x10", std::string(30, '1'), "99999999999999"};
    for (const std::string& value : ignored)
        EXPECT_FALSE(TQNetChangeNotifier::_changeDateForTXTRecordData(changedRecord(value))) << value;
    EXPECT_FALSE(TQNetChangeNotifier::_changeDateForTXTRecordData(
        NSNetService::dataFromTXTRecordDictionary(NSDictionary::dictionaryWithObject_forKey(NS("1"), NS("other")))));
    EXPECT_FALSE(TQNetChangeNotifier::_changeDateForTXTRecordData(NSData::data()));
}

TEST(NetChangeNotifier, AnnouncesEachNewDateOnItsOneService) {
    CountingChangeDelegate delegate;
    Ref<TQNetChangeNotifier> notifier =
        TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(NS("DB-1"), dateAt(0), &delegate);
    EXPECT_FALSE(notifier->notifierService());
    notifier->setLastChangedDate(dateAt(10));
    Ref<NSNetService> service(notifier->notifierService());
    ASSERT_TRUE(service);
    EXPECT_STREQ(service->type()->UTF8String().c_str(), "_tqchanges._tcp.");
    EXPECT_STREQ(service->domain()->UTF8String().c_str(), "local.");
    EXPECT_EQ(service->port(), 1234);
    // The name is the given UUID string, a colon and 11 characters that tell notifiers of one
    // database apart.
    Ref<NSArray> nameParts = service->name()->componentsSeparatedByString(NS(":"));
    ASSERT_EQ(nameParts->count(), 2u);
    EXPECT_TRUE(cast<NSString>(nameParts->objectAtIndex(0))->isEqualToString(NS("DB-1")));
    EXPECT_EQ(cast<NSString>(nameParts->objectAtIndex(1))->length(), 11u);

    // Neither the repeated date nor the later one replaces the service; the record changes on the
    // same object. "changed=20.000000" is 8 + 9 = 17 characters, hence 0x11 below.
    notifier->setLastChangedDate(dateAt(10));
    notifier->setLastChangedDate(dateAt(20));
    EXPECT_EQ(notifier->notifierService(), service.get());
    EXPECT_EQ(std::string(service->TXTRecordData()->view()), "\x11" "changed=20.000000");

    // Another notifier of the same database names its service apart.
    Ref<TQNetChangeNotifier> other =
        TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(NS("DB-1"), dateAt(0), &delegate);
    other->setLastChangedDate(dateAt(10));
    EXPECT_FALSE(other->notifierService()->name()->isEqualToString(service->name()));
}

TEST(NetChangeNotifier, WatchesOnlyTheOtherCopiesOfItsDatabase) {
    CountingChangeDelegate delegate;
    Ref<TQNetChangeNotifier> notifier =
        TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(NS("DB-1"), dateAt(0), &delegate);
    notifier->setLastChangedDate(dateAt(10));
    std::string ownName = notifier->notifierService()->name()->UTF8String();

    // A watched name splits at the colon into exactly two parts, the first being the notifier's
    // database, and is not its own name. "DB-1:a:b" has three parts and "DB-1" one; "DB-1:" has
    // two, the second empty, and counts.
    const std::pair<std::string, bool> names[] = {
        {"DB-1:abc", true}, {"DB-1:a:b", false}, {"DB-2:abc", false}, {"DB-1", false}, {"DB-1:", true},
        {ownName, false},
    };
    for (const auto& [name, watched] : names) {
        Ref<NSNetService> service = foundService(name.c_str());
        notifier->netServiceBrowser_didFindService_moreComing(nullptr, service, false);
        EXPECT_EQ(notifier->watchedServices()->objectForKey(service->name()) == service.get(), watched) << name;
        EXPECT_EQ(service->delegate() == notifier.get(), watched) << name;
    }

    Ref<NSNetService> watched(cast<NSNetService>(notifier->watchedServices()->objectForKey(NS("DB-1:abc"))));
    // Removal goes by name: the service passed here is a new object, not the one being watched.
    notifier->netServiceBrowser_didRemoveService_moreComing(nullptr, foundService("DB-1:abc"), false);
    EXPECT_FALSE(notifier->watchedServices()->objectForKey(NS("DB-1:abc")));
    EXPECT_EQ(watched->delegate(), nullptr);
    notifier->netServiceBrowser_didRemoveService_moreComing(nullptr, foundService("DB-1:unknown"), false);
    // Two names were accepted above, "DB-1:abc" and "DB-1:"; the second is left, and the unknown
    // removal changed nothing.
    EXPECT_EQ(notifier->watchedServices()->count(), 1u);
}

TEST(NetChangeNotifier, TellsTheDelegateOnlyOfChangesAfterItsLastUpdate) {
    CountingChangeDelegate delegate;
    Ref<TQNetChangeNotifier> notifier =
        TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(NS("DB-1"), dateAt(100), &delegate);
    // The notifier's own change date does not decide what is news: 101 is reported below although
    // 500 is later. The call also creates the service whose record is fed back further down.
    notifier->setLastChangedDate(dateAt(500));
    Ref<NSNetService> peer = foundService("DB-1:peer");
    notifier->netServiceBrowser_didFindService_moreComing(nullptr, peer, false);

    notifier->netService_didUpdateTXTRecordData(peer, changedRecord("100.000000"));
    EXPECT_EQ(delegate.changes, 0);
    notifier->netService_didUpdateTXTRecordData(peer, changedRecord("101.000000"));
    EXPECT_EQ(delegate.changes, 1);
    // Three records that must not count: an unreadable date, no data, and a late date that comes
    // from the notifier's own service.
    notifier->netService_didUpdateTXTRecordData(peer, changedRecord("soon"));
    notifier->netService_didUpdateTXTRecordData(peer, NSData::data());
    notifier->netService_didUpdateTXTRecordData(notifier->notifierService(), changedRecord("900.000000"));
    EXPECT_EQ(delegate.changes, 1);

    // The notifier never moves its last update itself: the same change is news again.
    notifier->netService_didUpdateTXTRecordData(peer, changedRecord("101.000000"));
    EXPECT_EQ(delegate.changes, 2);
    notifier->setLastUpdateDate(dateAt(200));
    notifier->netService_didUpdateTXTRecordData(peer, changedRecord("101.000000"));
    EXPECT_EQ(delegate.changes, 2);
    // With no last update to compare with, a readable date is news, even one before the reference
    // date.
    notifier->setLastUpdateDate(nullptr);
    notifier->netService_didUpdateTXTRecordData(peer, changedRecord("-1.000000"));
    EXPECT_EQ(delegate.changes, 3);
}
