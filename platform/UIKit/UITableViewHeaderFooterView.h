#pragma once
// A section's header or footer that a table can reuse, by identifier, as it reuses cells: its own
// views go in the content view; the text label shows a title. The table makes these for the
// sections that have a title and no view of their own, in the look of its style: in the plain
// style a bar with the title in bold, in the grouped style the title over the group, or a
// smaller one under it as a footer.
#include "platform/UIKit/UIView.h"

class UILabel;

class UITableViewHeaderFooterView : public UIView {
    VORN_DECLARE_CLASS(UITableViewHeaderFooterView)
public:
    UITableViewHeaderFooterView() : UITableViewHeaderFooterView(nullptr) {}
    explicit UITableViewHeaderFooterView(NSString* reuseIdentifier);
    ~UITableViewHeaderFooterView() override;

    NSString* reuseIdentifier() const { return _reuseIdentifier.get(); }
    UIView* contentView() const { return _contentView.get(); }
    // Made on first use, in the content view.
    UILabel* textLabel();
    // Before the table hands the view out again.
    virtual void prepareForReuse() {}

    // Gives the view the look of a table style's titled header (or footer).
    void setTitle_forTableStyle(NSString* title, NSInteger tableStyle, bool header);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    Ref<NSString> _reuseIdentifier;
    Ref<UIView> _contentView;
    Ref<UILabel> _textLabel;
    // The look set by the table: 0 none (the owner's views), 1 plain bar, 2 grouped header,
    // 3 grouped footer.
    int _look = 0;
};
