#pragma once
// One list section of the forecast: the remaining actions whose effective due date (or, in the
// starting mode, effective start date) lies in [startDate, endDate), fetched from the open store
// on each reload and sorted the way the due (or start) perspective sorts.
#include "app/Controllers/OutlineNode.h"
#include "app/Forecast/ForecastActionSection.h"

class UIImage;

inline constexpr NSString* ForecastOutlineNodeFutureCollationIdentifier = NS("ForecastOutlineNodeFutureCollationIdentifier");

class ForecastOutlineNode : public OutlineNode, public ForecastActionSection {
    VORN_DECLARE_CLASS(ForecastOutlineNode)
public:
    // Loads nothing until both dates are set and it is reloaded.
    ForecastOutlineNode(OutlineNodeController* controller, NSObject* representedObject);
    ForecastOutlineNode(OutlineNodeController* controller, NSObject* representedObject, OutlineNode* parentNode,
                        bool createChildOutlineNodes, OutlineNodeExpansionContext* expansionContext);

    // Without both dates nothing is fetched and the actions stay as they are; a failed fetch
    // leaves no actions.
    void reload() override;
    Ref<UIImage> image() const;

    NSArray* actions() const override { return tasks(); }
    // None without actions; overdue when some action of the range is due before now; due soon
    // when some is due soon and startable now; else none.
    int32_t taskPreferredBadgeStyle() override;
    Ref<NSPredicate> predicate() override;
    // True for an updated (not inserted) task whose changed values touch a sort key.
    bool isSortOrderInvalidatedByChangedValuesInTask(TQMTask* task) override;
    Ref<NSArray> sortDescriptors() const;

    int32_t actionListMode() const override { return _actionListMode; }
    void setActionListMode(int32_t mode) override { _actionListMode = mode; }
    NSDate* startDate() const override { return _startDate; }
    void setStartDate(NSDate* date) override { _startDate = date; }
    NSDate* endDate() const override { return _endDate; }
    void setEndDate(NSDate* date) override { _endDate = date; }
    NSString* shortDayName() const override { return _shortDayName; }
    void setShortDayName(NSString* name) override;
    NSString* dayMonthDate() const override { return _dayMonthDate; }
    void setDayMonthDate(NSString* text) override;
    NSString* addDetailDate() const { return _addDetailDate; }
    void setAddDetailDate(NSString* text) { _addDetailDate = text; }
    int32_t segmentBadgeStyle() const override { return _segmentBadgeStyle; }
    void setSegmentBadgeStyle(int32_t style) override { _segmentBadgeStyle = style; }

private:
    Ref<NSDate> _startDate;
    Ref<NSDate> _endDate;
    int32_t _actionListMode = ForecastActionListModeDue;
    Ref<NSString> _shortDayName;
    Ref<NSString> _dayMonthDate;
    Ref<NSString> _addDetailDate;
    int32_t _segmentBadgeStyle = ForecastBadgeStyleNone;
};
