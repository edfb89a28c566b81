/*
 * Keeps the scheduled and the waiting notifications and the icon's number in memory, backed by one
 * journal file. The methods that use this state call load first, change the lists, and then call
 * changed, which forgets the cached soonest time and queues one write on the main run loop. Once a
 * frame fireDueNotifications takes what is due out of the scheduled list and hands it to deliver,
 * which gives it to an active application or puts it in the waiting list. Notifications are copied
 * on the way in, and the lists handed out hold copies, so callers cannot alter the stored ones.
 */
#include "platform/UIKit/UILocalNotificationScheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/FileMoveAside.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UIApplication.h"

namespace {

NSString* const ScheduledKey = NS("scheduled");
NSString* const WaitingKey = NS("waiting");
// Stands at the top level of the journal for the number on the icon; each notification's own
// dictionary uses the same key text for the number it carries.
NSString* const ScheduledBadgeKey = NS("applicationIconBadgeNumber");

// When it fires with the device in the zone; one without a fire date is due at once.
NSTimeInterval fireTime(UILocalNotification* notification, NSTimeZone* zone) {
    // Minus infinity sorts before any finite time and passes the test against the clock in
    // fireDueNotifications.
    return notification->fireTimeInTimeZone(zone).value_or(-HUGE_VAL);
}

// Soonest first as the device's zone places them now, each fire time worked out once; equal
// times keep their order.
void sortByFireTime(std::vector<Ref<UILocalNotification>>& notifications) {
    Ref<NSTimeZone> zone = NSTimeZone::defaultTimeZone();
    std::vector<std::pair<NSTimeInterval, Ref<UILocalNotification>>> timed;
    timed.reserve(notifications.size());
    // The references are moved out, so the vector holds empty ones until the last loop puts them
    // back in order.
    for (auto& notification : notifications)
        timed.emplace_back(fireTime(notification.get(), zone.get()), std::move(notification));
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < timed.size(); ++i)
        notifications[i] = std::move(timed[i].second);
}

Ref<UILocalNotification> copyOf(UILocalNotification* notification) {
    return cast<UILocalNotification>(notification->copy());
}

// Property lists go into the journal, copies to callers.
Ref<NSArray> arrayOf(const std::vector<Ref<UILocalNotification>>& notifications, bool asPropertyLists) {
    auto array = NSMutableArray::array();
    for (const auto& notification : notifications) {
        if (asPropertyLists)
            array->addObject(notification->propertyList().get());
        else
            array->addObject(copyOf(notification.get()).get());
    }
    return array;
}

}  // namespace

UILocalNotificationScheduler& UILocalNotificationScheduler::shared() {
    // Never deleted, so the block that changed queues with this pointer cannot outlive the
    // scheduler.
    static UILocalNotificationScheduler* const scheduler = new UILocalNotificationScheduler();
    return *scheduler;
}

Ref<NSString> UILocalNotificationScheduler::journalPath() {
    return stringByAppendingPathComponent(ApplicationContainerPath(ApplicationContainerFolder::Preferences).get(),
                                          NS("LocalNotifications.plist"));
}

void UILocalNotificationScheduler::load() {
    if (_loaded)
        return;
    // Set before reading, so that a start without a journal also counts as loaded and the file is
    // not looked for again until reload.
    _loaded = true;
    Ref<NSString> path = journalPath();
    Ref<NSError> error;
    Ref<NSData> data = NSData::dataWithContentsOfFile_options_error(path.get(), 0, &error);
    if (!data)
        return;
    id contents = NSPropertyListSerialization::propertyListWithData_options_format_error(data.get(), 0, nullptr, &error);
    auto* journal = cast<NSDictionary>(contents.get());
    bool readable = journal != nullptr;
    // A missing key leaves its list empty. A value that is not an array, or one item that is not a
    // valid notification, makes the whole journal unreadable, even when the other items could be
    // read.
    auto read = [&](NSString* key, std::vector<Ref<UILocalNotification>>& into) {
        auto* list = journal ? cast<NSArray>(journal->objectForKey(key)) : nullptr;
        if (journal && journal->objectForKey(key) && !list)
            readable = false;
        if (!list)
            return;
        for (NSObject* item : *list) {
            Ref<UILocalNotification> notification = UILocalNotification::notificationWithPropertyList(item);
            if (!notification) {
                readable = false;
                continue;
            }
            into.push_back(notification);
        }
    };
    read(ScheduledKey, _scheduled);
    read(WaitingKey, _waiting);
    if (auto* badge = journal ? cast<NSNumber>(journal->objectForKey(ScheduledBadgeKey)) : nullptr)
        _badgeNumber = badge->integerValue();
    if (readable) {
        // The order in the file is that of the zone at the time of writing; the device may be in
        // another one now.
        keepSoonest();
        return;
    }
    // The lists may already hold the items that could be read before the bad one was found.
    _scheduled.clear();
    _waiting.clear();
    _badgeNumber = 0;
    // Moved before anything new is written, since the next write goes to the same path.
    Ref<NSString> aside = moveFileAside(path->UTF8String());
    NSLog(NS("Local notifications: cannot read the journal %@; kept as %@, starting empty"), path.get(),
          aside ? aside.get() : NS("(could not be moved)"));
}

void UILocalNotificationScheduler::reload() {
    // Must come first: the lines below drop the changes, including those that could not be
    // written. A write block still queued does no harm, as it finds nothing dirty unless something
    // changed again.
    synchronize();
    _soonest.reset();
    _loaded = false;
    _dirty = false;
    _scheduled.clear();
    _waiting.clear();
    _badgeNumber = 0;
}

void UILocalNotificationScheduler::changed() {
    _soonest.reset();
    _dirty = true;
    // Changes made in one pass share a write: scheduling 70 notifications in a row queues one
    // block.
    if (_writeQueued)
        return;
    _writeQueued = true;
    NSRunLoop::mainRunLoop()->performBlock([this] {
        // Cleared before writing, so a change that comes later queues a block of its own.
        _writeQueued = false;
        synchronize();
    });
}

bool UILocalNotificationScheduler::synchronize(Ref<NSError>* outError) {
    // Only changed sets the flag, and its callers have loaded by then, so an existing journal is
    // not replaced by lists that were never read from it.
    if (!_dirty)
        return true;
    Ref<NSError> error;
    Ref<NSString> folder = ApplicationContainerDirectory(ApplicationContainerFolder::Preferences, &error);
    auto journal = NSDictionary::dictionaryWithPairs({
        {ScheduledKey, arrayOf(_scheduled, true)},
        {WaitingKey, arrayOf(_waiting, true)},
        {ScheduledBadgeKey, NSNumber::numberWithInteger(_badgeNumber)},
    });
    Ref<NSData> data = folder ? NSPropertyListSerialization::dataWithPropertyList_format_options_error(
                                    journal.get(), NSPropertyListXMLFormat_v1_0, 0, &error)
                              : nullptr;
    if (data && data->writeToFile_options_error(journalPath().get(), NSDataWritingAtomic, &error)) {
        // Cleared only after the write succeeded. After a failure it stays set, and the next call
        // tries again.
        _dirty = false;
        return true;
    }
    NSLog(NS("Local notifications: cannot write the journal: %@"), error.get());
    if (outError)
        *outError = error;
    return false;
}

// The sort is stable and new notifications are added at the end, so when the list is full and a
// new one fires at the same time as the latest, the new one is dropped.
void UILocalNotificationScheduler::keepSoonest() {
    sortByFireTime(_scheduled);
    if (_scheduled.size() > MaximumScheduled)
        _scheduled.resize(MaximumScheduled);
}

void UILocalNotificationScheduler::schedule(UILocalNotification* notification) {
    if (!notification)
        return;
    load();
    _scheduled.push_back(copyOf(notification));
    keepSoonest();
    // Also called when the new notification was itself the one dropped.
    changed();
}

// Removes every scheduled notification equal to the given one in all its fields, duplicates
// included; those already waiting stay.
void UILocalNotificationScheduler::cancel(UILocalNotification* notification) {
    load();
    auto removed = std::remove_if(_scheduled.begin(), _scheduled.end(),
                                  [&](const auto& scheduled) { return scheduled->isEqual(notification); });
    if (removed == _scheduled.end())
        return;
    _scheduled.erase(removed, _scheduled.end());
    changed();
}

void UILocalNotificationScheduler::cancelAll() {
    load();
    if (_scheduled.empty())
        return;
    _scheduled.clear();
    changed();
}

Ref<NSArray> UILocalNotificationScheduler::scheduled() {
    load();
    // Sorted again because the zone may have changed since. The list already holds no more than
    // the maximum, so nothing is dropped and nothing needs writing.
    keepSoonest();
    return arrayOf(_scheduled, false);
}

void UILocalNotificationScheduler::setScheduled(NSArray* notifications) {
    load();
    // A null array leaves the list empty, and items that are not notifications are skipped.
    _scheduled.clear();
    if (notifications)
        for (NSObject* item : *notifications)
            if (auto* notification = cast<UILocalNotification>(item))
                _scheduled.push_back(copyOf(notification));
    keepSoonest();
    changed();
}

void UILocalNotificationScheduler::deliver(UILocalNotification* notification, UIApplication* application) {
    // An active application gets the notification directly: it does not enter the waiting list,
    // and its number does not reach the icon from here.
    if (application && application->life() == UIApplicationLife::Running &&
        application->applicationState() == UIApplicationStateActive) {
        application->receiveLocalNotification(notification);
        return;
    }
    _waiting.push_back(copyOf(notification));
    // Zero means the notification carries no number, so the icon keeps the one it has.
    if (notification->applicationIconBadgeNumber() != 0)
        _badgeNumber = notification->applicationIconBadgeNumber();
    changed();
}

void UILocalNotificationScheduler::fireDueNotifications(UIApplication* application) {
    load();
    const NSTimeInterval now = Clock::now();
    Ref<NSTimeZone> zone = NSTimeZone::defaultTimeZone();
    // Asked once a frame: while nothing changed and the zone is the same, the soonest time says
    // whether anything is due.
    if (_soonest && _soonestZone && _soonestZone->isEqualToString(zone->name()) && now < *_soonest)
        return;
    std::vector<Ref<UILocalNotification>> due;
    // Stays infinite when nothing is left scheduled, so later frames return at the test above
    // until changed resets it.
    _soonest = HUGE_VAL;
    _soonestZone = zone->name();
    for (auto it = _scheduled.begin(); it != _scheduled.end();) {
        const NSTimeInterval time = fireTime(it->get(), zone.get());
        if (time <= now) {
            due.push_back(*it);
            it = _scheduled.erase(it);
        } else {
            _soonest = std::min(*_soonest, time);
            ++it;
        }
    }
    if (due.empty())
        return;
    // By now the due notifications are out of the scheduled list and held in a vector of their
    // own, so an application that schedules or cancels while receiving one neither disturbs the
    // loop below nor sees it fire twice.
    changed();
    // The scheduled list may still be in the order of an earlier zone.
    sortByFireTime(due);
    for (const auto& notification : due)
        deliver(notification.get(), application);
}

void UILocalNotificationScheduler::present(UILocalNotification* notification, UIApplication* application) {
    if (!notification)
        return;
    load();
    // Delivered at once, whatever its fire date says.
    deliver(copyOf(notification).get(), application);
}

Ref<NSArray> UILocalNotificationScheduler::waiting() {
    load();
    return arrayOf(_waiting, false);
}

Ref<UILocalNotification> UILocalNotificationScheduler::takeWaitingAtIndex(NSUInteger index) {
    load();
    if (index >= _waiting.size())
        return nullptr;
    // Held here before the erase drops the list's own reference. The icon's number is left alone.
    Ref<UILocalNotification> taken = _waiting[index];
    _waiting.erase(_waiting.begin() + index);
    changed();
    return taken;
}

NSInteger UILocalNotificationScheduler::badgeNumber() {
    load();
    return _badgeNumber;
}

void UILocalNotificationScheduler::setBadgeNumber(NSInteger number) {
    load();
    // Setting the same number again causes no write.
    if (number == _badgeNumber)
        return;
    _badgeNumber = number;
    changed();
}
