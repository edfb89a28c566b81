/*
 * Loads and saves property lists in one folder and remembers a stamp of what it wrote, so that a
 * later change notice can be told apart from another program's write. readCalendars lists and
 * sorts the calendar files and passes them through readDictionary, which moves unparsable ones
 * aside. writeDictionary serialises, makes the folder, replaces the file and records its stamp
 * under the lock; isOwnWrite compares that stamp with the file now on disk.
 */
#include "platform/EventKit/StoreFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/FileMoveAside.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

namespace vorn_eventkit {

std::string StoreFolder::defaultPath() {
    return ApplicationContainerPath(ApplicationContainerFolder::Root)->UTF8String() + "/Library/Calendars";
}

std::string StoreFolder::settingsName() {
    return SettingsFileName->UTF8String();
}

// The name must be longer than the extension and must not start with a dot, so "Work.calendar"
// passes while ".calendar" and "Settings.plist" do not.
bool StoreFolder::isCalendarFileName(const std::string& name) {
    static const std::string extension = "." + CalendarFileExtension->UTF8String();
    return name.size() > extension.size() && name[0] != '.' &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// Creates the path one level at a time, because mkdir does not make missing parents: "/a/b" tries
// "/a", then "/a/b". Levels that already exist are passed over through EEXIST.
bool StoreFolder::makeFolder(Ref<NSError>* outError) const {
    std::string partial;
    // Starting after the first character keeps a leading slash from yielding an empty first level.
    size_t from = 1;
    for (;;) {
        size_t slash = _path.find('/', from);
        partial = _path.substr(0, slash);
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            if (outError)
                *outError = NSError::errorWithDomain_code_userInfo(
                    NSPOSIXErrorDomain, errno,
                    NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(partial).get(),
                                                              NSFilePathErrorKey)
                        .get());
            return false;
        }
        if (slash == std::string::npos)
            return true;
        from = slash + 1;
    }
}

// A folder that cannot be opened gives an empty list, not null.
std::shared_ptr<const CalendarFiles> StoreFolder::readCalendars() {
    auto files = std::make_shared<CalendarFiles>();
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(_path.c_str())) {
        while (dirent* entry = ::readdir(folder))
            if (isCalendarFileName(entry->d_name))
                names.emplace_back(entry->d_name);
        ::closedir(folder);
    }
    // readdir promises no order; sorting keeps the calendars in the same order from one read to
    // the next.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Ref<NSDictionary> contents = readDictionary(name);
        if (!contents)
            continue;
        Ref<EKCalendar> calendar = EKCalendar::calendarWithStoreDictionary(contents.get());
        if (!calendar) {
            NSLog(NS("EKEventStore: the calendar file %s names no calendar; left out"), name.c_str());
            continue;
        }
        files->push_back({name, contents, calendar});
    }
    return files;
}

Ref<NSDictionary> StoreFolder::readDictionary(const std::string& name) {
    Ref<NSString> path = NSString::stringWithUTF8String(_path + "/" + name);
    Ref<NSError> error;
    Ref<NSData> data = NSData::dataWithContentsOfFile_options_error(path.get(), 0, &error);
    // A file that is missing or cannot be opened is left where it is, without a log line. Moving
    // aside is for data that was read but is no dictionary.
    if (!data)
        return nullptr;
    Ref<NSError> parseError;
    id contents = NSPropertyListSerialization::propertyListWithData_options_format_error(data.get(), 0, nullptr,
                                                                                          &parseError);
    if (auto* dictionary = cast<NSDictionary>(contents))
        return dictionary;
    Ref<NSString> aside = moveFileAside(path->UTF8String());
    // parseError is null when the list parsed well but its top value is something else, such as an
    // array.
    NSLog(NS("EKEventStore: cannot read %@ (%@); kept as %@"), path.get(),
          parseError ? parseError->localizedDescription().get() : NS("it holds no dictionary"),
          aside ? aside.get() : NS("(could not be moved)"));
    return nullptr;
}

bool StoreFolder::writeDictionary(const std::string& name, NSDictionary* contents, Ref<NSError>* outError) {
    // Serialising comes first, so contents that cannot be written as a property list leave the old
    // file untouched.
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        contents, NSPropertyListXMLFormat_v1_0, 0, outError);
    if (!data || !makeFolder(outError))
        return false;
    const std::string path = _path + "/" + name;
    // The lock spans both the replacement and the recording of its stamp. A thread in isOwnWrite
    // that already sees the new file waits here until the matching stamp is stored.
    std::lock_guard guard(_lock);
    if (!data->writeToFile_options_error(NSString::stringWithUTF8String(path).get(), NSDataWritingAtomic, outError))
        return false;
    Stamp stamp;
    // Failing to take the stamp does not fail the write; the file then merely counts as someone
    // else's.
    if (stampOf(path, &stamp))
        _written[name] = stamp;
    return true;
}

bool StoreFolder::isOwnWrite(const std::string& name) const {
    Stamp stamp;
    // The stamp is taken before the lock, and a file that has since been removed is not an own
    // write.
    if (!stampOf(_path + "/" + name, &stamp))
        return false;
    std::lock_guard guard(_lock);
    auto written = _written.find(name);
    return written != _written.end() && written->second == stamp;
}

// Inode, modification time in nanoseconds and size together identify one written version: 2 s and
// 5 ns become 2000000005. A replacement by rename brings another inode even if the size is equal.
bool StoreFolder::stampOf(const std::string& path, Stamp* stamp) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return false;
    *stamp = {status.st_ino, static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec,
              status.st_size};
    return true;
}

}  // namespace vorn_eventkit
