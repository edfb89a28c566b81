#pragma once
// Where a table's parts lie down its content: the table header, then each section's header, rows
// and footer, then the table footer. Heights are asked once per reload and kept as offsets, so a
// query finds a part by search rather than by summing; a section whose rows share one height
// keeps only that height, so a table of a fixed row height costs the same at any number of rows.
#include <optional>
#include <utility>
#include <vector>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSTypes.h"

namespace vorn_uikit {

class TableLayout {
public:
    // A stretch of the content: its top and height.
    struct Span {
        CGFloat y = 0;
        CGFloat height = 0;
        CGFloat bottom() const { return y + height; }
    };

    // Starts again below a table header of the height given.
    void reset(CGFloat tableHeaderHeight);
    // Adds the next section; rows of one height, or the height of each row.
    void appendUniformSection(CGFloat header, NSInteger rows, CGFloat rowHeight, CGFloat footer);
    void appendSection(CGFloat header, const std::vector<CGFloat>& rowHeights, CGFloat footer);
    void setTableFooterHeight(CGFloat height) { _tableFooter = height; }

    NSInteger numberOfSections() const { return static_cast<NSInteger>(_sections.size()); }
    // -1 for a section that is not there.
    NSInteger numberOfRows(NSInteger section) const;
    bool containsRow(NSInteger section, NSInteger row) const;
    CGFloat tableHeaderHeight() const { return _tableHeader; }
    CGFloat contentHeight() const;

    // Spans of parts that are not there are empty, at 0.
    Span section(NSInteger section) const;
    Span header(NSInteger section) const;
    Span footer(NSInteger section) const;
    Span row(NSInteger section, NSInteger row) const;

    // The row whose span holds y, if any.
    std::optional<std::pair<NSInteger, NSInteger>> rowAt(CGFloat y) const;
    // The first section whose span reaches below y (numberOfSections when none).
    NSInteger firstSectionEndingBelow(CGFloat y) const;
    // The rows whose spans meet [top, bottom), in order.
    std::vector<std::pair<NSInteger, NSInteger>> rowsBetween(CGFloat top, CGFloat bottom) const;

private:
    struct Section {
        CGFloat top = 0;
        CGFloat header = 0;
        CGFloat footer = 0;
        NSInteger rows = 0;
        // Below zero when the rows differ; then rowTops holds rows + 1 offsets from the first row.
        CGFloat uniformHeight = -1;
        std::vector<CGFloat> rowTops;
        CGFloat rowsHeight() const { return uniformHeight >= 0 ? uniformHeight * rows : rowTops.back(); }
        CGFloat bottom() const { return top + header + rowsHeight() + footer; }
        CGFloat rowTop(NSInteger row) const { return uniformHeight >= 0 ? uniformHeight * row : rowTops[size_t(row)]; }
        // The row whose span holds the offset from the first row's top (clamped to the rows).
        NSInteger rowAtOffset(CGFloat offset) const;
    };
    CGFloat nextTop() const { return _sections.empty() ? _tableHeader : _sections.back().bottom(); }

    CGFloat _tableHeader = 0;
    CGFloat _tableFooter = 0;
    std::vector<Section> _sections;
};

}  // namespace vorn_uikit
