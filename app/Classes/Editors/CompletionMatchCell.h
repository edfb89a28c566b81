#pragma once
// A row of the to-one picker for one candidate: its match (or its plain name) drawn by a
// CompletionMatchLabel over the cell's content, inset 10 points on every side, in the text
// label's font and colours, the candidate's own name kept whole after its folders.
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
    // The length of the own name that ends the match's string: what stays whole.
    void setOwnNameLength(NSUInteger length);
    // Made and added on first use.
    CompletionMatchLabel* completionMatchLabel();

    void layoutSubviews() override;
    void setHighlighted_animated(bool highlighted, bool animated) override;
    void setSelected_animated(bool selected, bool animated) override;

private:
    Ref<TQMCompletionMatch> _completionMatch;
    Ref<CompletionMatchLabel> _completionMatchLabel;
    NSUInteger _ownNameLength = 0;
};
