/*
 * Turns one VCALENDAR text into delegate calls and back again. A fetch walks the lines of a
 * reader, gives each event or to-do a version and matches it by UID to a filed object; whatever
 * the walk did not meet is left to deleteObjectsNotSeen. A save joins the delegate's data for the
 * filed objects and passes it to _writeCalendarData, which has to end in _wroteCalendarData, at
 * once or later.
 */
#include "calendar/JKWDataCalendar.h"

#include "calendar/JKWCalObjectEntry.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(JKWDataCalendar, JKWSynchingCalendar)

namespace {

bool isSynchedComponent(NSString* value) {
    return value && (value->isEqualToString(NS("VEVENT")) || value->isEqualToString(NS("VTODO")));
}

}  // namespace

void JKWDataCalendar::fetchExternalChanges() {
    Ref<JKWCalObject> reader = _getCalendarData();
    readCalendar(reader);
    reportFetchCompleted(nullptr);
}

void JKWDataCalendar::readCalendar(JKWCalObject* reader) {
    auto seen = NSMutableSet::set();
    auto handled = NSMutableSet::set();
    // Doubles as the state of the walk: set between BEGIN and END of an event or to-do and null
    // elsewhere, so a UID outside one is passed over. The BEGIN and END of a nested VALARM match
    // no branch and leave it open.
    Ref<JKWCalObjectEntry> component;
    Ref<NSString> uid, stamp, sequence;
    while (reader && reader->nextLine()) {
        NSString* key = reader->key();
        if (!key)
            continue;
        if (key->isEqualToString(NS("X-WR-CALNAME"))) {
            setCalendarName(reader->value());
        } else if (key->isEqualToString(NS("BEGIN")) && isSynchedComponent(reader->value())) {
            component = reader->subparserForCurrentEntry();
            // Each component is versioned by its own lines only, never by those of the one before.
            uid = stamp = sequence = nullptr;
        } else if (!component) {
            continue;
        } else if (key->isEqualToString(NS("UID"))) {
            uid = reader->value();
        } else if (key->isEqualToString(NS("DTSTAMP"))) {
            stamp = reader->value();
        } else if (key->isEqualToString(NS("SEQUENCE"))) {
            sequence = reader->value();
        } else if (key->isEqualToString(NS("END")) && isSynchedComponent(reader->value())) {
            Ref<JKWCalObjectEntry> data = std::move(component);
            // With both lines present SEQUENCE is ignored; with neither, the component is skipped.
            NSString* version = stamp ? stamp.get() : sequence.get();
            // The first complete component of a UID decides. A second one, such as a changed
            // occurrence of a recurring event, would be compared with the same object again and
            // reported as another update.
            if (!uid || !version || handled->containsObject(uid))
                continue;
            handled->addObject(uid);
            JKWSynchingCalendarDelegate* owner = delegate();
            if (NSObject* object = objectNamed(uid)) {
                // Marked before the versions are compared, so that an unchanged object is not
                // taken for a deleted one.
                seen->addObject(uid);
                Ref<NSString> known = owner ? owner->synchingCalendar_versionStringForObject(this, object) : nullptr;
                if (owner && !version->isEqual(known))
                    owner->synchingCalendar_updateForObject_versionString_data(this, object, version, data);
            } else if (owner) {
                if (Ref<NSObject> created =
                        owner->synchingCalendar_newObjectNamed_versionString_data(this, uid, version, data)) {
                    // Filed under its UID, so that the next read finds it through objectNamed and
                    // does not create it again.
                    fileObject_underName(created, uid);
                    seen->addObject(uid);
                }
            }
        }
    }
    deleteObjectsNotSeen(seen);
}

Ref<NSData> JKWDataCalendar::calendarText() {
    auto text = NSMutableData::data();
    auto append = [&](NSString* line) {
        std::string bytes = line->UTF8String();
        text->appendBytes_length(bytes.data(), static_cast<NSUInteger>(bytes.size()));
    };
    append(NS("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    if (NSString* name = calendarName())
        append(NSString::stringWithFormat(NS("X-WR-CALNAME:%@\r\n"), name));
    NSObject* version = NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleShortVersionString"));
    append(NSString::stringWithFormat(NS("PRODID:-//The Tarvel Group//VuvIvoVazu %@//EN\r\n"), version));
    append(NS("CALSCALE:GREGORIAN\r\n"));
    if (JKWSynchingCalendarDelegate* owner = delegate()) {
        for (const auto& entry : *objectsByUniqueName()) {
            if (Ref<NSData> data = owner->synchingCalendar_icsDataForObject(this, entry.value))
                text->appendData(data);
        }
    }
    append(NS("END:VCALENDAR\r\n"));
    return text;
}

void JKWDataCalendar::saveChanges() {
    _isSaving = true;
    Ref<NSData> text = calendarText();
    _writeCalendarData(text);
}

void JKWDataCalendar::_writeCalendarData(NSData*) { _wroteCalendarData(nullptr); }

void JKWDataCalendar::_wroteCalendarData(NSError* error) {
    if (error) {
        endSaveQuietly();
        reportSaveFailed(nullptr, error);
        return;
    }
    // The base version has to be named: a plain saveChanges() would come back to this class and
    // write without end.
    JKWSynchingCalendar::saveChanges();
}
