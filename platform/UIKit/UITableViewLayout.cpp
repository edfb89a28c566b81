/*
 * Turns the heights of a table's parts into offsets and answers which part lies where. A layout is
 * built from the top down: reset, then one append per section in order, since each section takes
 * its top from the bottom of the one before. Heights of sections and rows are clamped to zero or
 * more, so the offsets never decrease, and the binary searches in the queries depend on that.
 */
#include "platform/UIKit/UITableViewLayout.h"

#include <algorithm>

namespace vorn_uikit {

void TableLayout::reset(CGFloat tableHeaderHeight) {
    _tableHeader = std::max<CGFloat>(0, tableHeaderHeight);
    // The footer height is dropped too, so setTableFooterHeight has to come after reset.
    _tableFooter = 0;
    _sections.clear();
}

void TableLayout::appendUniformSection(CGFloat header, NSInteger rows, CGFloat rowHeight, CGFloat footer) {
    Section section;
    section.top = nextTop();
    section.header = std::max<CGFloat>(0, header);
    section.footer = std::max<CGFloat>(0, footer);
    section.rows = std::max<NSInteger>(0, rows);
    // The clamp also keeps the field's meaning: a value below zero says that rowTops holds the
    // offsets, and here rowTops is empty.
    section.uniformHeight = std::max<CGFloat>(0, rowHeight);
    _sections.push_back(std::move(section));
}

void TableLayout::appendSection(CGFloat header, const std::vector<CGFloat>& rowHeights, CGFloat footer) {
    Section section;
    section.top = nextTop();
    section.header = std::max<CGFloat>(0, header);
    section.footer = std::max<CGFloat>(0, footer);
    section.rows = static_cast<NSInteger>(rowHeights.size());
    section.rowTops.reserve(rowHeights.size() + 1);
    CGFloat y = 0;
    // The leading 0 makes rows + 1 entries: heights 44 and 60 give 0, 44, 104. The last is the
    // total height, there even for a section without rows.
    section.rowTops.push_back(y);
    for (CGFloat height : rowHeights)
        section.rowTops.push_back(y += std::max<CGFloat>(0, height));
    _sections.push_back(std::move(section));
}

NSInteger TableLayout::numberOfRows(NSInteger section) const {
    if (section < 0 || section >= numberOfSections())
        return -1;
    return _sections[size_t(section)].rows;
}

bool TableLayout::containsRow(NSInteger section, NSInteger row) const {
    // A missing section reports -1 rows, so no row passes this test and the section needs no check
    // of its own.
    return row >= 0 && row < numberOfRows(section);
}

CGFloat TableLayout::contentHeight() const {
    return nextTop() + _tableFooter;
}

TableLayout::Span TableLayout::section(NSInteger index) const {
    if (index < 0 || index >= numberOfSections())
        return {};
    const Section& s = _sections[size_t(index)];
    return {s.top, s.bottom() - s.top};
}

TableLayout::Span TableLayout::header(NSInteger index) const {
    if (index < 0 || index >= numberOfSections())
        return {};
    const Section& s = _sections[size_t(index)];
    return {s.top, s.header};
}

TableLayout::Span TableLayout::footer(NSInteger index) const {
    if (index < 0 || index >= numberOfSections())
        return {};
    const Section& s = _sections[size_t(index)];
    return {s.bottom() - s.footer, s.footer};
}

TableLayout::Span TableLayout::row(NSInteger section, NSInteger row) const {
    if (!containsRow(section, row))
        return {};
    const Section& s = _sections[size_t(section)];
    const CGFloat top = s.rowTop(row);
    return {s.top + s.header + top, s.rowTop(row + 1) - top};
}

NSInteger TableLayout::Section::rowAtOffset(CGFloat offset) const {
    if (rows == 0)
        return 0;
    if (uniformHeight >= 0) {
        // Rows of no height all share one offset, and dividing by the height would fail.
        if (uniformHeight == 0)
            return 0;
        return std::clamp<NSInteger>(static_cast<NSInteger>(offset / uniformHeight), 0, rows - 1);
    }
    // The last row whose top is not below the offset.
    auto it = std::upper_bound(rowTops.begin(), rowTops.end() - 1, offset);
    // With tops 0, 44, 104 and offset 50 the search covers 0 and 44, stops past 44 at index 2, and
    // gives row 1. The total is left out of the search as it starts no row.
    return std::clamp<NSInteger>(static_cast<NSInteger>(it - rowTops.begin()) - 1, 0, rows - 1);
}

NSInteger TableLayout::firstSectionEndingBelow(CGFloat y) const {
    // A y exactly on a section's bottom belongs to the section after it, because the bottom must
    // be greater than y.
    auto it = std::upper_bound(_sections.begin(), _sections.end(), y,
                               [](CGFloat value, const Section& s) { return value < s.bottom(); });
    return static_cast<NSInteger>(it - _sections.begin());
}

std::optional<std::pair<NSInteger, NSInteger>> TableLayout::rowAt(CGFloat y) const {
    const NSInteger index = firstSectionEndingBelow(y);
    if (index >= numberOfSections())
        return std::nullopt;
    const Section& s = _sections[size_t(index)];
    const CGFloat offset = y - s.top - s.header;
    // A y in the section's header gives a negative offset and one in its footer an offset past the
    // rows; neither is a row.
    if (s.rows == 0 || offset < 0 || offset >= s.rowsHeight())
        return std::nullopt;
    return std::make_pair(index, s.rowAtOffset(offset));
}

std::vector<std::pair<NSInteger, NSInteger>> TableLayout::rowsBetween(CGFloat top, CGFloat bottom) const {
    std::vector<std::pair<NSInteger, NSInteger>> rows;
    for (NSInteger index = firstSectionEndingBelow(top); index < numberOfSections(); ++index) {
        const Section& s = _sections[size_t(index)];
        const CGFloat first = s.top + s.header;
        if (s.top >= bottom)
            break;
        if (s.rows == 0)
            continue;
        // When the range starts above the first row the offset is held at 0. When it starts in the
        // section's footer, the search gives the last row, which the test on its bottom then
        // drops.
        for (NSInteger r = s.rowAtOffset(std::max<CGFloat>(0, top - first)); r < s.rows; ++r) {
            const CGFloat rowTop = first + s.rowTop(r);
            if (rowTop >= bottom)
                break;
            // Rows of no height at the edge of the range show nothing.
            if (first + s.rowTop(r + 1) > top || (s.rowTop(r + 1) == s.rowTop(r) && rowTop >= top))
                rows.emplace_back(index, r);
        }
    }
    return rows;
}

}  // namespace vorn_uikit
