/*
 * Turns view controllers into dictionaries and back, and keeps the set of class names that may be
 * rebuilt. Writing goes through each screen's virtual archiveDictionary, whose default stores the
 * class and the target. Reading checks the class name against the set, creates the instance, then
 * lets the screen's initWithArchiveDictionary load its target. A class therefore has to be
 * registered before its archive is read; the set is shared by the whole process and guarded by a
 * mutex.
 */
#include "app/Classes/ArchivingViewController.h"

#include <mutex>
#include <set>
#include <string>

#include "app/Classes/AppController.h"
#include "foundation/OpenStepExtensions/NSMutableDictionary+TQExtensions.h"
#include "model/TQMEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNull.h"

namespace {

// The transparent comparator lets a lookup take other string types without building a std::string
// key.
struct RestorableScreens {
    std::mutex lock;
    std::set<std::string, std::less<>> names;
};

// Built on first use, because registration runs from static initialisers in other source files,
// whose order relative to this one is not fixed. A namespace-scope object could be used before its
// constructor had run.
RestorableScreens& restorableScreens() {
    static RestorableScreens screens;
    return screens;
}

}  // namespace

// Casts across from the protocol to the controller class, two unrelated bases of one object; null
// when the object is no UIViewController.
UIViewController* ArchivingViewControllerProtocol::archivedController() {
    return dynamic_cast<UIViewController*>(this);
}

bool ArchivingViewControllerProtocol::initWithArchiveDictionary(NSDictionary* archive) {
    return ArchivingViewController::setTargetPropertyFromArchiveDictionary_onController(archive, archivedController());
}

Ref<NSMutableDictionary> ArchivingViewControllerProtocol::archiveDictionary() {
    return ArchivingViewController::targetPropertyArchiveDictionaryForController(archivedController());
}

// The true result lets the registration macro initialise a static constant with the call.
// Registering a name twice leaves the set as it was.
bool ArchivingViewController::registerRestorableScreen(Class* screenClass) {
    RestorableScreens& screens = restorableScreens();
    std::lock_guard<std::mutex> hold(screens.lock);
    screens.names.insert(screenClass->name());
    return true;
}

bool ArchivingViewController::isRestorableScreenName(NSString* name) {
    if (!name)
        return false;
    RestorableScreens& screens = restorableScreens();
    std::lock_guard<std::mutex> hold(screens.lock);
    return screens.names.count(name->UTF8String()) > 0;
}

Ref<NSMutableDictionary> ArchivingViewController::targetPropertyArchiveDictionaryForController(UIViewController* controller) {
    Ref<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
    archive->setObject_forKey(controller->objectClass()->nameString().get(), ArchiveControllerClassKey);
    auto* archiving = dynamic_cast<ArchivingViewControllerProtocol*>(controller);
    NSString* property = archiving ? archiving->objectPropertyNameForArchiveDictionary() : nullptr;
    if (!property)
        return archive;
    // Without an open editing context the archive stays at the class alone, even for a target that
    // is a plain value.
    AppController* application = AppController_Common::appController();
    if (!application || !application->editingContext())
        return archive;
    id value = controller->valueForKey(property);
    // A database object is stored as entity name and primary key, from which it can be fetched
    // again; one without an object ID adds no target keys.
    if (auto* object = cast<VYVObject>(value.get())) {
        if (VYVObjectID* objectID = object->objectID()) {
            archive->setObject_forKey(objectID->entity()->name(), ArchiveTargetEntityKey);
            archive->setObject_forKey(objectID->primaryKey(), ArchiveTargetIdKey);
        }
        return archive;
    }
    setObject_forKey_defaultObject(archive.get(), value.get(), ArchiveTargetKey, nullptr);
    return archive;
}

bool ArchivingViewController::setTargetPropertyFromArchiveDictionary_onController(NSDictionary* archive,
                                                                                 UIViewController* controller) {
    auto* archiving = dynamic_cast<ArchivingViewControllerProtocol*>(controller);
    NSString* property = archiving ? archiving->objectPropertyNameForArchiveDictionary() : nullptr;
    if (!property)
        return true;
    id value;
    // An entity name in the archive chooses the database path; otherwise the value under the plain
    // target key is used, null when there is none.
    if (auto* entityName = cast<NSString>(archive->objectForKey(ArchiveTargetEntityKey))) {
        AppController* application = AppController_Common::appController();
        TQMEditingContext* context = application ? application->editingContext() : nullptr;
        VYVEntity* entity = context ? VYVEntity_VYVEditingContext::entityForName_inEditingContext(entityName, context) : nullptr;
        NSObject* primaryKey = archive->objectForKey(ArchiveTargetIdKey);
        if (!entity || !primaryKey)
            return false;
        Ref<VYVObjectID> objectID = make<VYVObjectID>(entity, primaryKey);
        value = context->fetchObjectWithObjectID_error(objectID.get(), nullptr);
        if (!value || value.get() == NSNull::null())
            return false;
    } else {
        value = archive->objectForKey(ArchiveTargetKey);
    }
    // Asked before the property is set, so a refused value does not reach the screen. The
    // archiving pointer cannot be null here, since the property name was obtained through it.
    if (!archiving->acceptsArchivedTarget(value.get()))
        return false;
    controller->setValue_forKey(value.get(), property);
    return true;
}

Ref<UIViewController> ArchivingViewController::controllerFromArchiveDictionary(NSDictionary* archive) {
    auto* name = archive ? cast<NSString>(archive->objectForKey(ArchiveControllerClassKey)) : nullptr;
    // Checked before the runtime is asked for the class, so a stored string cannot create an
    // instance of an unregistered class.
    if (!isRestorableScreenName(name))
        return nullptr;
    Class* screenClass = Class::named(name);
    Ref<UIViewController> controller = screenClass ? cast<UIViewController>(screenClass->createInstance()) : nullptr;
    auto* archiving = dynamic_cast<ArchivingViewControllerProtocol*>(controller.get());
    if (!archiving || !archiving->initWithArchiveDictionary(archive))
        return nullptr;
    return controller;
}

Ref<NSArray> ArchivingViewController::archiveStateForViewControllers(NSArray* controllers) {
    Ref<NSMutableArray> archives = NSMutableArray::array();
    for (NSUInteger index = 0; controllers && index < controllers->count(); ++index) {
        auto* archiving = dynamic_cast<ArchivingViewControllerProtocol*>(controllers->objectAtIndex(index));
        Ref<NSMutableDictionary> archive = archiving ? archiving->archiveDictionary() : nullptr;
        // Stops instead of skipping: a gap would put the screens above it on top of the wrong
        // neighbour.
        if (!archive)
            break;
        archives->addObject(archive.get());
    }
    return archives;
}

Ref<NSArray> ArchivingViewController::viewControllersFromArchiveState(NSArray* archives) {
    Ref<NSMutableArray> controllers = NSMutableArray::array();
    for (NSUInteger index = 0; archives && index < archives->count(); ++index) {
        Ref<UIViewController> controller =
            controllerFromArchiveDictionary(cast<NSDictionary>(archives->objectAtIndex(index)));
        if (!controller)
            break;
        controllers->addObject(controller.get());
    }
    // A second pass, because which screen is last is known only once restoring has stopped. With
    // three restored, indexes 0 and 1 get true (1 < 3, 2 < 3) and index 2 gets false (3 < 3
    // fails).
    for (NSUInteger index = 0; index < controllers->count(); ++index) {
        auto* archiving = dynamic_cast<ArchivingViewControllerProtocol*>(controllers->objectAtIndex(index));
        if (archiving && archiving->answersClearsSelectionOnViewWillAppear())
            archiving->setClearsSelectionOnViewWillAppear(index + 1 < controllers->count());
    }
    return controllers;
}

VORN_DEFINE_CLASS(ArchivingViewController, UIViewController)
