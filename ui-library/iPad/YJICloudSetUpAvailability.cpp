#include "ui-library/iPad/YJICloudSetUpAvailability.h"

#include "platform/Foundation/NSFileManager.h"

bool YJICanPromptForCloudAccess() {
    return NSFileManager::defaultManager()->URLForUbiquityContainerIdentifier(nullptr) != nullptr;
}
