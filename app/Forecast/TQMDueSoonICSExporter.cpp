/*
 * Publishes the tasks that are due soon as an iCalendar file beside the sync data. An export first
 * checks the setting and the sync type, then fetches and sorts the tasks, writes one event with an
 * alarm for each, and uploads the text as UTF-8. The alarm choice is stored in the editing
 * context's settings as an index into a fixed table. The result of the latest upload is kept for
 * the whole process, and existsOnServer answers from that record rather than asking the server.
 */
#include "app/Forecast/TQMDueSoonICSExporter.h"

#include "app/Forecast/DueSoonTaskPredicate.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "file-store/TQSDAVFileManager.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/URLLoading/NSURL+Resolving.h"
#include "sync/Manager/XMLSyncManager.h"

VORN_DEFINE_CLASS(TQMDueSoonICSExporter, TQObject)

namespace {

// Handed to the predicate that selects the tasks, so it alone sets how far ahead the calendar
// reaches.
constexpr NSUInteger DueSoonWindowDays = 14;

// What the last upload of this process wrote.
struct LastUpload {
    // The address the upload was aimed at, kept even when it failed; reportedURL is what the file
    // manager returned, null on failure.
    Ref<NSURL> url;
    Ref<NSURL> reportedURL;
    bool succeeded = false;
};

LastUpload& lastUpload() {
    // Allocated once and not freed, so the record stays usable while other statics are destroyed
    // at exit.
    static LastUpload* upload = new LastUpload;
    return *upload;
}

struct AlarmOption {
    NSString* text;
    NSString* trigger;
};

// Saved settings hold a position in this table, so reordering or inserting rows would change the
// meaning of choices already stored. The last row is also the fallback for an index out of range.
constexpr AlarmOption alarmOptionTable[] = {
    {NS("On date of event"), NS("-PT0M")},   {NS("5 minutes before"), NS("-PT5M")},
    {NS("15 minutes before"), NS("-PT15M")}, {NS("30 minutes before"), NS("-PT30M")},
    {NS("1 hour before"), NS("-PT60M")},
};
constexpr NSInteger alarmOptionCount = NSInteger(std::size(alarmOptionTable));

bool isLineBreak(unichar character) { return character == '\r' || character == '\n'; }

}  // namespace

// Sorts by effective due date, earliest first, with the rank path deciding between equal dates.
// The list is built on first use and deliberately leaked, so the returned pointer stays valid for
// the life of the process.
NSArray* TQMDueSoonICSExporter::dueSoonSortDescriptors() {
    static NSArray* const descriptors = [] {
        Ref<NSMutableArray> list = NSMutableArray::array();
        list->addObject(NSSortDescriptor::sortDescriptorWithKey_ascending(TQMEffectiveDateDueKey, true));
        list->addObjectsFromArray(TQMRankPathSortDescriptors());
        return static_cast<NSArray*>(list->copy().leakRef());
    }();
    return descriptors;
}

// A null task or a missing name yields the localized prefix alone.
Ref<NSString> TQMDueSoonICSExporter::dueAlertTitleForTask(TQMTask* task) {
    Ref<NSString> prefix = ForecastLocalizedString(NS("Due: "));
    id name = task ? task->valueForKey(TQMNameKey) : nullptr;
    return NSString::stringWithFormat(NS("%@%@"), prefix, name ? name : id(NS("")));
}

void TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(TQMEditingContext* editingContext) {
    if (!dueSoonEnabledInEditingContext(editingContext) || !dueSoonSupported())
        return;
    make<TQMDueSoonICSExporter>()->writeToServerFromEditingContext(editingContext);
    // Posted whether or not the upload succeeded; observers that need the outcome must ask for it,
    // for example through existsOnServer.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(TQMDueSoonICSExporterDidExportCalendarNotification,
                                                                       nullptr);
}

bool TQMDueSoonICSExporter::dueSoonSupported() {
    XMLSyncType type = XMLSyncManager::syncType();
    return type == XMLSyncTypeWebDAV || type == XMLSyncTypeSyncService;
}

bool TQMDueSoonICSExporter::dueSoonEnabledInEditingContext(TQMEditingContext* editingContext) {
    if (!editingContext)
        return false;
    return TQMSettingWrapper::settingWrapperForEditingContext(editingContext)
        ->boolForKey(TQMReminderCalendarExportEnabledSetting);
}

void TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(bool enabled, TQMEditingContext* editingContext) {
    if (editingContext)
        TQMSettingWrapper::settingWrapperForEditingContext(editingContext)
            ->setBool_forKey(enabled, TQMReminderCalendarExportEnabledSetting);
}

// Returns the stored number unchecked, so callers must test its range before indexing the table.
// Without a context the answer is 0, the first option.
NSInteger TQMDueSoonICSExporter::selectedAlarmIndexInEditingContext(TQMEditingContext* editingContext) {
    if (!editingContext)
        return 0;
    return TQMSettingWrapper::settingWrapperForEditingContext(editingContext)
        ->integerForKey(TQMReminderCalendarAlarmIndexSetting);
}

void TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(NSInteger index, TQMEditingContext* editingContext) {
    if (editingContext)
        TQMSettingWrapper::settingWrapperForEditingContext(editingContext)
            ->setInteger_forKey(index, TQMReminderCalendarAlarmIndexSetting);
}

// Titles come in table order, so a position in this array can be saved directly as the selected
// index.
Ref<NSArray> TQMDueSoonICSExporter::alarmOptions() {
    Ref<NSMutableArray> options = NSMutableArray::array();
    for (const AlarmOption& option : alarmOptionTable)
        options->addObject(ForecastLocalizedString(option.text));
    return options;
}

// Unlike alarmTriggerInEditingContext, an index out of range gives null here, not the last option.
Ref<NSString> TQMDueSoonICSExporter::localizedAlertTimeInEditingContext(TQMEditingContext* editingContext) {
    NSInteger index = selectedAlarmIndexInEditingContext(editingContext);
    if (index < 0 || index >= alarmOptionCount)
        return nullptr;
    return ForecastLocalizedString(alarmOptionTable[index].text);
}

NSString* TQMDueSoonICSExporter::alarmTriggerInEditingContext(TQMEditingContext* editingContext) {
    NSInteger index = selectedAlarmIndexInEditingContext(editingContext);
    // An index of 7 becomes 4 and gives "-PT60M", so the export has a trigger whatever number is
    // stored.
    if (index < 0 || index >= alarmOptionCount)
        index = alarmOptionCount - 1;
    return alarmOptionTable[index].trigger;
}

// Null means the fetch could not be made, while an empty array means nothing is due. The
// difference matters later: null stops the upload, but an empty array still writes a calendar
// without events, replacing older ones.
Ref<NSArray> TQMDueSoonICSExporter::dueTasksInEditingContext(TQMEditingContext* editingContext) {
    if (!editingContext)
        return nullptr;
    Ref<NSPredicate> predicate = DueSoonTaskPredicate(DueSoonWindowDays);
    Ref<TQMLiveFetch> fetch = make<TQMLiveFetch>()->initWithEditingContext_entityName_predicate_persistentIdentifier(
        editingContext, TQMTaskEntityName, predicate, NS("com.tarvelworks.vornix.live_fetch.calendarTasks"));
    if (!fetch)
        return nullptr;
    NSSet* objects = fetch->objects();
    // The objects are copied into an array and sorted before the fetch is invalidated, so the
    // result does not depend on a live fetch.
    Ref<NSArray> tasks = objects ? objects->allObjects() : NSArray::array();
    Ref<NSArray> sorted = tasks->sortedArrayUsingDescriptors(dueSoonSortDescriptors());
    fetch->invalidate();
    return sorted;
}

Ref<NSURL> TQMDueSoonICSExporter::httpURL() {
    Ref<NSURL> syncURI = XMLSyncManager::syncURI();
    if (!syncURI)
        return nullptr;
    // Resolved against the current sync address on each call, so the result follows a change of
    // sync location.
    return NSURL_Resolving::URLWithString_relativeToURL(TQMDueSoonICSFileName, syncURI);
}

Ref<NSURL> TQMDueSoonICSExporter::webcalURL() {
    Ref<NSURL> http = httpURL();
    if (!http)
        return nullptr;
    NSString* absolute = http->absoluteString();
    // Everything up to the first colon is the scheme; replacing it turns "https:" into "webcal:"
    // and leaves host, port and path as they were.
    NSUInteger colon = absolute->rangeOfString(NS(":")).location;
    return NSURL::URLWithString(
        NSString::stringWithFormat(NS("webcal:%@"), absolute->substringFromIndex(colon + 1)));
}

// True only if this process's latest upload succeeded and went to the address that is current now.
// It is therefore false after a restart until the next export, and false once the sync location
// changes.
bool TQMDueSoonICSExporter::existsOnServer() {
    const LastUpload& upload = lastUpload();
    Ref<NSURL> current = httpURL();
    return upload.succeeded && upload.url && current && upload.url->isEqual(current);
}

Ref<NSData> TQMDueSoonICSExporter::icsDataFromEditingContext(TQMEditingContext* editingContext) {
    Ref<NSArray> tasks = dueTasksInEditingContext(editingContext);
    if (!tasks)
        return nullptr;
    Ref<NSMutableString> text = NSMutableString::string();
    text->appendString(NS("BEGIN:VCALENDAR\r\n"));
    text->appendString(NS("VERSION:2.0\r\n"));
    text->appendFormat(NS("X-WR-CALNAME:%@\r\n"), ForecastLocalizedString(NS("Vornix Reminders")));
    NSObject* version = NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleShortVersionString"));
    text->appendFormat(NS("PRODID:-//The Tarvel Group//Vornix %@//EN\r\n"), version ? version : NS(""));
    text->appendString(NS("METHOD:PUBLISH\r\n"));
    text->appendString(NS("CALSCALE:GREGORIAN\r\n"));
    // Taken once, so all events of one export carry the same stamp.
    Ref<NSString> stamp = icsDateString(NSDate::date());
    // Must be set before the loop, since each event's alarm reads _trigger.
    _trigger = alarmTriggerInEditingContext(editingContext);
    for (const id& task : *tasks)
        writeTaskEvent_toString_dateStampString(cast<TQMTask>(task.get()), text, stamp);
    text->appendString(NS("END:VCALENDAR\r\n"));
    const std::string utf8 = text->UTF8String();
    // The length is that of the UTF-8 bytes, which exceeds the character count as soon as a title
    // has non-ASCII text.
    return NSData::dataWithBytes_length(utf8.data(), NSUIntegerFromSize(utf8.size()));
}

// Appends one complete event. The due time serves as both start and end, so the event has no
// length, and the alarm trigger counts back from it: due at 09:00 with "-PT15M" alerts at 08:45.
void TQMDueSoonICSExporter::writeTaskEvent_toString_dateStampString(TQMTask* task, NSMutableString* string,
                                                                    NSString* dateStamp) {
    Ref<NSString> due = icsDateString(cast<NSDate>(task->valueForKey(TQMEffectiveDateDueKey)));
    Ref<NSURL> link = task->urlInFile(nullptr);
    string->appendString(NS("BEGIN:VEVENT\r\n"));
    string->appendFormat(NS("DTSTART:%@\r\n"), due);
    string->appendFormat(NS("DTEND:%@\r\n"), due);
    string->appendFormat(NS("DTSTAMP:%@\r\n"), dateStamp);
    string->appendFormat(NS("SUMMARY:%@\r\n"), TQMEscapedICSText(dueAlertTitleForTask(task)));
    string->appendFormat(NS("DESCRIPTION:%@\r\n"), link ? link->absoluteString() : NS(""));
    // The persistent identifier ties the event to its task, so a calendar program can recognise it
    // in a later export instead of treating it as new.
    string->appendFormat(NS("UID:%@\r\n"), task->persistentIdentifier());
    string->appendString(NS("BEGIN:VALARM\r\n"));
    string->appendString(NS("ACTION:DISPLAY\r\n"));
    string->appendString(NS("DESCRIPTION:Vornix Reminder\r\n"));
    string->appendFormat(NS("TRIGGER:%@\r\n"), _trigger ? _trigger : NS("-PT60M"));
    string->appendString(NS("END:VALARM\r\n"));
    string->appendString(NS("END:VEVENT\r\n"));
}

bool TQMDueSoonICSExporter::writeToServerFromEditingContext(TQMEditingContext* editingContext) {
    Ref<NSData> data = icsDataFromEditingContext(editingContext);
    // With no data there is nothing to send; this counts as success and leaves the record of the
    // previous upload untouched.
    if (!data)
        return true;
    Ref<NSURL> url = httpURL();
    Ref<NSURL> reported;
    if (url) {
        Ref<TQSDAVFileManager> manager = make<TQSDAVFileManager>();
        Ref<NSError> error;
        // If there is no address, the manager cannot be set up or the write fails, reported stays
        // null, and that is recorded below as a failed upload.
        if (manager->initWithBaseURL_error(url, &error))
            reported = manager->writeData_toURL_atomically_error(data, url, true, &error);
    }
    LastUpload& upload = lastUpload();
    upload.url = url;
    upload.reportedURL = reported;
    upload.succeeded = reported != nullptr;
    return upload.succeeded;
}

// Escapes text for an iCalendar value: "a;b" followed by CRLF and "c" becomes "a\;b\nc", with a
// literal backslash and n. Null gives an empty string.
Ref<NSString> TQMEscapedICSText(NSString* text) {
    Ref<NSMutableString> escaped = NSMutableString::string();
    const NSUInteger length = text ? text->length() : 0;
    for (NSUInteger index = 0; index < length; ++index) {
        unichar character = text->characterAtIndex(index);
        // Line breaks are tested first, because the last branch would otherwise drop them as
        // control characters. CRLF is consumed as a pair to give one "\n", not two.
        if (isLineBreak(character)) {
            if (character == '\r' && index + 1 < length && text->characterAtIndex(index + 1) == '\n')
                ++index;
            escaped->appendString(NS("\\n"));
        } else if (character == '\\' || character == ';' || character == ',') {
            const char16_t pair[] = {u'\\', character};
            escaped->appendCharacters(std::u16string_view(pair, 2));
        } else if (character >= 0x20 && character != 0x7f) {
            escaped->appendCharacters(std::u16string_view(&character, 1));
        }
    }
    return escaped;
}
