#pragma once
// The row of a node nested in a section (a project or sub-folder inside a folder): a section
// header filling the cell, scrolling beneath the table's pinned band like any other row.
#include "app/Controllers/OutlineSubview.h"
#include "platform/UIKit/UITableViewCell.h"

class OutlineNode;
class SectionHeaderView;

class SectionHeaderCell : public UITableViewCell, public OutlineSubview {
    VORN_DECLARE_CLASS(SectionHeaderCell)
public:
    SectionHeaderCell(UITableViewCellStyle style, NSString* reuseIdentifier);

    bool shouldFloatAboveOutlineHeaderView() override { return false; }

    SectionHeaderView* sectionView() const { return _sectionView; }
    OutlineNode* outlineNode() const;
    void setOutlineNode(OutlineNode* node);
    void redisplay();
    void setSelected_animated(bool selected, bool animated) override;

private:
    Ref<SectionHeaderView> _sectionView;
};
