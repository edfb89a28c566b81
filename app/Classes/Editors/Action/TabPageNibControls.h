#pragma once
// The controls the tab pages' interface files are made of: a labeled value row and a rounded
// button with a bold title, each added to the page and sending its action to the owner.
#include "app/Classes/Editors/LabeledValueButton.h"

Ref<LabeledValueButton> makeTabPageRow(UIView* page, CGRect frame, NSObject* owner, SEL action);
Ref<UIButton> makeTabPageButton(UIView* page, CGRect frame, NSObject* owner, SEL action);
