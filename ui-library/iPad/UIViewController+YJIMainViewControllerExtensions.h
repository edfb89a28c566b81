#pragma once
// What an inner controller of the main view controller tells it: the toolbar it wants (none by
// default), whether it is an editing screen (yes by default) and the colour of its activity
// indicators (the indicator's own by default). A controller answers by registering the operation
// of that name for its class.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIViewController.h"

Ref<UIToolbar> toolbarForMainViewController(UIViewController* self);
bool isEditingViewController(UIViewController* self);
Ref<UIColor> activityIndicatorColorForMainViewController(UIViewController* self);
