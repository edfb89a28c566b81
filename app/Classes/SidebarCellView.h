#pragma once
// The row of the sidebar lists (home, library, perspectives): a label that changes look with the
// row's highlight, hairlines above and below, and the accessories the lists give it: a star that
// adds the row's perspective to the home list or takes it off, and a disclosure button that
// drills down into the row's object.
#include "platform/UIKit/UITableViewCell.h"

class OutlineNode;
class VornLabel;

class SidebarCellView : public UITableViewCell {
    VORN_DECLARE_CLASS(SidebarCellView)
public:
    static constexpr CGFloat ImageWidth = 32;

    SidebarCellView(UITableViewCellStyle style, NSString* reuseIdentifier);

    UIView* topLine() const { return _topLine.get(); }
    UIView* bottomLine() const { return _bottomLine.get(); }
    // The row's text: everything that sets the row's title sets this label.
    VornLabel* vornLabel() const { return _vornLabel.get(); }
    OutlineNode* outlineNode() const { return _outlineNode.get(); }
    void setOutlineNode(OutlineNode* node);
    NSString* perspectiveIdentifier() const { return _perspectiveIdentifier.get(); }
    void setPerspectiveIdentifier(NSString* identifier);

    // The star, on when the home list has a row for the cell's perspective, as the accessory and
    // the editing accessory.
    void setPerspectiveAccessory();
    // Actions (sent by name).
    void toggleFavorite();
    void drillDown();

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    Ref<UIView> _topLine;
    Ref<UIView> _bottomLine;
    Ref<VornLabel> _vornLabel;
    Ref<OutlineNode> _outlineNode;
    Ref<NSString> _perspectiveIdentifier;
};
