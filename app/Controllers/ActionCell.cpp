#include "app/Controllers/ActionCell.h"

VORN_DEFINE_CLASS(ActionCell, UITableViewCell)

ActionCell::ActionCell(UITableViewCellStyle style, NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    _actionView = make<ActionView>(contentView()->bounds(), this);
    contentView()->addSubview(_actionView);
    _checkboxButton = UIButton::buttonWithType(UIButtonTypeCustom);
}

ActionCell::~ActionCell() { _actionView->invalidate(); }

void ActionCell::redisplay() { _actionView->redisplay(); }
void ActionCell::checkboxButtonPressed(NSObject*) {}
void ActionCell::prepareForReuse() { UITableViewCell::prepareForReuse(); }
void ActionCell::willTransitionToState(NSUInteger state) { UITableViewCell::willTransitionToState(state); }
void ActionCell::layoutSubviews() { UITableViewCell::layoutSubviews(); }
void ActionCell::setFrame(CGRect frame) { UITableViewCell::setFrame(frame); }
