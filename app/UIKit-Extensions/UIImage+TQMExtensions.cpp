/*
 * Chooses an icon in two steps: an object's kind and state give a base image name and perhaps a
 * badge name, and one composing function turns the names into an image. That function returns the
 * plain base when there is no badge, and otherwise looks for the pair in a shared cache before
 * drawing it. The general entry point checks the object and sends it on by type. The map images at
 * the end are lookups by name that use neither badges nor this cache.
 */
#include "app/UIKit-Extensions/UIImage+TQMExtensions.h"

#include "app/Nearby/LocationManager.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSCache.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIGraphics.h"

namespace {

constexpr CGFloat BadgeOffset = 8;

// Made on first use; leakRef gives up the reference that would release it, so the cache lasts as
// long as the process.
NSCache* composedImages() {
    static NSCache* const cache = make<NSCache>().leakRef();
    return cache;
}

// A missing value, or one that is not a number, counts as false.
bool boolForKey(NSObject* object, NSString* key) {
    Ref<NSNumber> value = cast<NSNumber>(object->valueForKey(key));
    return value && value->boolValue();
}

Ref<NSString> statusOf(NSObject* object) { return cast<NSString>(object->valueForKey(TQMStatusKey)); }

}  // namespace

Ref<UIImage> UIImage_TQMExtensions::imageForModelObject_blocked(NSObject* object, bool* blocked) {
    // Cleared ahead of every return, so a flag left true by an earlier call does not survive for a
    // context, a folder or a rejected object.
    if (blocked)
        *blocked = false;
    auto* modelObject = cast<TQMObject>(object);
    if (!modelObject || modelObject->hasBeenDeletedOrInvalidated())
        return nullptr;
    if (auto* context = cast<TQMContext>(object))
        return imageForContext(context);
    if (auto* folder = cast<TQMFolder>(object))
        return imageForFolder(folder);
    if (auto* project = cast<TQMProjectInfo>(object))
        return imageForProject_blocked(project, blocked);
    return nullptr;
}

NSString* UIImage_TQMExtensions::badgeImageNameForStatus(NSString* status) {
    if (!status)
        return nullptr;
    if (status->isEqual(TQMStatusInactive))
        return NS("badge-onhold.png");
    if (status->isEqual(TQMStatusDone))
        return NS("badge-completed.png");
    if (status->isEqual(TQMStatusDropped))
        return NS("badge-dropped.png");
    return nullptr;
}

Ref<UIImage> UIImage_TQMExtensions::badgeImageForStatus(NSString* status) {
    NSString* name = badgeImageNameForStatus(status);
    return name ? UIImage::imageNamed(name) : nullptr;
}

Ref<UIImage> UIImage_TQMExtensions::imageForFolder(TQMFolder* folder) {
    if (!folder)
        return nullptr;
    // Folders go by their effective state rather than their own status, so the dropped badge is
    // the only one they can get. A folder with no value for the key reads as false and is badged
    // too.
    NSString* badge = boolForKey(folder, TQMEffectiveActiveKey) ? nullptr : NS("badge-dropped.png");
    return UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(NS("Folder.png"), badge);
}

NSString* UIImage_TQMExtensions::baseImageNameForProject(TQMProjectInfo* project) {
    // A null project falls through to the ordinary name, so the result is never null.
    if (project && boolForKey(project, TQMContainsSingletonActionsKey))
        return NS("Project-Singleton.png");
    return NS("Project.png");
}

Ref<UIImage> UIImage_TQMExtensions::baseImageForProject(TQMProjectInfo* project) {
    return UIImage::imageNamed(baseImageNameForProject(project));
}

Ref<UIImage> UIImage_TQMExtensions::imageForProject_blocked(TQMProjectInfo* project, bool* blocked) {
    if (!project)
        return nullptr;
    Ref<NSString> status = statusOf(project);
    // The flag is separate from the icon: an inactive project is both blocked and badged, while
    // one whose task waits for its start date is blocked without getting a badge for it.
    if (blocked) {
        TQMTask* task = project->task();
        *blocked = (task && boolForKey(task, TQMBlockedByFutureStartDateKey)) ||
                   (status && status->isEqual(TQMStatusInactive));
    }
    return UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(
        baseImageNameForProject(project), badgeImageNameForStatus(status));
}

NSString* UIImage_TQMExtensions::baseImageNameForContext(TQMContext* context) {
    // An alert icon needs reminders switched on, a fixed place and a trigger. If one is lacking,
    // the location type alone decides: an arriving context at a fixed place shows
    // "Context-Entering.png", and "Context-Location.png" once reminders are off.
    if (LocationManager::locationRemindersEnabled() && isFixedLocationType(context)) {
        switch (locationNotificationTrigger(context)) {
        case TQMContextLocationNotificationTriggerArriving: return NS("Context-Entering.png");
        case TQMContextLocationNotificationTriggerLeaving: return NS("Context-Leaving.png");
        default: break;
        }
    }
    switch (locationType(context)) {
    case TQMContextLocationTypeNone: return NS("Context.png");
    case TQMContextLocationTypeAlwaysHere: return NS("Context-Always.png");
    default: return NS("Context-Location.png");
    }
}

Ref<UIImage> UIImage_TQMExtensions::baseImageForContext(TQMContext* context) {
    return UIImage::imageNamed(baseImageNameForContext(context));
}

Ref<UIImage> UIImage_TQMExtensions::imageForContext(TQMContext* context) {
    if (!context)
        return nullptr;
    return UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(
        baseImageNameForContext(context), badgeImageNameForStatus(statusOf(context)));
}

Ref<UIImage> UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(
    NSString* baseImageName, NSString* badgeImageName) {
    Ref<UIImage> base = UIImage::imageNamed(baseImageName);
    if (!badgeImageName)
        return base;
    // Both names are needed, as one base can carry different badges; a dropped folder is kept
    // under "Folder.png;badge-dropped.png".
    Ref<NSString> key = NSString::stringWithFormat(NS("%@;%@"), baseImageName, badgeImageName);
    if (Ref<UIImage> cached = cast<UIImage>(composedImages()->objectForKey(key)))
        return cached;
    // The base supplies the canvas size, so without it the function leaves before a context is
    // opened.
    if (!base)
        return nullptr;
    Ref<UIImage> badge = UIImage::imageNamed(badgeImageName);
    const CGSize size = base->size();
    // Not opaque, so the icon's surroundings stay transparent; scale 0 stands for the main
    // screen's scale.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    base->drawInRect(CGRectMake(0, 0, size.width, size.height));
    // The badge is stretched to the base's size and then shifted, with y growing downwards. On a
    // 32 by 32 base it goes to (8, -8, 32, 32), and its top 8 and right 8 points fall off the
    // canvas.
    if (badge)
        badge->drawInRect(CGRectMake(BadgeOffset, -BadgeOffset, size.width, size.height));
    Ref<UIImage> composed = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // A null result is not stored, so the next call tries to draw again.
    if (composed)
        composedImages()->setObject_forKey(composed, key);
    return composed;
}

Ref<UIImage> ContextAnnotationDotImage(TQMContext*) { return UIImage::imageNamed(NS("LocationDot-PointOfInterest.png")); }

Ref<UIImage> PointOfInterestDotImage() { return UIImage::imageNamed(NS("LocationDot-PointOfInterest.png")); }

// Unlike baseImageNameForContext, this asks neither whether reminders are on nor whether the place
// is fixed; the trigger alone decides.
Ref<UIImage> NearbyContextOverlayImage(TQMContext* context) {
    switch (locationNotificationTrigger(context)) {
    case TQMContextLocationNotificationTriggerArriving:
        return UIImage::imageNamed(NS("NearbyContextOverlay-Entering.png"));
    case TQMContextLocationNotificationTriggerLeaving:
        return UIImage::imageNamed(NS("NearbyContextOverlay-Exiting.png"));
    default: return nullptr;
    }
}
