#pragma once
// A reusable section header or footer showing one centred, wrapping informative text in the
// shadowed label style, inside the idiom's layout insets and then the user's label insets. It
// tells the height it needs in a table for a text, through a sizing view that is never shown.
#include "platform/UIKit/UIGeometry.h"
#include "platform/UIKit/UITableViewHeaderFooterView.h"

class UILabel;
class UITableView;

class SetUpInformativeHeaderFooterView : public UITableViewHeaderFooterView {
    VORN_DECLARE_CLASS(SetUpInformativeHeaderFooterView)
public:
    SetUpInformativeHeaderFooterView() : SetUpInformativeHeaderFooterView(nullptr) {}
    explicit SetUpInformativeHeaderFooterView(NSString* reuseIdentifier);

    // The class's name.
    static Ref<NSString> reuseIdentifier_();
    // Tablet (10, 60, 10, 60); phone (3, 15, 3, 15).
    static UIEdgeInsets labelLayoutInsets();
    static CGFloat heightForInformativeHeaderFooterViewWithLabelText_insets_inTableView(NSString* text,
                                                                                       UIEdgeInsets insets,
                                                                                       UITableView* tableView);

    UILabel* informativeTextLabel() const { return _informativeTextLabel.get(); }
    UIEdgeInsets labelInsets() const { return _labelInsets; }
    void setLabelInsets(UIEdgeInsets insets);
    Ref<NSString> labelText() const;
    void setLabelText(NSString* text);

    void prepareForReuse() override;
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) override;
    void sizeToFit();
    CGFloat heightForUseInTableView(UITableView* tableView);
    void sizeForUseInTableView(UITableView* tableView);

private:
    Ref<UILabel> _informativeTextLabel;
    UIEdgeInsets _labelInsets{};
};
