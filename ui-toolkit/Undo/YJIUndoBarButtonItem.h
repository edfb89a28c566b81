#pragma once
// A toolbar item that undoes the last change with a tap and offers Undo and Redo in a popover on
// press-and-hold (or at once on touch-down when only redo is possible). It watches its undo
// manager and is enabled exactly while its target can undo or redo; only the closing of an
// outermost undo group refreshes it. Every popover goes through the shared presenter.
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItemTarget.h"
#include "ui-toolkit/Undo/YJIUndoButton.h"
#include "ui-toolkit/Undo/YJIUndoButtonController.h"

class YJIUndoBarButtonItem : public UIBarButtonItem {
    VORN_DECLARE_CLASS(YJIUndoBarButtonItem)
public:
    YJIUndoBarButtonItem();
    ~YJIUndoBarButtonItem() override;

    // Refused: the item always shows its own button.
    [[noreturn]] static Ref<YJIUndoBarButtonItem> itemWithImage_style_target_action(UIImage*, UIBarButtonItemStyle,
                                                                                    NSObject*, SEL);
    [[noreturn]] static Ref<YJIUndoBarButtonItem> itemWithTitle_style_target_action(NSString*, UIBarButtonItemStyle,
                                                                                    NSObject*, SEL);
    [[noreturn]] static Ref<YJIUndoBarButtonItem> itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItem,
                                                                                            NSObject*, SEL);
    [[noreturn]] static Ref<YJIUndoBarButtonItem> itemWithCustomView(UIView*);

    NSUndoManager* undoManager() const { return _undoManager.get(); }
    void setUndoManager(NSUndoManager* undoManager);
    // Not held. Takes effect at the next refresh; a menu made earlier keeps its target.
    YJIUndoBarButtonItemTarget* undoBarButtonItemTarget() const { return _undoBarButtonItemTarget; }
    void setUndoBarButtonItemTarget(YJIUndoBarButtonItemTarget* target) { _undoBarButtonItemTarget = target; }
    YJIToolbarButton* button() const { return _undoButton.get(); }
    YJIUndoButtonController* buttonController() const { return _buttonController.get(); }
    UIGestureRecognizer* tapRecognizer() const { return _tapRecoginizer.get(); }
    UIGestureRecognizer* longPressRecognizer() const { return _longPressRecognizer.get(); }

    // The platform's flag, then a refresh. Hides UIBarButtonItem's: call it on the item.
    void setEnabled(bool enabled);
    void setNormalBackgroundImage(UIImage* image);
    void setHighlightedBackgroundImage(UIImage* image);
    // True when the menu was up and has been dismissed (animated).
    bool dismissUndoMenu();

    // The button's and recognizers' actions, and the refresh, sent by name.
    void touchDown(NSObject* sender);
    void undoButtonTap(UIGestureRecognizer* recognizer);
    void undoButtonPressAndHold(UIGestureRecognizer* recognizer);
    void updateStateFromUndoManager(NSNotification* notification);

private:
    void startObservingUndoManager();
    void stopObservingUndoManager();
    void showUndoMenu();

    Ref<NSUndoManager> _undoManager;
    Ref<YJIUndoButton> _undoButton;
    Ref<UITapGestureRecognizer> _tapRecoginizer;
    Ref<UILongPressGestureRecognizer> _longPressRecognizer;
    YJIUndoBarButtonItemTarget* _undoBarButtonItemTarget = nullptr;
    Ref<YJIUndoButtonController> _buttonController;
    bool _canUndo = false;
    bool _canRedo = false;
};
