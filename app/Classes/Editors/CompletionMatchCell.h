#pragma once
// A row of the to-one picker for one completion match: the match drawn by a CompletionMatchLabel
// over the cell's content, inset 10 points on every side, in the text label's font and colours.
#include "platform/UIKit/UITableViewCell.h"

class CompletionMatchLabel;
class TQMCompletionMatch;

class CompletionMatchCell : public UITableViewCell {
    VORN_DECLARE_CLASS(CompletionMatchCell)
public:
    static constexpr CGFloat FontSize = 15;
    static constexpr CGFloat LabelInset = 10;

    CompletionMatchCell(TQMCompletionMatch* match, NSString* reuseIdentifier);
    ~CompletionMatchCell() override;

    TQMCompletionMatch* completionMatch() const { return _completionMatch.get(); }
    void setCompletionMatch(TQMCompletionMatch* match);
    // Made and added on first use.
    CompletionMatchLabel* completionMatchLabel();

    void layoutSubviews() override;
    void setHighlighted_animated(bool highlighted, bool animated) override;
    void setSelected_animated(bool selected, bool animated) override;

private:
    Ref<TQMCompletionMatch> _completionMatch;
    Ref<CompletionMatchLabel> _completionMatchLabel;
};
