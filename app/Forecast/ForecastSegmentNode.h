#pragma once
// One button of the forecast: its summary section, counted in the button's badge, and for a
// segment of the sections style the sections shown while it is selected (built when selected).
#include "app/Forecast/ForecastOutlineNode.h"
#include "foundation/Base/TQObject.h"

enum ForecastSegmentNodeStyle : int32_t {
    ForecastSegmentNodeStyleSummary = 0,
    ForecastSegmentNodeStyleSections = 1,
};

class ForecastSegmentNode : public TQObject {
    VORN_DECLARE_CLASS(ForecastSegmentNode)
public:
    ForecastOutlineNode* summary() const { return _summary; }
    void setSummary(ForecastOutlineNode* summary) { _summary = summary; }
    // The summary alone for the summary style; the stored sections (maybe null) otherwise.
    Ref<NSArray> sections() const;
    void setSections(NSArray* sections);
    int32_t segmentNodeStyle() const { return _segmentNodeStyle; }
    void setSegmentNodeStyle(int32_t style) { _segmentNodeStyle = style; }
    bool hasSegmentSections() const;

private:
    Ref<ForecastOutlineNode> _summary;
    Ref<NSArray> _sections;
    int32_t _segmentNodeStyle = ForecastSegmentNodeStyleSummary;
};
