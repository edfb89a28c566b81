#pragma once
// The list behind the font slice's family well. In family mode it lists the recommended
// families that are installed and then all families, each drawn in its base face; in face mode
// it lists the faces of one font's family, the base face first. The families and faces of the
// inspected objects carry a mark, and choosing a row gives every object of the parent slice
// that family or face at its own size.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"

// Keys of the pane's section and item dictionaries.
inline constexpr NSString* YJIFontInspectorDisplayNameKey = NS("displayName");
inline constexpr NSString* YJIFontInspectorItemsKey = NS("items");
inline constexpr NSString* YJIFontInspectorFontKey = NS("font");
inline constexpr NSString* YJIFontInspectorHasMultipleFacesKey = NS("hasMultipleFaces");
inline constexpr NSString* YJIFontInspectorIdentifierKey = NS("identifier");
inline constexpr NSString* YJIFontInspectorSelectedKey = NS("selected");
inline constexpr NSString* YJIFontInspectorIsBaseKey = NS("isBase");

class YJIFontInspectorPane : public YJISingleViewInspectorPane, public UITableViewDataSource, public UITableViewDelegate {
    VORN_DECLARE_CLASS(YJIFontInspectorPane)
public:
    YJIFontInspectorPane() = default;
    ~YJIFontInspectorPane() override;

    // The families offered first, when installed.
    static NSSet* recommendedFontFamilyNames();

    // Null for family mode.
    UIFont* showFacesOfFont() const { return _showFacesOfFont; }
    void setShowFacesOfFont(UIFont* font);
    // Null until built, or when there was nothing to build from.
    NSArray* sections() const { return _sections; }
    // Loads the view.
    UITableView* tableView() {
        view();
        return _tableView;
    }

    void setInspector(YJIInspector* inspector) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    void loadView() override;
    void viewWillAppear(bool animated) override;

    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView* tableView, NSInteger section) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_accessoryButtonTappedForRowWithIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    void _buildSections();
    // Marks the items of the inspected families or faces, without reloading the table.
    void _updateSectionItems();
    void _scrollFirstSelectedItemToVisible(bool animated);

private:
    NSArray* itemsOfSection(NSInteger section);
    NSMutableDictionary* itemAtIndexPath(NSIndexPath* indexPath);
    Ref<NSArray> inspectedObjectsOfParentSlice();

    Ref<UIFont> _showFacesOfFont;
    Ref<NSArray> _sections;
    Ref<UITableView> _tableView;
};
