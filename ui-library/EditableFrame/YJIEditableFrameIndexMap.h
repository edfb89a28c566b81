#pragma once
// Where the editable frame's stored text and its layout snapshot address the same characters.
// The display transform puts one placeholder in place of each superscript run, so past such a run
// the two count differently; the map records each collapsed run and translates both ways. An index
// inside a collapsed run shows after its placeholder.
#include <vector>

#include "platform/Foundation/NSAttributedString.h"

class YJIEditableFrameIndexMap {
public:
    // From the snapshot and the text it was made of (before the transform); the identity when
    // the snapshot holds no placeholder of a line drawn in place of a run.
    void rebuild(NSAttributedString* text, NSAttributedString* snapshot);
    void clear() { _runs.clear(); }
    bool isIdentity() const { return _runs.empty(); }

    NSUInteger displayIndex(NSUInteger textIndex) const;
    NSUInteger textIndex(NSUInteger displayIndex) const;
    NSRange displayRange(NSRange textRange) const;
    NSRange textRange(NSRange displayRange) const;

private:
    struct CollapsedRun {
        NSUInteger textStart;
        NSUInteger textLength;
        NSUInteger displayIndex;
    };
    std::vector<CollapsedRun> _runs;
};
