/*
 * Shows rows in sections inside a scroll view, making cells for the rows that meet the visible
 * bounds instead of for the whole list. Counts and heights from the data source and delegate go
 * into _layout, and each layout pass or change of offset compares what it says should show with
 * the cells and section views in place, pooling those that left and making those that came.
 * Setters that change the content clear _loaded and ask for layout, so the reload waits for the
 * next layout pass or query. Selection is kept by row, not by cell, and is put back on cells as
 * they are made.
 */
#include "platform/UIKit/UITableView.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "platform/CoreGraphics/CGPath.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UITableView, UIScrollView)

namespace {

// A grouped section without a title of its own still stands apart from the next by this much.
constexpr CGFloat GroupedSectionGap = 10;

// Layout runs on each change of offset, so a view already in its place is left alone and setFrame
// is called just for a real move.
void setFrameIfChanged(UIView* view, CGRect frame) {
    if (!CGRectEqualToRect(view->frame(), frame))
        view->setFrame(frame);
}

// A grouped row's share of its group's rounded, outlined background: rounded at the top of the
// first row and the bottom of the last, a line between rows.
class GroupedCellBackground : public UIView {
public:
    // Single is a group of one row, rounded at both ends.
    enum Position { Single, Top, Middle, Bottom };
    static constexpr CGFloat Radius = 8;
    GroupedCellBackground() : UIView(CGRectZero) {
        setBackgroundColor(UIColor::clearColor().get());
        setUserInteractionEnabled(false);
    }
    // Called for the visible grouped cells on each layout pass, so it redraws just when the row's
    // place in its group has changed.
    void setPosition(Position position) {
        if (position == _position)
            return;
        _position = position;
        setNeedsDisplay();
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        // One device pixel: at a scale factor of 2 this is half a point.
        const CGFloat hairline = 1 / contentScaleFactor();
        // A stroke is centred on its path. Moving the sides in by half the line keeps its whole
        // width inside the view: at scale 2 the path runs at x 0.25 and the line covers 0 to 0.5.
        const CGRect b = CGRectInset(bounds(), hairline / 2, 0);
        const bool top = _position == Single || _position == Top, bottom = _position == Single || _position == Bottom;
        // The outline runs round the whole group: each row draws its part, its top edge only when
        // it is the first.
        auto path = CGPathCreateMutable();
        const CGFloat minX = CGRectGetMinX(b), maxX = CGRectGetMaxX(b);
        // The inner edges of a group stay on the view's own edge, so the sides of neighbouring
        // rows meet without a gap; the group's outer edges move in by half a line like the sides.
        const CGFloat minY = CGRectGetMinY(b) + (top ? hairline / 2 : 0);
        const CGFloat maxY = CGRectGetMaxY(b) - (bottom ? hairline / 2 : 0);
        // A rounded top starts one radius down the left side, which leaves room for the first arc
        // to turn the corner.
        CGPathMoveToPoint(path.get(), nullptr, minX, top ? minY + Radius : minY);
        if (top) {
            CGPathAddArcToPoint(path.get(), nullptr, minX, minY, minX + Radius, minY, Radius);
            CGPathAddArcToPoint(path.get(), nullptr, maxX, minY, maxX, minY + Radius, Radius);
        } else {
            CGPathAddLineToPoint(path.get(), nullptr, maxX, minY);
        }
        if (bottom) {
            CGPathAddArcToPoint(path.get(), nullptr, maxX, maxY, maxX - Radius, maxY, Radius);
            CGPathAddArcToPoint(path.get(), nullptr, minX, maxY, minX, maxY - Radius, Radius);
        } else {
            CGPathAddLineToPoint(path.get(), nullptr, maxX, maxY);
            CGPathAddLineToPoint(path.get(), nullptr, minX, maxY);
        }
        CGPathCloseSubpath(path.get());
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextAddPath(c, path.get());
        CGContextFillPath(c);
        CGContextSetRGBStrokeColor(c, 0.67, 0.69, 0.72, 1);
        CGContextSetLineWidth(c, hairline);
        // Filling the path used up the context's current path, so it is added again for the
        // stroke.
        CGContextAddPath(c, path.get());
        CGContextStrokePath(c);
        if (!bottom) {
            // The line under a row that is not the last.
            CGContextSetRGBFillColor(c, 0.80, 0.81, 0.83, 1);
            // Drawn last, over the outline, and kept inside the bounds by starting one hairline
            // above the bottom edge.
            CGContextFillRect(c, CGRectMake(minX, CGRectGetMaxY(bounds()) - hairline, maxX - minX, hairline));
        }
    }

private:
    Position _position = Single;
};

}  // namespace

// Puts back the setting it found instead of turning animations on, so a nested call, or one made
// while animations were already off, leaves them off.
void UITableView::withoutAnimation(const std::function<void()>& change) {
    const bool enabled = UIView::areAnimationsEnabled();
    UIView::setAnimationsEnabled(false);
    change();
    UIView::setAnimationsEnabled(enabled);
}

// The delegate's defaults.

CGFloat UITableViewDelegate::tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath*) {
    return tableView->rowHeight();
}

// Asks the table, which looks for a title or a view for the section. A delegate that overrides
// this decides the height alone, and the table's section header height then plays no part unless
// the override uses it.
CGFloat UITableViewDelegate::tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) {
    return tableView->defaultHeightForHeaderInSection(section);
}

CGFloat UITableViewDelegate::tableView_heightForFooterInSection(UITableView* tableView, NSInteger section) {
    return tableView->defaultHeightForFooterInSection(section);
}

UITableViewCellEditingStyle UITableViewDelegate::tableView_editingStyleForRowAtIndexPath(UITableView*, NSIndexPath*) {
    return UITableViewCellEditingStyleDelete;
}

// The table.

UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIScrollView(frame),
      _style(style),
      _sectionHeaderHeight(style == UITableViewStylePlain ? 22 : 46),
      _sectionFooterHeight(style == UITableViewStylePlain ? 22 : 46),
      _alive(std::make_shared<UITableView*>(this)) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == UITableViewStyleGrouped ? UIColor::colorWithRed_green_blue_alpha(0.84, 0.86, 0.89, 1).get()
                                                        : UIColor::whiteColor().get());
    installSwipeRecognizer();
}

// Nulling the pointer inside _alive tells whoever kept a copy of that shared pointer that the
// table is gone. Cells can outlive the table when others hold references to them, so the visible,
// pooled and leaving ones all have their pointer back to it cleared.
UITableView::~UITableView() {
    *_alive = nullptr;
    _pending = nullptr;
    auto forget = [](UITableViewCell* cell) { cell->setTableView(nullptr); };
    for (auto& [key, cell] : _visibleCells)
        forget(cell.get());
    for (auto& [identifier, cells] : _reusableCells)
        for (auto& cell : cells)
            forget(cell.get());
    for (auto& cell : _leavingCells)
        forget(cell.get());
}

// Nothing is asked of the new data source here. With _loaded cleared, layoutVisibleViews does
// nothing until ensureLoaded has run a full reload, so rows counted by the old source are not
// requested from the new one.
void UITableView::setDataSource(UITableViewDataSource* dataSource) {
    _dataSource = dataSource;
    _loaded = false;
    setNeedsLayout();
}

// The one object serves twice: the table asks it about rows and sections, and the scroll view gets
// it as its own delegate.
void UITableView::setDelegate(UITableViewDelegate* delegate) {
    _tableDelegate = delegate;
    UIScrollView::setDelegate(delegate);
    _loaded = false;
    setNeedsLayout();
}

void UITableView::setRowHeight(CGFloat height) {
    _rowHeight = height;
    _loaded = false;
    setNeedsLayout();
}

void UITableView::setSectionHeaderHeight(CGFloat height) {
    _sectionHeaderHeight = height;
    _loaded = false;
    setNeedsLayout();
}

void UITableView::setSectionFooterHeight(CGFloat height) {
    _sectionFooterHeight = height;
    _loaded = false;
    setNeedsLayout();
}

// The view's own frame height is what rebuildLayout reserves above the first section, so a later
// change to that height needs a reload, or setting the view again, to move the rows.
void UITableView::setTableHeaderView(UIView* view) {
    if (_tableHeaderView)
        _tableHeaderView->removeFromSuperview();
    _tableHeaderView = view;
    if (view)
        insertSubview_atIndex(view, 0);
    _loaded = false;
    setNeedsLayout();
}

void UITableView::setTableFooterView(UIView* view) {
    if (_tableFooterView)
        _tableFooterView->removeFromSuperview();
    _tableFooterView = view;
    if (view)
        insertSubview_atIndex(view, 0);
    _loaded = false;
    setNeedsLayout();
}

// Separators belong to plain tables. Grouped rows draw their dividing line in their background, so
// their cells are told to show none.
void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    _separatorStyle = style;
    for (auto& [key, cell] : _visibleCells)
        cell->setSeparator(style != UITableViewCellSeparatorStyleNone && _style == UITableViewStylePlain,
                           _separatorColor.get());
}

void UITableView::setSeparatorColor(UIColor* color) {
    _separatorColor = color;
    // Setting the unchanged style again hands the new colour to the visible cells; cells shown
    // later receive it in makeCell.
    setSeparatorStyle(_separatorStyle);
}

// A header gets its full height when the section has a title or a delegate's view, both asked for
// here just to learn whether they exist. By the constructor's values a titled section gets 22 in a
// plain table and 46 in a grouped one; an untitled one gets 0 and 10.
CGFloat UITableView::defaultHeightForHeaderInSection(NSInteger section) {
    Ref<NSString> title = _dataSource ? _dataSource->tableView_titleForHeaderInSection(this, section) : nullptr;
    Ref<UIView> view = _tableDelegate ? _tableDelegate->tableView_viewForHeaderInSection(this, section) : nullptr;
    if (title || view)
        return _sectionHeaderHeight;
    return _style == UITableViewStyleGrouped ? GroupedSectionGap : 0;
}

CGFloat UITableView::defaultHeightForFooterInSection(NSInteger section) {
    Ref<NSString> title = _dataSource ? _dataSource->tableView_titleForFooterInSection(this, section) : nullptr;
    Ref<UIView> view = _tableDelegate ? _tableDelegate->tableView_viewForFooterInSection(this, section) : nullptr;
    if (title || view)
        return _sectionFooterHeight;
    return _style == UITableViewStyleGrouped ? GroupedSectionGap : 0;
}

// Loading.

void UITableView::ensureLoaded() {
    if (!_loaded)
        reloadData();
}

// Builds the geometry from the top down: table header, sections in order, table footer. The
// optional known callback supplies heights the caller already has, marking the rest
// UnknownRowHeight, so the delegate is asked just for those. A plain table with one titled section
// of three rows, no footer title and no delegate appends a header of 22, three rows of _rowHeight
// and a footer of 0.
void UITableView::rebuildLayout(const KnownRowHeights& known) {
    _layout.reset(_tableHeaderView ? _tableHeaderView->frame().size.height : 0);
    // Without a data source there are no sections, which is why the loop below can use _dataSource
    // unchecked. Negative counts are read as zero.
    const NSInteger sections = _dataSource ? std::max<NSInteger>(0, _dataSource->numberOfSectionsInTableView(this)) : 0;
    const bool rowHeights = _tableDelegate && _tableDelegate->answersHeightForRows();
    for (NSInteger section = 0; section < sections; ++section) {
        const NSInteger rows = std::max<NSInteger>(0, _dataSource->tableView_numberOfRowsInSection(this, section));
        const CGFloat header = _tableDelegate ? _tableDelegate->tableView_heightForHeaderInSection(this, section)
                                              : defaultHeightForHeaderInSection(section);
        const CGFloat footer = _tableDelegate ? _tableDelegate->tableView_heightForFooterInSection(this, section)
                                              : defaultHeightForFooterInSection(section);
        // When the delegate does not answer for row heights, one height serves the whole section
        // and no call is made per row, which matters for long lists.
        if (!rowHeights) {
            _layout.appendUniformSection(header, rows, _rowHeight, footer);
            continue;
        }
        // The vector from known must hold at least rows entries, as the loop below indexes it by
        // row.
        std::vector<CGFloat> heights = known ? known(section, rows) : std::vector<CGFloat>(size_t(rows), UnknownRowHeight);
        for (NSInteger row = 0; row < rows; ++row)
            if (heights[size_t(row)] == UnknownRowHeight)
                heights[size_t(row)] = _tableDelegate->tableView_heightForRowAtIndexPath(
                    this, indexPathForRow_inSection(row, section).get());
        _layout.appendSection(header, heights, footer);
    }
    _layout.setTableFooterHeight(_tableFooterView ? _tableFooterView->frame().size.height : 0);
    // Comes last because the content height is complete once the table footer's height is in.
    setContentSize(CGSizeMake(bounds().size.width, _layout.contentHeight()));
}

// Starts afresh. The selection, the pressed row and the visible cells are all keyed by section and
// row, and those numbers may mean other rows in the new data, so they are dropped before the
// layout is rebuilt.
void UITableView::reloadData() {
    // The data source and delegate are called below and may drop the last outside reference to the
    // table.
    Ref<UITableView> hold = this;
    // Set before anything is asked: a callback that queries the table goes through ensureLoaded,
    // which would otherwise start another reload inside this one.
    _loaded = true;
    hideDeleteConfirmation();
    _selected = nullptr;
    _selectedRows.clear();
    _pressedRow.reset();
    // Pools the old cells before new ones are requested, so the data source can dequeue them for
    // the rows that show now.
    recycleAllCells();
    rebuildLayout();
    layoutTableHeaderAndFooter();
    layoutVisibleViews();
}

NSInteger UITableView::numberOfSections() {
    ensureLoaded();
    return _layout.numberOfSections();
}

NSInteger UITableView::numberOfRowsInSection(NSInteger section) {
    ensureLoaded();
    return std::max<NSInteger>(0, _layout.numberOfRows(section));
}

// Cells.

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(NSString* identifier) {
    if (!identifier)
        return nullptr;
    auto found = _reusableCells.find(identifier->UTF8String());
    if (found == _reusableCells.end() || found->second.empty())
        return nullptr;
    // The cell pooled last is taken first, and it leaves the pool before prepareForReuse runs.
    // With nothing pooled under the identifier the answer is null, and the caller makes a cell.
    Ref<UITableViewCell> cell = found->second.back();
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Works like the pool of cells but is kept apart from it. makeSectionView draws its titled headers
// and footers from here too.
Ref<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(NSString* identifier) {
    if (!identifier)
        return nullptr;
    auto found = _reusableHeaderFooterViews.find(identifier->UTF8String());
    if (found == _reusableHeaderFooterViews.end() || found->second.empty())
        return nullptr;
    Ref<UITableViewHeaderFooterView> view = found->second.back();
    found->second.pop_back();
    view->prepareForReuse();
    return view;
}

// The reference taken by value keeps the cell alive once its superview lets go. A cell with an
// identifier is pooled and keeps its pointer to the table, which the destructor clears; one
// without cannot be found again, so it is detached and released.
void UITableView::recycleCell(Ref<UITableViewCell> cell) {
    cell->removeFromSuperview();
    // A row may be recycled while a finger is on it, and its cell must not come back lit for
    // another row.
    cell->setHighlighted(false);
    if (NSString* identifier = cell->reuseIdentifier())
        _reusableCells[identifier->UTF8String()].push_back(cell);
    else
        cell->setTableView(nullptr);
}

void UITableView::recycleAllCells() {
    // The cells are moved aside first, so code that reaches the table while they are recycled
    // finds no visible cells instead of a map changing under the loop. The clear is needed because
    // a moved-from container is not guaranteed to be empty.
    auto cells = std::move(_visibleCells);
    _visibleCells.clear();
    for (auto& [key, cell] : cells)
        recycleCell(cell);
    for (auto* views : {&_headerViews, &_footerViews}) {
        auto taken = std::move(*views);
        views->clear();
        for (auto& [section, view] : taken)
            recycleSectionView(view);
    }
}

// A view that is not a header-footer view, or has no reuse identifier, is just removed, and the
// table's reference to it ends here.
void UITableView::recycleSectionView(Ref<UIView> view) {
    view->removeFromSuperview();
    if (auto* reusable = cast<UITableViewHeaderFooterView>(view.get()))
        if (NSString* identifier = reusable->reuseIdentifier())
            _reusableHeaderFooterViews[identifier->UTF8String()].push_back(reusable);
}

// Runs for cells already showing as well as new ones, since a row's place in its group can change
// under it: when rows are added after the last one, it turns from Bottom to Middle.
void UITableView::updateGroupedBackground(UITableViewCell* cell, RowKey row) {
    if (_style != UITableViewStyleGrouped)
        return;
    // The type tells the table's own background from one the cell's owner set.
    auto* background = dynamic_cast<GroupedCellBackground*>(cell->backgroundView());
    if (!background) {
        // A cell with a background of its own keeps it.
        if (cell->backgroundView())
            return;
        Ref<GroupedCellBackground> made = make<GroupedCellBackground>();
        cell->setBackgroundView(made.get());
        // The background leaves its rounded corners unpainted; a coloured cell would show through
        // them as a square.
        cell->setBackgroundColor(UIColor::clearColor().get());
        background = made.get();
    }
    // Single is tested first, since a lone row is both first and last. With three rows last is 2,
    // and rows 0, 1 and 2 become Top, Middle and Bottom.
    const NSInteger last = _layout.numberOfRows(row.first) - 1;
    background->setPosition(last == 0                ? GroupedCellBackground::Single
                            : row.second == 0       ? GroupedCellBackground::Top
                            : row.second == last    ? GroupedCellBackground::Bottom
                                                    : GroupedCellBackground::Middle);
}

CGFloat UITableView::groupedMargin() const {
    if (_style != UITableViewStyleGrouped)
        return 0;
    // A table 320 wide gets cells 300 wide starting at x 10; one 768 wide gets cells 678 wide
    // starting at 45. A width of exactly 400 still takes the small margin.
    return bounds().size.width > 400 ? 45 : 10;
}

CGRect UITableView::cellFrame(RowKey row) const {
    const auto span = _layout.row(row.first, row.second);
    const CGFloat margin = groupedMargin();
    return CGRectMake(margin, span.y, bounds().size.width - 2 * margin, span.height);
}

Ref<UITableViewCell> UITableView::makeCell(RowKey row) {
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row.second, row.first);
    // The source is not null here: rows exist in the layout just when there was one to count them,
    // and replacing it stops the layout of cells until a reload.
    Ref<UITableViewCell> cell = _dataSource->tableView_cellForRowAtIndexPath(this, indexPath.get());
    if (!cell)
        NSException::raise(NSInternalInconsistencyException, NS("The table's data source gave no cell for a row"));
    cell->setTableView(this);
    // A reused cell still has the frame and look of its last row. Were this to run inside an
    // animation, it would be seen sliding over from there.
    withoutAnimation([&] {
        cell->setFrame(cellFrame(row));
        cell->setSeparator(_separatorStyle != UITableViewCellSeparatorStyleNone && _style == UITableViewStylePlain,
                           _separatorColor.get());
        configureEditingState(cell.get(), row, false);
        // Selection lives in the table, so a row selected while out of view, or scrolled away and
        // back, gets its look here.
        cell->setSelected(isRowSelected(row));
        updateGroupedBackground(cell.get(), row);
    });
    // Above the table's header and footer views, below the section views and indicators.
    insertSubview_atIndex(cell.get(), NSInteger(_tableHeaderView != nullptr) + NSInteger(_tableFooterView != nullptr));
    // The cell is framed and in the table by now, but the caller has not yet put it in
    // _visibleCells, so cellForRowAtIndexPath still gives null for this row during the call.
    if (_tableDelegate)
        _tableDelegate->tableView_willDisplayCell_forRowAtIndexPath(this, cell.get(), indexPath.get());
    return cell;
}

// Brings the cells into line with the visible part of the layout, in two passes: rows that left
// give up their cells, then rows that came get one. In that order, a cell leaving at the top can
// serve the row coming in at the bottom. It does nothing before the first load, when an offset may
// already change.
void UITableView::layoutVisibleViews() {
    if (!_loaded)
        return;
    Ref<UITableView> hold = this;
    // A scroll view's bounds origin is its content offset, so the bounds are the visible part in
    // the same coordinates as the layout.
    const CGRect visible = bounds();
    const auto rows = _layout.rowsBetween(CGRectGetMinY(visible), CGRectGetMaxY(visible));
    const std::set<RowKey> wanted(rows.begin(), rows.end());
    for (auto it = _visibleCells.begin(); it != _visibleCells.end();) {
        // The row being reordered keeps its cell even when its own place has scrolled out of view,
        // and the second pass leaves that cell's frame alone.
        const bool dragged = _reorderFrom && *_reorderFrom == it->first;
        if (wanted.count(it->first) || dragged) {
            ++it;
            continue;
        }
        // The extra reference keeps the cell alive across the erase, which drops the map's own.
        Ref<UITableViewCell> cell = it->second;
        it = _visibleCells.erase(it);
        recycleCell(cell);
    }
    for (const RowKey& row : rows) {
        auto found = _visibleCells.find(row);
        if (found == _visibleCells.end()) {
            // Made before the map is touched, so a data source that raises or gives no cell leaves
            // no empty entry behind.
            Ref<UITableViewCell> cell = makeCell(row);
            _visibleCells[row] = cell;
        } else if (!(_reorderFrom && *_reorderFrom == row)) {
            setFrameIfChanged(found->second.get(), cellFrame(row));
            updateGroupedBackground(found->second.get(), row);
        }
    }
    layoutSectionViews(visible);
}

// Section headers and footers.

Ref<UIView> UITableView::makeSectionView(NSInteger section, bool header) {
    // The delegate's view wins over the data source's title. With neither the answer is null, as
    // for the gap of 10 between untitled grouped sections, which has height but no view.
    Ref<UIView> view = _tableDelegate ? (header ? _tableDelegate->tableView_viewForHeaderInSection(this, section)
                                                : _tableDelegate->tableView_viewForFooterInSection(this, section))
                                      : nullptr;
    if (view)
        return view;
    Ref<NSString> title = _dataSource ? (header ? _dataSource->tableView_titleForHeaderInSection(this, section)
                                                : _dataSource->tableView_titleForFooterInSection(this, section))
                                      : nullptr;
    if (!title)
        return nullptr;
    // Headers and footers use separate identifiers, so a pooled one goes back to the same role.
    NSString* identifier = header ? NS("UITableViewHeader") : NS("UITableViewFooter");
    Ref<UITableViewHeaderFooterView> titled = dequeueReusableHeaderFooterViewWithIdentifier(identifier);
    if (!titled)
        titled = make<UITableViewHeaderFooterView>(identifier);
    titled->setTitle_forTableStyle(title.get(), _style, header);
    return titled;
}

CGRect UITableView::sectionViewFrame(NSInteger section, bool header, CGRect visible) const {
    const auto span = header ? _layout.header(section) : _layout.footer(section);
    CGFloat y = span.y;
    if (header && _style == UITableViewStylePlain) {
        // A plain section's header floats at the top while its section shows, and is pushed up by
        // the next section's.
        const auto whole = _layout.section(section);
        // Take a section from y 100 to 300 with a header of 22 and no inset. Scrolled to 50 the
        // header stands at 100; at 150 it floats at 150; at 290 it is held at 278, its bottom on
        // the section's end, and slides out of view with it. The top inset lowers the line it
        // floats at.
        y = std::max(y, std::min(CGRectGetMinY(visible) + contentInset().top, whole.bottom() - span.height));
    }
    return CGRectMake(0, y, bounds().size.width, span.height);
}

void UITableView::layoutSectionViews(CGRect visible) {
    // What shows: the headers and footers meeting the visible rectangle, where they stand.
    std::map<NSInteger, CGRect> headers, footers;
    // Starts at the section under the top edge and stops at the first one beginning below the
    // bottom edge, so the cost follows what shows and not the number of sections.
    for (NSInteger section = _layout.firstSectionEndingBelow(CGRectGetMinY(visible));
         section < _layout.numberOfSections() && _layout.section(section).y < CGRectGetMaxY(visible); ++section) {
        for (bool header : {true, false}) {
            // A height of zero means no header or footer, and no view is requested for it.
            if ((header ? _layout.header(section) : _layout.footer(section)).height <= 0)
                continue;
            const CGRect frame = sectionViewFrame(section, header, visible);
            if (CGRectGetMaxY(frame) > CGRectGetMinY(visible) && CGRectGetMinY(frame) < CGRectGetMaxY(visible))
                (header ? headers : footers)[section] = frame;
        }
    }
    // Views that no longer show go back to the pool first, so the ones that come can take them.
    for (auto [views, shown] : {std::make_pair(&_headerViews, &headers), std::make_pair(&_footerViews, &footers)}) {
        for (auto it = views->begin(); it != views->end();) {
            if (shown->count(it->first)) {
                ++it;
                continue;
            }
            Ref<UIView> view = it->second;
            it = views->erase(it);
            recycleSectionView(view);
        }
    }
    for (auto [views, shown, header] : {std::make_tuple(&_headerViews, &headers, true), std::make_tuple(&_footerViews, &footers, false)}) {
        for (const auto& [section, placed] : *shown) {
            // A plain copy, because the lambda below cannot portably capture a structured binding.
            const CGRect frame = placed;
            auto found = views->find(section);
            if (found == views->end()) {
                Ref<UIView> view = makeSectionView(section, header);
                // Nothing is stored for a section without a view, so its reserved height stays
                // blank and the question is put again on the next pass.
                if (!view)
                    continue;
                found = views->emplace(section, view).first;
                withoutAnimation([&] { view->setFrame(frame); });
            } else {
                setFrameIfChanged(found->second.get(), frame);
            }
            // Headers stand above the rows they float over. One already above every row stays
            // where it is: raising it would lay the table out again, and a subclass that stacks
            // views of its own above the headers would then lay out on every frame.
            if (found->second->superview() != this)
                addSubview(found->second.get());
            else if (header && _style == UITableViewStylePlain && rowStandsAbove(found->second.get()))
                bringSubviewToFront(found->second.get());
        }
    }
}

// Subviews are listed from back to front, so the scan looks for a cell listed after the view. In
// the order cell, header, cell the answer is true; in cell, cell, header it is false.
bool UITableView::rowStandsAbove(UIView* view) {
    Ref<NSArray> views = subviews();
    bool above = false;
    for (const id& object : views->objects()) {
        if (object.get() == view)
            above = true;
        else if (above && dynamic_cast<UITableViewCell*>(object.get()))
            return true;
    }
    return false;
}

void UITableView::layoutTableHeaderAndFooter() {
    const CGFloat width = bounds().size.width;
    if (_tableHeaderView)
        setFrameIfChanged(_tableHeaderView.get(), CGRectMake(0, 0, width, _layout.tableHeaderHeight()));
    if (_tableFooterView) {
        // The footer's height is already part of the content height, so it is taken off to find
        // the top: with content 500 high and a footer of 44, the footer stands at 456.
        const CGFloat height = _tableFooterView->frame().size.height;
        setFrameIfChanged(_tableFooterView.get(), CGRectMake(0, _layout.contentHeight() - height, width, height));
    }
}

void UITableView::setBackgroundView(UIView* view) {
    if (view == _backgroundView.get())
        return;
    if (_backgroundView)
        _backgroundView->removeFromSuperview();
    _backgroundView = view;
    if (view) {
        insertSubview_atIndex(view, 0);
        // Framed by the bounds, whose origin follows the offset, so the view covers what is
        // visible and not the whole content.
        view->setFrame(bounds());
    }
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (_backgroundView)
        setFrameIfChanged(_backgroundView.get(), bounds());
    // Must come before the steps below, which read the layout. When it reloads, they find the
    // views already placed.
    ensureLoaded();
    // A new width changes the content size and, further down, the frames, but does not ask for row
    // heights again. Heights that depend on the width need a reload.
    if (contentSize().width != bounds().size.width)
        setContentSize(CGSizeMake(bounds().size.width, _layout.contentHeight()));
    layoutTableHeaderAndFooter();
    layoutVisibleViews();
}

void UITableView::didChangeContentOffset() {
    // What shows changes with the offset: the cells follow at once, so the queries answer for it.
    layoutVisibleViews();
}

// Queries.

bool UITableView::validRow(NSIndexPath* indexPath, RowKey* row) {
    // The gate for index paths given by callers: null, too short or out of range gives false, and
    // the output is written just on success. It may load the table first.
    if (!indexPath || indexPath->length() < 2)
        return false;
    ensureLoaded();
    // The parameter named row hides the free function of that name, hence the leading colons.
    const RowKey key{section(indexPath), ::row(indexPath)};
    if (!_layout.containsRow(key.first, key.second))
        return false;
    if (row)
        *row = key;
    return true;
}

CGRect UITableView::rectForSection(NSInteger section) {
    ensureLoaded();
    if (section < 0 || section >= _layout.numberOfSections())
        return CGRectZero;
    const auto span = _layout.section(section);
    return CGRectMake(0, span.y, bounds().size.width, span.height);
}

// Gives the header's resting place in the layout. In a plain table the view itself may be floating
// lower, as sectionViewFrame works out.
CGRect UITableView::rectForHeaderInSection(NSInteger section) {
    ensureLoaded();
    if (section < 0 || section >= _layout.numberOfSections())
        return CGRectZero;
    const auto span = _layout.header(section);
    return CGRectMake(0, span.y, bounds().size.width, span.height);
}

CGRect UITableView::rectForFooterInSection(NSInteger section) {
    ensureLoaded();
    if (section < 0 || section >= _layout.numberOfSections())
        return CGRectZero;
    const auto span = _layout.footer(section);
    return CGRectMake(0, span.y, bounds().size.width, span.height);
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath* indexPath) {
    RowKey row;
    if (!validRow(indexPath, &row))
        return CGRectZero;
    // Covers the full width of the table, even in a grouped one, where the cell itself is narrower
    // by the margins.
    const auto span = _layout.row(row.first, row.second);
    return CGRectMake(0, span.y, bounds().size.width, span.height);
}

// Only the height of the point counts, so a point in a grouped table's side margin still finds the
// row beside it.
Ref<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    ensureLoaded();
    auto row = _layout.rowAt(point.y);
    return row ? indexPathForRow_inSection(row->second, row->first) : nullptr;
}

// Answered from the layout, so rows without a cell at the moment are included.
Ref<NSArray> UITableView::indexPathsForRowsInRect(CGRect rect) {
    ensureLoaded();
    auto paths = NSMutableArray::array();
    for (const RowKey& row : _layout.rowsBetween(CGRectGetMinY(rect), CGRectGetMaxY(rect)))
        paths->addObject(indexPathForRow_inSection(row.second, row.first).get());
    return paths;
}

// Null also for a valid row that has no cell now, so callers must be ready for that.
UITableViewCell* UITableView::cellForRowAtIndexPath(NSIndexPath* indexPath) {
    RowKey row;
    if (!validRow(indexPath, &row))
        return nullptr;
    auto found = _visibleCells.find(row);
    return found == _visibleCells.end() ? nullptr : found->second.get();
}

// Loads first, or a table not yet laid out would answer with none. A row being reordered is
// included even when its own place is out of view.
Ref<NSArray> UITableView::visibleCells() {
    ensureLoaded();
    auto cells = NSMutableArray::array();
    for (auto& [row, cell] : _visibleCells)
        cells->addObject(cell.get());
    return cells;
}

Ref<NSArray> UITableView::indexPathsForVisibleRows() {
    ensureLoaded();
    auto paths = NSMutableArray::array();
    for (auto& [row, cell] : _visibleCells)
        paths->addObject(indexPathForRow_inSection(row.second, row.first).get());
    return paths;
}

// Searches the cells on show, so a pooled cell, which stands for no row, gives null.
Ref<NSIndexPath> UITableView::indexPathForCell(UITableViewCell* cell) {
    for (auto& [row, shown] : _visibleCells)
        if (shown == cell)
            return indexPathForRow_inSection(row.second, row.first);
    return nullptr;
}

UIView* UITableView::headerViewForSection(NSInteger section) {
    auto found = _headerViews.find(section);
    return found == _headerViews.end() ? nullptr : found->second.get();
}

UIView* UITableView::footerViewForSection(NSInteger section) {
    auto found = _footerViews.find(section);
    return found == _footerViews.end() ? nullptr : found->second.get();
}

// Scrolling and selection.

void UITableView::scrollToRowAtIndexPath_atScrollPosition_animated(NSIndexPath* indexPath,
                                                                   UITableViewScrollPosition position, bool animated) {
    const CGRect rect = rectForRowAtIndexPath(indexPath);
    // An empty rectangle alone does not prove the row is missing, since a real row may have no
    // height, so the path is checked too.
    if (CGRectIsEmpty(rect) && !validRow(indexPath, nullptr))
        return;
    const CGSize size = bounds().size;
    const UIEdgeInsets insets = contentInset();
    CGFloat y;
    switch (position) {
    case UITableViewScrollPositionTop: y = rect.origin.y - insets.top; break;
    case UITableViewScrollPositionMiddle: y = CGRectGetMidY(rect) - size.height / 2; break;
    // For a row ending at 1000 in a view 460 high with a bottom inset of 44, y is 584. The row
    // then ends 416 below the view's top, just clear of the inset.
    case UITableViewScrollPositionBottom: y = CGRectGetMaxY(rect) - size.height + insets.bottom; break;
    case UITableViewScrollPositionNone:
    default: scrollRectToVisible_animated(rect, animated); return;
    }
    const CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    // Rows near either end cannot reach the wanted position without scrolling past the content, so
    // the offset stops at the limit. The clamp needs the low limit to be no greater than the high
    // one.
    setContentOffset_animated(CGPointMake(contentOffset().x, std::clamp(y, low.y, high.y)), animated);
}

void UITableView::setAllowsMultipleSelection(bool allows) {
    if (allows == _allowsMultipleSelection)
        return;
    // The two modes keep their selection in different fields, so it is emptied before the flag
    // flips, while the query still reads the right one. The array is a separate list, so erasing
    // rows does not disturb the loop. The delegate is not told.
    if (Ref<NSArray> selected = indexPathsForSelectedRows())
        for (NSObject* indexPath : *selected)
            deselectRowAtIndexPath_animated(static_cast<NSIndexPath*>(indexPath), false);
    _allowsMultipleSelection = allows;
}

bool UITableView::isRowSelected(RowKey row) const {
    if (_allowsMultipleSelection)
        return _selectedRows.count(row) != 0;
    return _selected && section(_selected.get()) == row.first && ::row(_selected.get()) == row.second;
}

Ref<NSIndexPath> UITableView::indexPathForSelectedRow() const {
    if (!_allowsMultipleSelection || _selectedRows.empty())
        return _selected;
    return indexPathForRow_inSection(_selectedRows.begin()->second, _selectedRows.begin()->first);
}

// No selection gives null in both modes, not an empty array.
Ref<NSArray> UITableView::indexPathsForSelectedRows() const {
    if (!_allowsMultipleSelection)
        return _selected ? NSArray::arrayWithObject(_selected.get()) : nullptr;
    if (_selectedRows.empty())
        return nullptr;
    Ref<NSMutableArray> rows = NSMutableArray::array();
    for (const RowKey& row : _selectedRows)
        rows->addObject(indexPathForRow_inSection(row.second, row.first).get());
    return rows;
}

void UITableView::selectRowAtIndexPath_animated_scrollPosition(NSIndexPath* indexPath, bool animated,
                                                               UITableViewScrollPosition position) {
    // In single selection the old row goes before the new path is checked, so a null or invalid
    // path clears the selection. With multiple selection such a path changes nothing.
    if (!_allowsMultipleSelection && _selected && !(indexPath && _selected->isEqual(indexPath)))
        deselectRowAtIndexPath_animated(_selected.get(), animated);
    RowKey key;
    if (!validRow(indexPath, &key))
        return;
    if (_allowsMultipleSelection)
        _selectedRows.insert(key);
    else
        _selected = indexPath;
    // A row out of view has no cell to update; makeCell gives it the selected look when it
    // appears.
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected_animated(true, animated);
    if (position != UITableViewScrollPositionNone)
        scrollToRowAtIndexPath_atScrollPosition_animated(indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath_animated(NSIndexPath* indexPath, bool animated) {
    if (!indexPath)
        return;
    // The caller may pass the selection itself, which forgetting it below would free.
    Ref<NSIndexPath> hold = indexPath;
    if (_selected && _selected->isEqual(indexPath))
        _selected = nullptr;
    // Both stores are cleared whatever the mode. The length check comes first because section and
    // row need a path with two indexes.
    if (indexPath->length() >= 2)
        _selectedRows.erase({section(indexPath), ::row(indexPath)});
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected_animated(false, animated);
}

bool UITableView::selectionAllowed() const {
    return _editing ? _allowsSelectionDuringEditing : _allowsSelection;
}

void UITableView::touchesBegan_withEvent(NSSet* touches, UIEvent*) {
    if (touches->count() != 1)
        return;
    auto* touch = static_cast<UITouch*>(touches->anyObject());
    // A touch anywhere but the confirmation puts the swiped row back.
    if (_swipedRow) {
        hideDeleteConfirmation();
        return;
    }
    auto row = _layout.rowAt(touch->locationInView(this).y);
    // A touch that stopped the table from scrolling was meant for that, so it presses no row.
    if (!row || !selectionAllowed() || touchStoppedMotion())
        return;
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row->second, row->first);
    if (_tableDelegate && !_tableDelegate->tableView_shouldHighlightRowAtIndexPath(this, indexPath.get()))
        return;
    // The touch's end selects this row. Until then it is just highlighted.
    _pressedRow = *row;
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath.get()))
        cell->setHighlighted(true);
}

// A moving finger does not change the pressed row: the one under the touch's start is the one
// selected.
void UITableView::touchesMoved_withEvent(NSSet*, UIEvent*) {}

void UITableView::touchesEnded_withEvent(NSSet*, UIEvent*) {
    // Empty when the touch pressed no row, and also when a reload came during the touch, since the
    // number may now mean another row.
    if (!_pressedRow)
        return;
    const RowKey row = *_pressedRow;
    // Cleared before the delegate is called from selectRowFromTouch, so a reload or a new touch
    // started there finds no press left over.
    _pressedRow.reset();
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row.second, row.first);
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath.get()))
        cell->setHighlighted(false);
    selectRowFromTouch(indexPath.get());
}

void UITableView::touchesCancelled_withEvent(NSSet*, UIEvent*) {
    if (!_pressedRow)
        return;
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(_pressedRow->second, _pressedRow->first);
    _pressedRow.reset();
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath.get()))
        cell->setHighlighted(false);
}

// Unlike selection in code, a touch consults the delegate. The order is willSelect, then
// willDeselect and didDeselect for the row being replaced, then didSelect. With multiple
// selection, touching a selected row turns it off instead, and a null from willDeselect keeps it
// selected.
void UITableView::selectRowFromTouch(NSIndexPath* pressed) {
    Ref<UITableView> hold = this;
    if (_allowsMultipleSelection && _selectedRows.count({section(pressed), ::row(pressed)})) {
        Ref<NSIndexPath> deselect = _tableDelegate ? _tableDelegate->tableView_willDeselectRowAtIndexPath(this, pressed)
                                                   : Ref<NSIndexPath>(pressed);
        if (!deselect)
            return;
        deselectRowAtIndexPath_animated(deselect.get(), false);
        if (_tableDelegate)
            _tableDelegate->tableView_didDeselectRowAtIndexPath(this, deselect.get());
        return;
    }
    Ref<NSIndexPath> target = _tableDelegate ? _tableDelegate->tableView_willSelectRowAtIndexPath(this, pressed)
                                             : Ref<NSIndexPath>(pressed);
    // The delegate may answer with another row, which is selected in place of the touched one, or
    // with null, which fails this check and ends the selection.
    if (!validRow(target.get(), nullptr))
        return;
    Ref<NSIndexPath> previous = _allowsMultipleSelection ? nullptr : _selected;
    // Touching the row already selected skips the deselection, yet didSelect still goes out for it
    // below.
    if (previous && !previous->isEqual(target.get())) {
        Ref<NSIndexPath> deselect = _tableDelegate ? _tableDelegate->tableView_willDeselectRowAtIndexPath(this, previous.get())
                                                   : previous;
        if (deselect) {
            deselectRowAtIndexPath_animated(deselect.get(), false);
            if (_tableDelegate)
                _tableDelegate->tableView_didDeselectRowAtIndexPath(this, deselect.get());
        }
    }
    if (_allowsMultipleSelection)
        _selectedRows.insert({section(target.get()), ::row(target.get())});
    else
        _selected = target;
    if (UITableViewCell* cell = cellForRowAtIndexPath(target.get()))
        cell->setSelected(true);
    // Sent last, when the selection and the cell are up to date, so a handler that asks for the
    // selection finds this row in it and may deselect it at once.
    if (_tableDelegate)
        _tableDelegate->tableView_didSelectRowAtIndexPath(this, target.get());
}
