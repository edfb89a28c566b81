/*
 * Wraps one section header view in a table cell and forwards node, redisplay and selection calls
 * to it, keeping no node of its own. The constructor creates the view, so the forwarding methods
 * use it without a null check.
 */
#include "app/Controllers/SectionHeaderCell.h"

#include "app/Controllers/SectionHeaderView.h"

VORN_DEFINE_CLASS(SectionHeaderCell, UITableViewCell)

SectionHeaderCell::SectionHeaderCell(UITableViewCellStyle style, NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _sectionView = make<SectionHeaderView>(contentView()->bounds());
    _sectionView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(_sectionView);
}

OutlineNode* SectionHeaderCell::outlineNode() const { return _sectionView->outlineNode(); }

void SectionHeaderCell::setOutlineNode(OutlineNode* node) { _sectionView->setOutlineNode(node); }

void SectionHeaderCell::redisplay() { _sectionView->redisplay(); }

void SectionHeaderCell::setSelected_animated(bool selected, bool) {
    // The animated argument is ignored: the base class gets false.
    UITableViewCell::setSelected_animated(selected, false);
    _sectionView->setSelected(selected);
}
