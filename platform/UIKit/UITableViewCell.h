#pragma once
// One row of a table: a content view that the row's own subviews go in, a background and a
// selected background behind it, an accessory at its right and, while the table edits, an
// editing control at its left (x below 20), a reorder control at its right and, after a swipe,
// a delete confirmation at least MinimumDeleteConfirmationWidth wide whose right edge lies
// DeleteConfirmationMargin from the cell's (past maxX - 28, where lists that move the platform's
// controls about look for it). A separator line is drawn along its bottom in the plain style.
//
// The table keeps a cell while its row shows and then puts it in its pool by reuse identifier;
// prepareForReuse makes it fresh before it is handed out again. willTransitionToState tells of
// the editing controls coming and going, before the cell lays them out.
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIView.h"

class UIImageView;
class UILabel;
class UITableView;

// The platform's numbers.
enum UITableViewCellStyle : NSInteger {
    UITableViewCellStyleDefault = 0,
    UITableViewCellStyleValue1 = 1,
    UITableViewCellStyleValue2 = 2,
    UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellSelectionStyle : NSInteger {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
};

enum UITableViewCellAccessoryType : NSInteger {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator = 1,
    UITableViewCellAccessoryDetailDisclosureButton = 2,
    UITableViewCellAccessoryCheckmark = 3,
};

enum UITableViewCellEditingStyle : NSInteger {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete = 1,
    UITableViewCellEditingStyleInsert = 2,
};

enum UITableViewCellStateMask : NSUInteger {
    UITableViewCellStateDefaultMask = 0,
    UITableViewCellStateShowingEditControlMask = 1 << 0,
    UITableViewCellStateShowingDeleteConfirmationMask = 1 << 1,
};

class UITableViewCell : public UIView {
    VORN_DECLARE_CLASS(UITableViewCell)
public:
    // Geometry of the controls, in points.
    static constexpr CGFloat EditingControlWidth = 38;
    static constexpr CGFloat ReorderControlWidth = 38;
    static constexpr CGFloat AccessoryWidth = 30;
    static constexpr CGFloat MinimumDeleteConfirmationWidth = 80;
    static constexpr CGFloat DeleteConfirmationHeight = 30;
    static constexpr CGFloat DeleteConfirmationMargin = 10;
    static constexpr CGFloat DefaultIndentationWidth = 10;

    UITableViewCell() : UITableViewCell(UITableViewCellStyleDefault, nullptr) {}
    UITableViewCell(UITableViewCellStyle style, NSString* reuseIdentifier);
    ~UITableViewCell() override;

    UITableViewCellStyle style() const { return _style; }
    NSString* reuseIdentifier() const { return _reuseIdentifier.get(); }

    UIView* contentView() const { return _contentView.get(); }
    // Made on first use, in the content view: the title, the detail (null in the default style)
    // and the image at the left. Their places and fonts follow the style.
    UILabel* textLabel();
    UILabel* detailTextLabel();
    UIImageView* imageView();
    UIView* backgroundView() const { return _backgroundView.get(); }
    void setBackgroundView(UIView* view);
    UIView* selectedBackgroundView() const { return _selectedBackgroundView.get(); }
    void setSelectedBackgroundView(UIView* view);

    UITableViewCellAccessoryType accessoryType() const { return _accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Shown instead of the accessory type's mark when set.
    UIView* accessoryView() const { return _accessoryView.get(); }
    void setAccessoryView(UIView* view);
    UITableViewCellSelectionStyle selectionStyle() const { return _selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected) { setSelected_animated(selected, false); }
    virtual void setSelected_animated(bool selected, bool animated);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted) { setHighlighted_animated(highlighted, false); }
    virtual void setHighlighted_animated(bool highlighted, bool animated);

    bool isEditing() const { return _editing; }
    void setEditing(bool editing) { setEditing_animated(editing, false); }
    virtual void setEditing_animated(bool editing, bool animated);
    // What the editing control at the left shows while editing (the table sets it from its delegate).
    UITableViewCellEditingStyle editingStyle() const { return _editingStyle; }
    void setEditingStyle(UITableViewCellEditingStyle style);
    bool showsReorderControl() const { return _showsReorderControl; }
    void setShowsReorderControl(bool shows);
    bool shouldIndentWhileEditing() const { return _shouldIndentWhileEditing; }
    void setShouldIndentWhileEditing(bool indents);
    bool showingDeleteConfirmation() const { return _showingDeleteConfirmation; }

    NSInteger indentationLevel() const { return _indentationLevel; }
    void setIndentationLevel(NSInteger level);
    CGFloat indentationWidth() const { return _indentationWidth; }
    void setIndentationWidth(CGFloat width);

    // Before the table hands the cell out again: not selected, not highlighted.
    virtual void prepareForReuse();
    // The controls shown change to the mask's (UITableViewCellStateMask) bits.
    virtual void willTransitionToState(NSUInteger state) { (void)state; }
    virtual void didTransitionToState(NSUInteger state) { (void)state; }

    void layoutSubviews() override;

    // Kept by the table that shows the cell.
    UITableView* tableView() const { return _tableView; }
    void setTableView(UITableView* tableView) { _tableView = tableView; }
    void setSeparator(bool shown, UIColor* color);
    // Shows or hides the delete confirmation with its title.
    void setShowingDeleteConfirmation_title(bool showing, NSString* title, bool animated);
    // The control views, for the table and tests; null while not shown.
    UIControl* editingControl() const { return _editingControl.get(); }
    UIControl* deleteConfirmationButton() const { return _deleteButton.get(); }
    UIView* reorderControl() const { return _reorderControl.get(); }

    // The height the separator takes at the bottom, in points.
    CGFloat separatorHeight() const;

protected:
    // The rectangle the content view takes within the bounds, after the controls.
    CGRect contentRect() const;

private:
    NSUInteger stateMask() const;
    void transition(NSUInteger from, bool animated);
    void updateAccessory();
    void updateSelectionLook(bool animated);
    void updateControls();
    void layoutLabels();

    UITableViewCellStyle _style;
    Ref<NSString> _reuseIdentifier;
    Ref<UIView> _contentView;
    Ref<UILabel> _textLabel;
    Ref<UILabel> _detailTextLabel;
    Ref<UIImageView> _imageView;
    Ref<UIView> _backgroundView;
    Ref<UIView> _selectedBackgroundView;
    // The selected background the cell makes for its selection style when none was given.
    Ref<UIView> _defaultSelectedBackground;
    UITableViewCellAccessoryType _accessoryType = UITableViewCellAccessoryNone;
    Ref<UIView> _accessoryView;
    Ref<UIView> _accessoryMark;
    UITableViewCellSelectionStyle _selectionStyle = UITableViewCellSelectionStyleBlue;
    bool _selected = false;
    bool _highlighted = false;
    bool _editing = false;
    UITableViewCellEditingStyle _editingStyle = UITableViewCellEditingStyleNone;
    bool _showsReorderControl = false;
    bool _shouldIndentWhileEditing = true;
    bool _showingDeleteConfirmation = false;
    NSInteger _indentationLevel = 0;
    CGFloat _indentationWidth = DefaultIndentationWidth;
    Ref<UIControl> _editingControl;
    Ref<UIControl> _deleteButton;
    Ref<UIView> _reorderControl;
    Ref<UIView> _separator;
    Ref<NSString> _deleteTitle;
    UITableView* _tableView = nullptr;
};
