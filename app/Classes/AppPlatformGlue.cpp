#include "app/Classes/AppPlatformGlue.h"

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"

const std::function<void()>& AppSharedExpirationHandler() {
    static const std::function<void()> handler = [] { NSLog(NS("Background task expired; about to be terminated.")); };
    return handler;
}

void AppRemoveOldBackgroundTaskLogs(NSString* folder) {
    // The default is the container's own Documents folder, never the user's home: the sweep
    // removes what it matches, and only what this application wrote is its to remove.
    Ref<NSString> path = folder ? Ref<NSString>(folder) : ApplicationContainerPath(ApplicationContainerFolder::Documents);
    NSFileManager* files = NSFileManager::defaultManager();
    Ref<NSArray> names = files->contentsOfDirectoryAtPath_error(path.get(), nullptr);
    if (!names)
        return;
    for (NSObject* entry : *names) {
        auto* name = cast<NSString>(entry);
        if (!name || !name->hasPrefix(NS("BackgroundTasks ")) || !name->hasSuffix(NS(".log")))
            continue;
        Ref<NSString> logPath = stringByAppendingPathComponent(path.get(), name);
        // A log is a file; a folder of that name is someone's data, not an old log.
        Ref<NSDictionary> attributes = files->attributesOfItemAtPath_error(logPath.get(), nullptr);
        if (!attributes || NSFileTypeDirectory->isEqual(attributes->objectForKey(NSFileType)))
            continue;
        Ref<NSError> error;
        if (!files->removeItemAtPath_error(logPath.get(), &error))
            NSLog(NS("Couldn't remove log file at path \"%@\": %@"), logPath.get(), error.get());
    }
}
