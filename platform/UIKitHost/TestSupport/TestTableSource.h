/*
 * Serves as both data source and delegate of a table, answering from public fields that a test
 * fills in and appending what the table reports to one trace. Empty vectors and the boolean
 * switches decide which optional abilities the table sees. A committed deletion changes the
 * sections and then tells the table, while a move changes the sections alone. Heights and header
 * data are looked up by position and are not adjusted when rows are deleted or moved, so a test
 * that combines them must account for that.
 */
#pragma once
// A table's data for tests: sections of row titles, optional heights, header titles and heights;
// it notes what the table tells it, and deletes and moves rows when the table asks.
#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"

namespace vorn_test {

class TestTableSource : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Indexed by section, then row. When heights is filled it needs an entry for each row asked
    // about, and the header and footer heights one for each section, because those lookups are not
    // range checked.
    std::vector<std::vector<std::string>> sections;
    // Empty: every row is the table's row height.
    std::vector<std::vector<CGFloat>> heights;
    // Empty: the table's defaults.
    std::vector<CGFloat> headerHeights, footerHeights;
    // May be shorter than the sections: a section past its end, or one with an empty string, has
    // no header title.
    std::vector<std::string> headerTitles;
    UITableViewCellStyle cellStyle = UITableViewCellStyleDefault;
    bool commits = false;
    bool moves = false;
    UITableViewCellEditingStyle editingStyle = UITableViewCellEditingStyleDelete;
    // Where a move is sent instead of where it was proposed, when set.
    Ref<NSIndexPath> moveRedirect;
    // Dresses each cell after its title is set (accessories, images...).
    std::function<void(UITableViewCell*, NSIndexPath*)> configure;
    std::vector<std::string> trace;
    // Counts new cells only, not dequeued ones, so a test can tell whether scrolling reused cells
    // or built more.
    int cellsMade = 0;
    // The rows whose heights the table asked for, by name.
    std::vector<std::string> heightsAsked;

    // Section first, then row, both from zero: the fourth row of the second section is "1.3".
    static std::string name(NSIndexPath* path) {
        return path ? std::to_string(section(path)) + "." + std::to_string(row(path)) : "none";
    }

    NSInteger numberOfSectionsInTableView(UITableView*) override { return NSInteger(sections.size()); }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger s) override {
        // A section past the end answers zero rows instead of reading outside the vector.
        return s < NSInteger(sections.size()) ? NSInteger(sections[size_t(s)].size()) : 0;
    }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override {
        Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(NS("Row"));
        if (!cell) {
            // The style applies only when a cell is made. Changing cellStyle later does not affect
            // cells that come back from the reuse queue, since all share one identifier.
            cell = make<UITableViewCell>(cellStyle, NS("Row"));
            ++cellsMade;
        }
        const std::string& title = sections[size_t(section(path))][size_t(row(path))];
        cell->textLabel()->setText(NSString::stringWithUTF8String(title).get());
        // Cells of the default style have no detail label, hence the check.
        if (UILabel* detail = cell->detailTextLabel())
            detail->setText(NSString::stringWithUTF8String("detail of " + title).get());
        // A reused cell still carries the accessory of its former row, so it is reset before
        // configure runs. Anything else configure sets, such as an image, it must also clear for
        // the rows that should not have it.
        cell->setAccessoryType(UITableViewCellAccessoryNone);
        if (configure)
            configure(cell.get(), path);
        return cell;
    }
    Ref<NSString> tableView_titleForHeaderInSection(UITableView*, NSInteger s) override {
        if (s >= NSInteger(headerTitles.size()) || headerTitles[size_t(s)].empty())
            return nullptr;
        return NSString::stringWithUTF8String(headerTitles[size_t(s)]);
    }
    bool commitsEditingStyles() const override { return commits; }
    void tableView_commitEditingStyle_forRowAtIndexPath(UITableView* table, UITableViewCellEditingStyle style,
                                                        NSIndexPath* path) override {
        // The style is written as its number, so deleting the third row of the first section gives
        // "commit 1 0.2". Other styles are traced too but change nothing.
        trace.push_back("commit " + std::to_string(style) + " " + name(path));
        if (style != UITableViewCellEditingStyleDelete)
            return;
        auto& rows = sections[size_t(section(path))];
        // The row must leave the data before the table is told: the table compares its row counts
        // with the data source during the deletion and expects one fewer.
        rows.erase(rows.begin() + row(path));
        table->deleteRowsAtIndexPaths_withRowAnimation(NSArray::arrayWithObject(path).get(), UITableViewRowAnimationFade);
    }
    bool movesRows() const override { return moves; }
    void tableView_moveRowAtIndexPath_toIndexPath(UITableView*, NSIndexPath* from, NSIndexPath* to) override {
        trace.push_back("move " + name(from) + " to " + name(to));
        auto& source = sections[size_t(section(from))];
        // Copied, not referenced, because the erase below would leave a reference pointing at
        // another title or past the end.
        const std::string title = source[size_t(row(from))];
        source.erase(source.begin() + row(from));
        auto& target = sections[size_t(section(to))];
        // The destination counts rows after the removal. Moving 0.0 to 0.2 in A, B, C first leaves
        // B, C, then inserts at 2 to give B, C, A.
        target.insert(target.begin() + row(to), title);
    }

    bool answersHeightForRows() const override { return !heights.empty(); }
    CGFloat tableView_heightForRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        // Noted on each call, repeats included, so a test can see which rows were measured and how
        // often.
        heightsAsked.push_back(name(path));
        return heights[size_t(section(path))][size_t(row(path))];
    }
    CGFloat tableView_heightForHeaderInSection(UITableView* table, NSInteger s) override {
        // The qualified call reaches the base class's default directly; an unqualified one would
        // come back here without end.
        return headerHeights.empty() ? UITableViewDelegate::tableView_heightForHeaderInSection(table, s)
                                     : headerHeights[size_t(s)];
    }
    CGFloat tableView_heightForFooterInSection(UITableView* table, NSInteger s) override {
        return footerHeights.empty() ? UITableViewDelegate::tableView_heightForFooterInSection(table, s)
                                     : footerHeights[size_t(s)];
    }
    UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return editingStyle;
    }
    void tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        trace.push_back("select " + name(path));
    }
    void tableView_didDeselectRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        trace.push_back("deselect " + name(path));
    }
    void tableView_willBeginEditingRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        trace.push_back("begin editing " + name(path));
    }
    void tableView_didEndEditingRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        trace.push_back("end editing " + name(path));
    }
    Ref<NSIndexPath> tableView_targetIndexPathForMoveFromRowAtIndexPath_toProposedIndexPath(UITableView*, NSIndexPath* from,
                                                                                           NSIndexPath* proposed) override {
        // Notes the proposal, not the redirect, so a redirected destination can appear only in the
        // later "move" line.
        trace.push_back("propose " + name(from) + " to " + name(proposed));
        return moveRedirect ? moveRedirect : Ref<NSIndexPath>(proposed);
    }
    void scrollViewDidEndDecelerating(UIScrollView*) override { trace.push_back("end decelerating"); }
};

// The titles the table's visible cells show, in order.
inline std::vector<std::string> visibleTitles(UITableView* table) {
    std::vector<std::string> titles;
    Ref<NSArray> cells = table->visibleCells();
    for (NSObject* object : *cells) {
        auto* cell = static_cast<UITableViewCell*>(object);
        // A cell without text adds an empty string, which keeps the result at one entry per
        // visible cell.
        titles.push_back(cell->textLabel()->text() ? cell->textLabel()->text()->UTF8String() : "");
    }
    return titles;
}

}  // namespace vorn_test
