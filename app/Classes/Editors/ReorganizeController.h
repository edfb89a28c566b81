#pragma once
// The base of the move pickers: a plain table of fixed rows followed by candidate destinations
// indented by depth (20 points a level), rebuilt each time the picker is about to appear. A row
// whose cell has no selection style cannot be chosen.
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIViewController.h"

class AppController;
class UIImage;

class ReorganizeController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    VORN_DECLARE_CLASS(ReorganizeController)
public:
    static constexpr CGSize PopoverContentSize = {320, 396};
    static constexpr CGFloat IndentationWidth = 20;
    static constexpr CGFloat RowFontSize = 15;

    ReorganizeController();
    ~ReorganizeController() override;

    UITableView* tableView();
    // The candidate destinations in display order and their indentation levels.
    NSArray* candidates() const { return _candidates.get(); }
    const std::vector<NSInteger>& indentations() const { return _indentations; }
    // The number of fixed rows above the candidates.
    virtual NSInteger fixedRowCount() const = 0;
    virtual void rebuildCandidates() = 0;
    // Greyed rows and headings cannot be chosen.
    virtual bool isRowSelectable(NSInteger row) = 0;
    // Chooses the row, as a tap does.
    virtual void chooseRow(NSInteger row) = 0;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

protected:
    // The application delegate, whose view styles and lists the pickers follow; null in a tool.
    static AppController* application();
    // Whether a folder or context has been dropped.
    static bool isDropped(NSObject* object);
    void clearCandidates();
    void addCandidate(NSObject* candidate, NSInteger level);
    // A default-style row in the bold 15-point font; greyed rows cannot be chosen.
    Ref<UITableViewCell> rowCell(NSString* text, UIColor* color, UIImage* image, NSInteger level, bool selectable);

private:
    Ref<UITableView> _tableView;
    Ref<NSMutableArray> _candidates;
    std::vector<NSInteger> _indentations;
};
