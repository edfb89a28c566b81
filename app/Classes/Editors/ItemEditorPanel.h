#pragma once
// What every editor's interface file starts from: the panel (an ItemEditorBackgroundView of the
// given size), the navigation bar along its top and the name field under the bar, connected to
// the owning editor. Interface files add their own views below the name field.
#include "app/Classes/Editors/ItemEditorBackgroundView.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "platform/UIKit/UINavigationBar.h"

class ItemEditor;

struct ItemEditorPanel {
    static constexpr CGFloat NameFieldHeight = 50;

    Ref<ItemEditorBackgroundView> view;
    Ref<UINavigationBar> navigationBar;
    Ref<ItemEditorNameEditField> nameEditField;

    // The bottom of the name field: where an interface file's own views start.
    CGFloat contentTop() const;
};

// Connects the panel to the owner when it is an item editor.
ItemEditorPanel makeItemEditorPanel(CGSize size, ItemEditor* owner);
