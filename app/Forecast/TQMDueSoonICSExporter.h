#pragma once
// The iCalendar file of the actions due in the coming 14 days, "Vornix-Reminders.ics", written
// beside the synced database on a WebDAV server after every successful sync, so that a calendar
// application subscribed to it raises alarms when actions fall due. Also the shared due-soon sort
// order and the alert title of a due action, which the due-soon notifier uses too.
//
// Runs on the main thread: the upload is synchronous and waits on the main run loop.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSURL.h"

class TQMEditingContext;
class TQMTask;

inline constexpr NSString* TQMDueSoonICSExporterDidExportCalendarNotification =
    NS("TQMDueSoonICSExporterDidExportCalendar");
inline constexpr NSString* TQMReminderCalendarExportEnabledSetting = NS("ReminderCalendarExportEnabled");
inline constexpr NSString* TQMReminderCalendarAlarmIndexSetting = NS("ReminderCalendarAlarmIndex");
inline constexpr NSString* TQMDueSoonICSFileName = NS("Vornix-Reminders.ics");

class TQMDueSoonICSExporter : public TQObject {
    VORN_DECLARE_CLASS(TQMDueSoonICSExporter)
public:
    // "effectiveDateDue", then "rankPath", then "dateAdded", all ascending; built once.
    static NSArray* dueSoonSortDescriptors();
    // "Due: " and the task's name.
    static Ref<NSString> dueAlertTitleForTask(TQMTask* task);

    // Writes the file when the export is on and the sync goes to a WebDAV server or the sync
    // service; posts the did-export notice whatever the upload's outcome.
    static void exportDueSoonItemsFromEditingContext(TQMEditingContext* editingContext);
    static bool dueSoonSupported();
    static bool dueSoonEnabledInEditingContext(TQMEditingContext* editingContext);
    static void setDueSoonEnabled_inEditingContext(bool enabled, TQMEditingContext* editingContext);
    static NSInteger selectedAlarmIndexInEditingContext(TQMEditingContext* editingContext);
    static void setSelectedAlarmIndex_inEditingContext(NSInteger index, TQMEditingContext* editingContext);
    static Ref<NSArray> alarmOptions();
    // Null for an index outside the options.
    static Ref<NSString> localizedAlertTimeInEditingContext(TQMEditingContext* editingContext);
    static NSString* alarmTriggerInEditingContext(TQMEditingContext* editingContext);
    // The tasks of the window in the due-soon order; null without an editing context.
    static Ref<NSArray> dueTasksInEditingContext(TQMEditingContext* editingContext);
    // The file beside the sync location's database folder; null without a sync location.
    static Ref<NSURL> httpURL();
    static Ref<NSURL> webcalURL();
    // Whether the last upload of this process went to the current httpURL and succeeded.
    static bool existsOnServer();

    // Null when there is no editing context.
    Ref<NSData> icsDataFromEditingContext(TQMEditingContext* editingContext);
    // Appends one event block with the trigger of the file being built.
    void writeTaskEvent_toString_dateStampString(TQMTask* task, NSMutableString* string, NSString* dateStamp);
    // True without writing when there is nothing to write; otherwise whether the upload worked.
    bool writeToServerFromEditingContext(TQMEditingContext* editingContext);

private:
    NSString* _trigger = nullptr;
};

// Text as an iCalendar TEXT value: backslash, semicolon and comma escaped, every line break (CR,
// LF or CRLF) written as "\n", and other control characters left out, so that no text breaks the
// line it stands on.
Ref<NSString> TQMEscapedICSText(NSString* text);
