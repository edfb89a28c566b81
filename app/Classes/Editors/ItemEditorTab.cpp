/*
 * Gives a tab its editor and view, either passed in or loaded from an interface file, and then
 * prepares the view in two steps: the overridable setup and the private setupView. Both steps skip
 * a tab that has no view.
 */
#include "app/Classes/Editors/CopiedString.h"
#include "app/Classes/Editors/ItemEditorTab.h"

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINibRegistry.h"

VORN_DEFINE_CLASS(ItemEditorTab, NSObject)

namespace {

// Walks the whole view tree, so buttons nested in containers are reached too; an exclusive button
// keeps touches from reaching other views while it is held.
void enableExclusiveTouch(UIView* view) {
    if (auto* button = cast<UIButton>(view))
        button->setExclusiveTouch(true);
    Ref<NSArray> subviews = view->subviews();
    for (NSUInteger index = 0; index < subviews->count(); ++index)
        enableExclusiveTouch(cast<UIView>(subviews->objectAtIndex(index)));
}

}  // namespace

ItemEditorTab::~ItemEditorTab() = default;

void ItemEditorTab::initWithItemEditor_view(ItemEditor* editor, UIView* view) {
    _itemEditor = editor;
    _view = view;
    setup();
    setupView();
}

void ItemEditorTab::initWithItemEditor_nibName(ItemEditor* editor, NSString* nibName) {
    _itemEditor = editor;
    // Loading with the tab as owner is what can supply the view, so it has to come before the two
    // setup steps.
    UINibRegistry::loadNibNamed_owner_options(nibName, this, nullptr);
    setup();
    setupView();
}

void ItemEditorTab::setView(UIView* view) { _view = view; }

void ItemEditorTab::setTitle(NSString* title) { _title = copiedString(title); }

void ItemEditorTab::setIdentifier(NSString* identifier) { _identifier = copiedString(identifier); }

void ItemEditorTab::setup() {
    if (_view)
        _view->setBackgroundColor(UIColor_VornExtensions::itemEditorBackgroundColor().get());
}

// Not virtual, so a tab that overrides setup without calling the base loses the background colour
// but keeps the exclusive touch.
void ItemEditorTab::setupView() {
    if (_view)
        enableExclusiveTouch(_view.get());
}
