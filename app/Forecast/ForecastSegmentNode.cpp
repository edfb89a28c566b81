/*
 * Chooses which sections a segment offers from its style, and stores a copy of the array it is
 * given so that later edits by the caller do not reach it.
 */
#include "app/Forecast/ForecastSegmentNode.h"

VORN_DEFINE_CLASS(ForecastSegmentNode, TQObject)

Ref<NSArray> ForecastSegmentNode::sections() const {
    if (_segmentNodeStyle == ForecastSegmentNodeStyleSummary)
        return _summary ? NSArray::arrayWithObject(_summary) : NSArray::array();
    return _sections;
}

void ForecastSegmentNode::setSections(NSArray* sections) {
    _sections = sections ? NSArray::arrayWithArray(sections) : nullptr;
}

// Null means the sections are not built yet; an empty array already counts as built.
bool ForecastSegmentNode::hasSegmentSections() const {
    return _segmentNodeStyle == ForecastSegmentNodeStyleSummary || _sections != nullptr;
}
