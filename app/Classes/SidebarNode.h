#pragma once
// One row of the home sidebar: a built-in row (Projects, Contexts, Forecast...) or a favourite
// perspective. A row either builds a content screen from its controller state (a controller
// archive whose class is under "controllerStateClass"), drills down in the sidebar through a
// named operation of the home list, or both. Favourites are kept in the preferences as node
// archives; built-in rows are made anew at every load.
//
// A favourite takes its title and image from its perspective each time it is reloaded, and is
// valid only while that perspective exists (always while no database is open).
#include "foundation/Base/TQObject.h"

class NSDictionary;
class NSMutableDictionary;
class NSNumber;
class TQMPerspective;
class UIColor;
class UIImage;

inline constexpr NSString* SidebarNodeControllerStateClassKey = NS("controllerStateClass");

class SidebarNode : public TQObject {
    VORN_DECLARE_CLASS(SidebarNode)
public:
    SidebarNode();
    // Every field from its key of a node archive; keys of the wrong type count as absent.
    explicit SidebarNode(NSDictionary* archive);

    // "Perspectives.png" for null or a name without a file in the bundle folder
    // "PerspectiveImages"; else that file's image.
    static Ref<UIImage> builtInPerspectiveImageNamed(NSString* name);

    Ref<NSMutableDictionary> archiveDictionary();
    // A favourite takes its perspective's icon and name; a built-in row keeps its own.
    void reload();

    // Null without a badge operation; else the count of the delegate's list of that name.
    Ref<NSNumber> badgeNumber();
    Ref<UIColor> badgeColor();
    bool sidebarNodeIsValid();

    NSDictionary* controllerState() const { return _controllerState.get(); }
    void setControllerState(NSDictionary* state);
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    NSString* imageName() const { return _imageName.get(); }
    void setImageName(NSString* name);
    UIImage* image() const { return _image.get(); }
    NSString* badgeColorSelectorString() const { return _badgeColorSelectorString.get(); }
    void setBadgeColorSelectorString(NSString* name);
    NSString* badgeNumberSelectorString() const { return _badgeNumberSelectorString.get(); }
    void setBadgeNumberSelectorString(NSString* name);
    NSString* drillDownSelectorString() const { return _drillDownSelectorString.get(); }
    void setDrillDownSelectorString(NSString* name);
    bool showDisclosureIndicator() const { return _showDisclosureIndicator; }
    void setShowDisclosureIndicator(bool shows) { _showDisclosureIndicator = shows; }
    NSString* perspectiveIdentifier() const { return _perspectiveIdentifier.get(); }
    void setPerspectiveIdentifier(NSString* identifier);

private:
    TQMPerspective* _perspective();

    Ref<NSDictionary> _controllerState;
    Ref<NSString> _title;
    Ref<NSString> _imageName;
    Ref<NSString> _badgeColorSelectorString;
    Ref<NSString> _badgeNumberSelectorString;
    Ref<NSString> _drillDownSelectorString;
    bool _showDisclosureIndicator = false;
    Ref<NSString> _perspectiveIdentifier;
    Ref<UIImage> _image;
};
