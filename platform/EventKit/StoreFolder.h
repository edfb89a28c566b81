#pragma once
// The files of the calendar store: one property list per calendar ("<name>.calendar") and the
// settings, in one folder of the application's container that other programs write as well.
// Writes replace a file whole (temporary file, flush, rename), so a reader sees the old file or
// the new one. A file that cannot be read is moved aside under a ".corrupt" name and logged,
// never written over; the store goes on without it.
#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/EventKit/EKCalendar.h"
#include "platform/Foundation/NSError.h"

namespace vorn_eventkit {

struct CalendarFile {
    std::string name;
    Ref<NSDictionary> contents;
    Ref<EKCalendar> calendar;
};
using CalendarFiles = std::vector<CalendarFile>;

class StoreFolder {
public:
    // "Library/Calendars" in the application's container.
    static std::string defaultPath();
    explicit StoreFolder(std::string path) : _path(std::move(path)) {}

    const std::string& path() const { return _path; }
    // Makes the folder (mode 0700) when it is missing.
    bool makeFolder(Ref<NSError>* outError) const;
    // Every readable calendar, in the order of the files' names.
    std::shared_ptr<const CalendarFiles> readCalendars();
    // The dictionary in the named file; null when there is none or it cannot be read.
    Ref<NSDictionary> readDictionary(const std::string& name);
    Ref<NSDictionary> readSettings() { return readDictionary(settingsName()); }
    // Replaces the named file with the dictionary as an XML property list.
    bool writeDictionary(const std::string& name, NSDictionary* contents, Ref<NSError>* outError);
    // Whether the named file is the one this folder object wrote last (a change that is ours).
    bool isOwnWrite(const std::string& name) const;

    static std::string settingsName();
    static bool isCalendarFileName(const std::string& name);

private:
    struct Stamp {
        ino_t inode;
        long long modified;
        off_t size;
        bool operator==(const Stamp&) const = default;
    };
    static bool stampOf(const std::string& path, Stamp* stamp);

    const std::string _path;
    mutable std::mutex _lock;
    std::map<std::string, Stamp> _written;
};

}  // namespace vorn_eventkit
