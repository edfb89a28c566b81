#pragma once
// Screens that can be written into a controller archive and rebuilt from it: a property-list
// dictionary holding the screen's class ("controllerClass") and its target, a database object
// ("targetEntity", "targetId") or any other property-list value ("target"). A navigation stack
// is an array of such dictionaries, bottom first. The saved navigation state and the sidebars
// keep their screens in this form.
//
// Only classes registered as restorable screens (VORN_REGISTER_RESTORABLE_SCREEN) are rebuilt:
// the class name comes from stored preferences, so any other name restores nothing.
#include "platform/UIKit/UIViewController.h"

class NSMutableDictionary;

inline constexpr NSString* ArchiveControllerClassKey = NS("controllerClass");
inline constexpr NSString* ArchiveTargetEntityKey = NS("targetEntity");
inline constexpr NSString* ArchiveTargetIdKey = NS("targetId");
inline constexpr NSString* ArchiveTargetKey = NS("target");

// What a view controller answers to take part in the archive, whatever its superclass.
class ArchivingViewControllerProtocol {
public:
    virtual ~ArchivingViewControllerProtocol() = default;
    // Restores from the archive, on a controller made by its class's default constructor; false
    // when the target cannot be restored (the controller is then dropped).
    virtual bool initWithArchiveDictionary(NSDictionary* archive);
    // The controller's archive, to which subclasses add their keys; null for a screen that must
    // not be archived.
    virtual Ref<NSMutableDictionary> archiveDictionary();
    // The name of the property that holds the screen's target; null for none.
    virtual NSString* objectPropertyNameForArchiveDictionary() { return nullptr; }
    // Whether the value (null for none) can be the screen's target. An archive comes from stored
    // preferences and may name any object or value; one of another kind restores no screen.
    virtual bool acceptsArchivedTarget(NSObject*) { return true; }
    // Optional: whether the screen answers setClearsSelectionOnViewWillAppear.
    virtual bool answersClearsSelectionOnViewWillAppear() const { return false; }
    virtual void setClearsSelectionOnViewWillAppear(bool) {}

private:
    UIViewController* archivedController();
};

class ArchivingViewController : public UIViewController, public ArchivingViewControllerProtocol {
    VORN_DECLARE_CLASS(ArchivingViewController)
public:
    // Controller archives of the controllers, in order, up to the first that answers null.
    static Ref<NSArray> archiveStateForViewControllers(NSArray* controllers);
    // Controllers restored from the archives (may be null), in order, up to the first that
    // yields none. Every restored screen but the last clears its selection when it appears.
    static Ref<NSArray> viewControllersFromArchiveState(NSArray* archives);
    // The restored controller, or null for an unknown or unregistered class or a target gone.
    static Ref<UIViewController> controllerFromArchiveDictionary(NSDictionary* archive);
    // "controllerClass" and the target keys of the controller.
    static Ref<NSMutableDictionary> targetPropertyArchiveDictionaryForController(UIViewController* controller);
    // YES when the target was restored or there was nothing to restore; NO when the archived
    // database object no longer exists or the screen takes no target of its kind.
    static bool setTargetPropertyFromArchiveDictionary_onController(NSDictionary* archive, UIViewController* controller);

    // The restorable screens, by class name.
    static bool registerRestorableScreen(Class* screenClass);
    static bool isRestorableScreenName(NSString* name);
};

// Registers the class, defined with VORN_DEFINE_CLASS in the same file, as a restorable screen.
#define VORN_REGISTER_RESTORABLE_SCREEN(Name)                         \
    VORN_LOAD_TIME_REGISTRATION_BEGIN                                 \
    [[maybe_unused]] static const bool vorn_restorable_##Name =       \
        ArchivingViewController::registerRestorableScreen(Name::classObject()); \
    VORN_LOAD_TIME_REGISTRATION_END
