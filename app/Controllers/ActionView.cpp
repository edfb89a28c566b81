#include "app/Controllers/ActionView.h"

#include "app/Controllers/ActionCell.h"
#include "model/TQMTask.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(ActionView, UIView)

ActionView::ActionView(CGRect frame, ActionCell* cell) : UIView(frame), _cell(cell) {}

ActionView::~ActionView() = default;

UIImage* ActionView::actionCellBackgroundImage() { return nullptr; }

TQMTask* ActionView::action() const { return _action.get(); }

void ActionView::setAction(TQMTask* task) { _action = task; }
void ActionView::setSelected(bool selected) { _selected = selected; }
void ActionView::setSubtask(bool subtask) { _subtask = subtask; }
void ActionView::setStylesActionGroups(bool styles) { _stylesActionGroups = styles; }
void ActionView::setDateString(NSString* dateString) { _dateString = dateString; }
void ActionView::setPrimaryColor(UIColor* color) { _primaryColor = color; }
void ActionView::setContainerName(NSString* name) { _containerName = name; }
UIImageView* ActionView::backgroundView() const { return nullptr; }
Ref<NSIndexPath> ActionView::indexPathInCurrentOutline() const { return nullptr; }
void ActionView::redisplay() { setNeedsDisplay(); }
id ActionView::valueForUndefinedKey(NSString* key) { return UIView::valueForUndefinedKey(key); }
void ActionView::setFrame(CGRect frame) { UIView::setFrame(frame); }
void ActionView::layoutSubviews() {}
void ActionView::drawRect(CGRect) {}
bool ActionView::canPerformAction_withSender(SEL, NSObject*) { return false; }
void ActionView::copyItem(NSObject*) {}
void ActionView::cutItem(NSObject*) {}
void ActionView::pasteItem(NSObject*) {}
void ActionView::focusItem(NSObject*) {}
void ActionView::touchesBegan_withEvent(NSSet*, UIEvent*) {}
void ActionView::touchesEnded_withEvent(NSSet*, UIEvent*) {}
void ActionView::touchesCancelled_withEvent(NSSet*, UIEvent*) {}
void ActionView::handleLongPressGesture(UIGestureRecognizer*) {}
void ActionView::singleTap(UIGestureRecognizer*) {}
void ActionView::presentEditor(NSObject*) {}
void ActionView::simulateTap() {}
void ActionView::scheduleDelayedDeselect() {}
void ActionView::cancelScheduledDelayedDeselect() {}
