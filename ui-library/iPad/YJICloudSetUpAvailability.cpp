/*
 * Asks the platform for the application's default cloud container and reports whether one came
 * back.
 */
#include "ui-library/iPad/YJICloudSetUpAvailability.h"

#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSURL.h"

bool YJICanPromptForCloudAccess() {
    return NSFileManager::defaultManager()->URLForUbiquityContainerIdentifier(nullptr) != nullptr;
}
