#pragma once
// A one-choice list for popovers and navigation stacks: options arranged in groups, one table
// section each, the chosen option of each group marked with a checkmark. Choosing a row makes
// it its group's choice and then tells, in this order, the picker's target (with the picker),
// the group's (with the group) and the option's (with the option); each only when both its
// target and action are set. The caller reads the choice back and dismisses the popover.
//
// In the grouped style an optional help section closes the list: a paragraph of help text over
// one centred button row ("Learn More" unless set). The picker measures itself for a popover
// (idealSize), help section included.
#include <string>

#include "app/Classes/Editors/HelpParagraphHeader.h"
#include "app/Classes/Editors/OptionPickerGroup.h"
#include "app/Classes/Editors/OptionPickerItem.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewController.h"

class OptionPickerController : public UITableViewController {
    VORN_DECLARE_CLASS(OptionPickerController)
public:
    static constexpr NSString* ItemReuseIdentifier = NS("OptionPickerControllerItem");
    static constexpr CGFloat GroupTitleHeaderHeight = 46;
    static constexpr CGFloat MinimumWidth = 200;
    // Sizing: what the grouped style adds around the rows, the room beside a row's text, the
    // checkmark's column and the gap after a row's image, in points.
    static constexpr CGFloat GroupedStyleMargin = 18;
    static constexpr CGFloat RowTextMargin = 26;
    static constexpr CGFloat CheckmarkWidth = 24;
    static constexpr CGFloat ImageGap = 4;
    // The help paragraph's insets within its header, in points.
    static constexpr CGFloat HelpHorizontalInset = HelpParagraphHeader::HorizontalInset;
    static constexpr CGFloat HelpVerticalInset = HelpParagraphHeader::VerticalInset;

    // One empty group, the selected option marked, the help row titled "Learn More".
    explicit OptionPickerController(UITableViewStyle style = UITableViewStylePlain);
    ~OptionPickerController() override;

    NSArray* optionGroups() const { return _optionGroups.get(); }
    void setOptionGroups(NSArray* groups);
    NSInteger numberOfOptionGroups() const { return static_cast<NSInteger>(_optionGroups->count()); }

    // The only group's values; none (NSNotFound for the index) with several groups, whose
    // setters then do nothing.
    NSArray* items() const;
    void setItems(NSArray* items);
    NSString* itemsSectionTitle() const;
    void setItemsSectionTitle(NSString* title);
    NSInteger selectedItemIndex() const;
    void setSelectedItemIndex(NSInteger index);
    OptionPickerItem* selectedItem() const;

    bool showsSelectedItem() const { return _showsSelectedItem; }
    void setShowsSelectedItem(bool shows);
    NSString* helpText() const { return _helpText.get(); }
    void setHelpText(NSString* text);
    NSString* helpButtonTitle() const { return _helpButtonTitle.get(); }
    void setHelpButtonTitle(NSString* title);
    // In the grouped style only, with both a help text and a help button title.
    bool showsHelpSection() const;

    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    const std::string& action() const { return _action; }
    void setAction(SEL action) { _action = action; }
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }
    NSObject* helpButtonTarget() const { return _helpButtonTarget; }
    void setHelpButtonTarget(NSObject* target) { _helpButtonTarget = target; }
    const std::string& helpButtonAction() const { return _helpButtonAction; }
    void setHelpButtonAction(SEL action) { _helpButtonAction = action; }

    // sizeThatFits with no bound.
    CGSize idealSize();
    // The widest row (its texts and image) plus the margins and checkmark column, at least 200
    // points wide and at most the bound; the rows' height (and the help section's) at most the
    // bound's height. Counts the first group's rows.
    CGSize sizeThatFits(CGSize size);
    // Reloads the table when its view is loaded.
    void reloadTable();
    // The help header, while the help section shows.
    UIView* helpHeaderView() const { return _helpHeader.view(); }

    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView* tableView, NSInteger section) override;
    CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    OptionPickerGroup* onlyGroup() const;
    OptionPickerGroup* groupAtIndex(NSInteger index) const;
    UITableViewStyle tableStyle() const { return _tableStyle; }
    bool isHelpSection(NSInteger section) const;
    // Builds or refreshes the help header and its label, or drops them when the help section
    // does not show.
    void updateHelpHeader();

    // Kept here too: asking the table would load the view.
    UITableViewStyle _tableStyle;
    Ref<NSArray> _optionGroups;
    bool _showsSelectedItem = true;
    NSInteger _tag = 0;
    Ref<NSString> _helpText;
    Ref<NSString> _helpButtonTitle;
    NSObject* _helpButtonTarget = nullptr;
    std::string _helpButtonAction;
    NSObject* _target = nullptr;
    std::string _action;
    HelpParagraphHeader _helpHeader;
};
