/*
 * Builds the part that editors have in common and stacks it from the top: bar, then name field,
 * both as wide as the panel. The pieces are returned in a struct of strong references and, when
 * there is an owner, also handed to it.
 */
#include "app/Classes/Editors/ItemEditorPanel.h"

#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/Editors/ItemEditorBackgroundView.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UINavigationBar.h"

// 44 + 50, so an interface file's own views start at y 94.
CGFloat ItemEditorPanel::contentTop() const { return ItemEditorBackgroundView::NavigationBarHeight + NameFieldHeight; }

ItemEditorPanel makeItemEditorPanel(CGSize size, ItemEditor* owner) {
    ItemEditorPanel panel;
    panel.view = make<ItemEditorBackgroundView>(CGRectMake(0, 0, size.width, size.height));
    panel.navigationBar =
        make<UINavigationBar>(CGRectMake(0, 0, size.width, ItemEditorBackgroundView::NavigationBarHeight));
    // Bar and name field keep filling the width if the panel is resized later.
    panel.navigationBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    panel.view->addSubview(panel.navigationBar.get());
    panel.nameEditField = make<ItemEditorNameEditField>(CGRectMake(
        0, ItemEditorBackgroundView::NavigationBarHeight, size.width, ItemEditorPanel::NameFieldHeight));
    panel.nameEditField->setBackgroundColor(UIColor::whiteColor().get());
    panel.nameEditField->setFont(UIFont::boldSystemFontOfSize(20).get());
    panel.nameEditField->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    panel.view->addSubview(panel.nameEditField.get());
    // Without an owner the panel is still complete, and the returned struct is then what keeps it
    // alive for the caller.
    if (owner) {
        owner->setView(panel.view.get());
        owner->setNavigationBar(panel.navigationBar.get());
        owner->setNameEditField(panel.nameEditField.get());
    }
    return panel;
}
