/*
 * Turns a dictionary archive into a sidebar row and back, and works out the title, image, badge
 * and validity the row shows. A row with a perspective identifier gets its title and image through
 * reload(), which looks the perspective up in the application delegate's editing context; a row
 * without one keeps what its setters were given. Badges are worked out at each request by matching
 * the stored names against fixed strings, so they follow the delegate's current lists. Strings are
 * copied on the way in, and without a delegate or an open context the lookups fall back instead of
 * failing.
 */
#include "app/Classes/SidebarNode.h"

#include "app/Classes/AppController.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMPerspective.h"
#include "model/TQMPerspectiveWrapper.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(SidebarNode, TQObject)

namespace {

inline constexpr NSString* PerspectiveIdentifierKey = NS("perspectiveIdentifier");
inline constexpr NSString* TitleKey = NS("title");
inline constexpr NSString* ImageNameKey = NS("imageName");
inline constexpr NSString* BadgeNumberSelectorKey = NS("badgeNumberSelector");
inline constexpr NSString* BadgeColorSelectorKey = NS("badgeColorSelector");
inline constexpr NSString* ControllerStateKey = NS("controllerState");
inline constexpr NSString* DrillDownSelectorKey = NS("drillDownSelector");
inline constexpr NSString* ShowDisclosureIndicatorKey = NS("showDisclosureIndicator");
inline constexpr NSString* DefaultPerspectiveImageName = NS("Perspectives.png");

// Null and NSNull both count as no value, so null against NSNull is equal, while null against a
// real string is not. The setters use this to skip work when nothing changes.
bool sameString(NSString* a, NSString* b) {
    auto isNone = [](NSString* s) { return !s || static_cast<NSObject*>(s) == NSNull::null(); };
    if (isNone(a) || isNone(b))
        return isNone(a) && isNone(b);
    return a->isEqual(b);
}

// A copy keeps the row's text fixed even if the caller passed a mutable string and edits it later.
Ref<NSString> copied(NSString* string) { return string ? cast<NSString>(string->copy()) : nullptr; }

// The lists a badge may count, by the name a node stores.
Ref<NSArray> badgeList(AppController* app, NSString* name) {
    if (name->isEqual(NS("forecastTasks")))
        return app->forecastTasks();
    if (name->isEqual(NS("flaggedTasks")))
        return app->flaggedTasks();
    // An unknown name gives null here, which badgeNumber() turns into a count of 0, not into a
    // missing badge.
    return nullptr;
}

}  // namespace

SidebarNode::SidebarNode() = default;

SidebarNode::SidebarNode(NSDictionary* archive) {
    auto string = [archive](NSString* key) { return cast<NSString>(archive->objectForKey(key)); };
    setTitle(string(TitleKey));
    setImageName(string(ImageNameKey));
    setBadgeNumberSelectorString(string(BadgeNumberSelectorKey));
    setBadgeColorSelectorString(string(BadgeColorSelectorKey));
    setControllerState(cast<NSDictionary>(archive->objectForKey(ControllerStateKey)));
    setDrillDownSelectorString(string(DrillDownSelectorKey));
    auto* disclosure = cast<NSNumber>(archive->objectForKey(ShowDisclosureIndicatorKey));
    _showDisclosureIndicator = disclosure && disclosure->boolValue();
    // The identifier goes last because its setter runs reload(), which writes title and image. Set
    // earlier, the perspective's name would be overwritten by setTitle() above, with null when the
    // archive has no title.
    setPerspectiveIdentifier(string(PerspectiveIdentifierKey));
}

Ref<UIImage> SidebarNode::builtInPerspectiveImageNamed(NSString* name) {
    if (name) {
        // Only a file that the bundle folder holds: the name comes from the database.
        Ref<NSArray> paths =
            NSBundle::mainBundle()->pathsForResourcesOfType_inDirectory(NS("png"), NS("PerspectiveImages"));
        // Names are compared without folder and extension, so a path ending in "Work.png" matches
        // "Work". A match whose file cannot be loaded does not end the search, and with no usable
        // match the default image below is used.
        for (NSUInteger index = 0; paths && index < paths->count(); ++index) {
            auto* path = cast<NSString>(paths->objectAtIndex(index));
            if (path && stringByDeletingPathExtension(lastPathComponent(path).get())
                            ->isEqual(name))
                if (Ref<UIImage> image = UIImage::imageWithContentsOfFile(path))
                    return image;
        }
    }
    return UIImage::imageNamed(DefaultPerspectiveImageName);
}

Ref<NSMutableDictionary> SidebarNode::archiveDictionary() {
    Ref<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
    // A favourite stores its identifier in place of title and image, since both are taken from the
    // perspective again on loading.
    if (_perspectiveIdentifier) {
        archive->setObject_forKey(_perspectiveIdentifier.get(), PerspectiveIdentifierKey);
    } else {
        archive->setObject_forKey(_title ? _title.get() : NS(""), TitleKey);
        archive->setObject_forKey(_imageName ? _imageName.get() : NS(""), ImageNameKey);
    }
    // The two badge names are written as a pair: a row that has just one of them writes neither.
    if (_badgeNumberSelectorString && _badgeColorSelectorString) {
        archive->setObject_forKey(_badgeNumberSelectorString.get(), BadgeNumberSelectorKey);
        archive->setObject_forKey(_badgeColorSelectorString.get(), BadgeColorSelectorKey);
    }
    if (_controllerState)
        archive->setObject_forKey(_controllerState.get(), ControllerStateKey);
    if (_drillDownSelectorString)
        archive->setObject_forKey(_drillDownSelectorString.get(), DrillDownSelectorKey);
    // Written only when true; the archive constructor reads a missing key as false.
    if (_showDisclosureIndicator)
        archive->setObject_forKey(NSNumber::numberWithBool(true), ShowDisclosureIndicatorKey);
    return archive;
}

// Looks the perspective up afresh at each call and keeps no pointer to it. Null can mean no
// delegate, no open context, no identifier or no such perspective, so callers that must tell these
// apart check first.
TQMPerspective* SidebarNode::_perspective() {
    AppController* app = AppController_Common::appController();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    if (!context || !_perspectiveIdentifier)
        return nullptr;
    return TQMPerspectiveWrapper::perspectiveWrapperForEditingContext(context)->perspectiveForKey(
        _perspectiveIdentifier.get());
}

// A snapshot: a later rename of the perspective shows only after another call. When the
// perspective is not found, the row gets the default image and an empty title. _imageName is left
// alone, so it does not describe the image of a favourite.
void SidebarNode::reload() {
    if (!_perspectiveIdentifier)
        return;
    TQMPerspective* perspective = _perspective();
    _image = builtInPerspectiveImageNamed(perspective ? perspective->iconNameInBundle() : nullptr);
    NSString* name = perspective ? perspective->name() : nullptr;
    _title = name ? copied(name) : Ref<NSString>(NS(""));
}

// Null means no badge at all, while 0 is a real answer: three flagged tasks give 3, and an empty
// or unknown list gives 0.
Ref<NSNumber> SidebarNode::badgeNumber() {
    AppController* app = AppController_Common::appController();
    if (!_badgeNumberSelectorString || !app)
        return nullptr;
    Ref<NSArray> list = badgeList(app, _badgeNumberSelectorString.get());
    return NSNumber::numberWithUnsignedInteger(list ? list->count() : 0);
}

Ref<UIColor> SidebarNode::badgeColor() {
    if (!_badgeColorSelectorString)
        return nullptr;
    // This colour needs no delegate, so it is tested before the delegate is fetched.
    if (_badgeColorSelectorString->isEqual(NS("normalBadgeColor")))
        return UIColor_VornExtensions::normalBadgeColor();
    AppController* app = AppController_Common::appController();
    if (app && _badgeColorSelectorString->isEqual(NS("forecastBadgeColor")))
        return app->forecastBadgeColor();
    return nullptr;
}

bool SidebarNode::sidebarNodeIsValid() {
    if (!_perspectiveIdentifier)
        return true;
    // Without a context _perspective() is null for every identifier, so this test must come first;
    // otherwise all favourites would count as invalid while no database is open.
    AppController* app = AppController_Common::appController();
    if (!app || !app->editingContext())
        return true;
    return _perspective() != nullptr;
}

// The dictionary is held, not copied as the strings are, so later changes to a mutable one show
// through.
void SidebarNode::setControllerState(NSDictionary* state) { _controllerState = state; }
void SidebarNode::setTitle(NSString* title) { _title = copied(title); }

void SidebarNode::setImageName(NSString* name) {
    // An unchanged name keeps the present image, even one that reload() has put there since.
    if (sameString(_imageName.get(), name))
        return;
    _imageName = copied(name);
    _image = name ? UIImage::imageNamed(name) : nullptr;
}

void SidebarNode::setBadgeColorSelectorString(NSString* name) { _badgeColorSelectorString = copied(name); }
void SidebarNode::setBadgeNumberSelectorString(NSString* name) { _badgeNumberSelectorString = copied(name); }
void SidebarNode::setDrillDownSelectorString(NSString* name) { _drillDownSelectorString = copied(name); }

void SidebarNode::setPerspectiveIdentifier(NSString* identifier) {
    // Setting the same identifier again does not refresh the row; call reload() for that. Clearing
    // it leaves the last title and image in place, because reload() returns at once without an
    // identifier.
    if (sameString(_perspectiveIdentifier.get(), identifier))
        return;
    _perspectiveIdentifier = copied(identifier);
    reload();
}
