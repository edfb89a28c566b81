#pragma once
// The header of a folder, project, context or list node: its title, a count line with due-soon
// and overdue badges, a status icon, a disclosure control, a flag for a flagged project, drawn on
// folder or section artwork at the node's depth (a tab-shaped header for an expanded nested
// project). A tap opens the node's editor, a tap on the disclosure area expands or collapses the
// node through the current list, and a long press opens the node's edit menu, or on the
// disclosure area the expand-all and collapse-all menu.
//
// Touches within 28 points of the left and right edges are not the header's: they reach the
// views behind it.
#include "app/Controllers/OutlineSubview.h"
#include "app/Controllers/SectionHeaderCounts.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"

class GutterView;
class OutlineNode;
class SectionHeaderBackgroundView;
class SectionHeaderViewContextMenuProxy;
class UIGestureRecognizer;

class SectionHeaderView : public UIView, public OutlineSubview {
    VORN_DECLARE_CLASS(SectionHeaderView)
public:
    static constexpr CGFloat SideMargin = 28;
    static constexpr CGFloat DisclosureWidth = 80;
    static constexpr CGFloat DepthIndent = 32;
    static constexpr CGFloat LeftInset = 20;
    static constexpr double ExpansionTurn = 3.1101768;

    explicit SectionHeaderView(CGRect frame);
    ~SectionHeaderView() override;

    bool shouldFloatAboveOutlineHeaderView() override { return true; }

    OutlineNode* outlineNode() const { return _outlineNode; }
    void setOutlineNode(OutlineNode* node);
    void redisplay();

    static bool isSelectableObjectType(NSObject* object);
    static bool isEditableObjectType(NSObject* object) { return isSelectableObjectType(object); }
    bool isSelectable();
    bool canShowEditor() { return isSelectable(); }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    // Selects, draws, holds the main thread 0.1 second and deselects: the flash of a tap.
    void simulateTap();
    void scheduleDelayedDeselect();
    void cancelScheduledDelayedDeselect();
    void delayedDeselect() { setSelected(false); }
    void presentEditor(NSObject* sender);

    bool isFlagged();
    UIImage* headerImageForProxyState();
    bool isDisclosureEnabled() const;

    void updateForCurrentNodeState();
    // Turns the disclosure when this kind of node turns it, then shows the node's state.
    void outlineExpansionStateChange(bool animated);
    void expansionAnimationDidStop(NSString* animationID, NSNumber* finished, const void* context);
    void layoutForCurrentNodeStateWithLeftBuffer(CGFloat leftBuffer);
    void layoutSubviews() override;
    void setFrame(CGRect frame) override;

    // Touches and gestures.
    CGRect _disclosureRect() const;
    bool pointInside_withEvent(CGPoint point, UIEvent* event) override;
    void singleTap(UIGestureRecognizer* recognizer);
    void handleLongPressGesture(UIGestureRecognizer* recognizer);
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;
    void willMoveToWindow(UIWindow* window) override;

    // The two edit menus, carried by the context-menu proxy as first responder.
    void showMenu(NSObject* sender);
    void showDisclosureMenu(NSObject* sender);
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;
    void focus(NSObject* sender);
    void pasteItem(NSObject* sender);
    void reviewProject(NSObject* sender);
    void addFolder(NSObject* sender);
    void addProject(NSObject* sender);
    void addContext(NSObject* sender);
    void addAction(NSObject* sender);
    void expandAll(NSObject* sender);
    void collapseAll(NSObject* sender);
    SectionHeaderViewContextMenuProxy* contextMenuProxy();

    // What the header shows, for the list and tests.
    UILabel* titleLabel() const { return _titleLabel; }
    UILabel* countLabel() const { return _countLabel; }
    UILabel* dueSoonCountLabel() const { return _dueSoonCountLabel; }
    UILabel* overdueCountLabel() const { return _overdueCountLabel; }
    UIImageView* stateView() const { return _stateView; }
    UIImageView* disclosureView() const { return _disclosureView; }
    UIImageView* headerCapView() const { return _headerCapView; }
    SectionHeaderBackgroundView* headerView() const { return _headerView; }
    GutterView* flagGutter() const { return _flagGutter; }

private:
    NSObject* representedModelObject() const;
    Ref<NSString> titleText(bool* nameWasEmpty);
    void placeBadges(const SectionHeaderCounts& counts);
    void showSubview(UIView* view, bool shown);
    void showCountLabels(bool shown);
    void colourLabels(bool nameWasEmpty, const SectionHeaderCounts& counts);
    bool touchIsOnDisclosure(NSSet* touches);

    Ref<SectionHeaderViewContextMenuProxy> _contextMenuProxy;
    Ref<OutlineNode> _outlineNode;
    bool _selected = false;
    bool _animateExpansion = false;
    bool _deselectPending = false;
    Ref<UIImageView> _background;
    Ref<UILabel> _titleLabel;
    Ref<UILabel> _countLabel;
    Ref<UILabel> _dueSoonCountLabel;
    Ref<UILabel> _overdueCountLabel;
    Ref<UIImageView> _headerCapView;
    Ref<SectionHeaderBackgroundView> _headerView;
    Ref<UIImageView> _stateView;
    Ref<UIImage> _disclosureUp;
    Ref<UIImage> _disclosureDown;
    Ref<UIImageView> _disclosureView;
    Ref<GutterView> _flagGutter;
    SectionHeaderCounts _lastCounts;
};
