#pragma once
// Draws the rows that open and close the rows of a nested node, and the header of a cap
// section: an optional folder background with one folder edge per level of nesting, and a
// footer strip indented by the row's level (flush at the left for an expanded node that is not a
// folder). A cap row shows only the background. Setters only store; redisplay asks for layout.
// A frame change from or to no height (a row inserted or removed) is applied without animation.
#include "app/Controllers/OutlineSubview.h"
#include "platform/UIKit/UIImageView.h"


class FooterView : public UIView, public OutlineSubview {
    VORN_DECLARE_CLASS(FooterView)
public:
    static constexpr CGFloat Margin = 20;
    static constexpr CGFloat IndentWidth = 32;

    FooterView() : FooterView(CGRectZero) {}
    explicit FooterView(CGRect frame);

    bool showFolderBackground() const { return _showFolderBackground; }
    void setShowFolderBackground(bool show) { _showFolderBackground = show; }
    NSInteger indent() const { return _indent; }
    void setIndent(NSInteger indent) { _indent = indent; }
    bool isFolder() const { return _isFolder; }
    void setIsFolder(bool folder);
    bool isCap() const { return _isCap; }
    void setIsCap(bool cap);
    bool expanded() const { return _expanded; }
    void setExpanded(bool expanded) { _expanded = expanded; }
    void redisplay() { setNeedsLayout(); }

    UIImageView* backgroundView() const { return _backgroundView; }
    UIImageView* footerImageView() const { return _footerImageView; }

    void setFrame(CGRect frame) override;
    void layoutSubviews() override;
    bool shouldFloatAboveOutlineHeaderView() override { return true; }

private:
    Ref<UIImageView> _backgroundView;
    Ref<UIImageView> _footerImageView;
    bool _showFolderBackground = false;
    NSInteger _indent = 0;
    bool _isFolder = false;
    bool _isCap = false;
    bool _expanded = false;
};
