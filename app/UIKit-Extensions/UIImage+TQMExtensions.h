#pragma once
// The small icons beside projects, folders and contexts: the kind of object, whether a context
// has a place and an arrival or departure alert, and a badge over the corner for an object on
// hold, completed or dropped. Badged icons are composed once and kept in a cache that may drop
// them; they are composed again when asked for after that. Main thread.
#include "platform/UIKit/UIImage.h"

class TQMContext;
class TQMFolder;
class TQMProjectInfo;

struct UIImage_TQMExtensions {
    // Null for a deleted or invalidated object and for anything but a context, folder or project
    // info. *blocked is set to NO first, then as imageForProject_blocked sets it.
    static Ref<UIImage> imageForModelObject(NSObject* object) { return imageForModelObject_blocked(object, nullptr); }
    static Ref<UIImage> imageForModelObject_blocked(NSObject* object, bool* blocked);
    // "badge-onhold.png", "badge-completed.png", "badge-dropped.png", or null for "active" and
    // anything else.
    static NSString* badgeImageNameForStatus(NSString* status);
    static Ref<UIImage> badgeImageForStatus(NSString* status);
    static Ref<UIImage> imageForFolder(TQMFolder* folder);
    static NSString* baseImageNameForProject(TQMProjectInfo* project);
    static Ref<UIImage> baseImageForProject(TQMProjectInfo* project);
    static Ref<UIImage> imageForProject(TQMProjectInfo* project) { return imageForProject_blocked(project, nullptr); }
    // *blocked: the project's task waits for a future start date or the project is on hold.
    static Ref<UIImage> imageForProject_blocked(TQMProjectInfo* project, bool* blocked);
    static NSString* baseImageNameForContext(TQMContext* context);
    static Ref<UIImage> baseImageForContext(TQMContext* context);
    static Ref<UIImage> imageForContext(TQMContext* context);
};

struct UIImage_TQMExtensionsPrivate {
    // The base image alone without a badge name; else the badge drawn over the base, 8 points
    // right and 8 points up, kept in the cache under "<base>;<badge>".
    static Ref<UIImage> imageForModelObjectWithBaseImageName_badgeImageName(NSString* baseImageName,
                                                                           NSString* badgeImageName);
};

// The nearby map's pin for a context, whatever its trigger.
Ref<UIImage> ContextAnnotationDotImage(TQMContext* context);
// The radius editor's centre mark.
Ref<UIImage> PointOfInterestDotImage();
// The map's region overlay of a context with an arrival or departure alert; null without one.
Ref<UIImage> NearbyContextOverlayImage(TQMContext* context);
