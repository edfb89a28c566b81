/*
 * Sets up a table cell whose content view is filled by one FooterView.
 */
#include "app/Controllers/FooterCell.h"

VORN_DEFINE_CLASS(FooterCell, UITableViewCell)

FooterCell::FooterCell(UITableViewCellStyle style, NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _footerView = make<FooterView>(contentView()->bounds());
    // The frame was taken from the present bounds; the mask makes the view follow when the cell is
    // resized.
    _footerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(_footerView);
}
