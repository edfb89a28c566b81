#pragma once
// The table cell of a cap or footer row: a FooterView filling the content view, to which every
// setting passes. Not selectable; scrolls beneath the outline table's header band.
#include "app/Controllers/FooterView.h"
#include "platform/UIKit/UITableViewCell.h"

class FooterCell : public UITableViewCell, public OutlineSubview {
    VORN_DECLARE_CLASS(FooterCell)
public:
    FooterCell() : FooterCell(UITableViewCellStyleDefault, nullptr) {}
    FooterCell(UITableViewCellStyle style, NSString* reuseIdentifier);

    FooterView* footerView() const { return _footerView; }
    void redisplay() { _footerView->redisplay(); }
    void setShowFolderBackground(bool show) { _footerView->setShowFolderBackground(show); }
    void setIndent(NSInteger indent) { _footerView->setIndent(indent); }
    void setIsFolder(bool folder) { _footerView->setIsFolder(folder); }
    void setIsCap(bool cap) { _footerView->setIsCap(cap); }
    void setExpanded(bool expanded) { _footerView->setExpanded(expanded); }

    bool shouldFloatAboveOutlineHeaderView() override { return false; }

private:
    Ref<FooterView> _footerView;
};
