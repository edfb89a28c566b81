/*
 * Builds a fixed row of cells once, in the constructor, and fills them from the segments array by
 * matching index. Setting the segments just stores a copy and asks for layout; the layout pass
 * then sets the frames and pushes texts, counts and badge styles into the cells. A tap comes back
 * by registered name, moves the selection and posts a notification carrying the segment's object.
 * The two arrays may differ in length, so the index is checked before a segment is read.
 */
#include "app/Forecast/ForecastSegmentedControl.h"

#include <cmath>

#include "app/Forecast/ForecastActionSection.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"

VORN_DEFINE_CLASS(ForecastSegmentedControl, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool segmentSelectedRegistered = registerMethod<&ForecastSegmentedControl::handleSegmentSelected>(
    ForecastSegmentedControl::classObject(), "handleSegmentSelected:");
VORN_LOAD_TIME_REGISTRATION_END

ForecastSegmentedControl::ForecastSegmentedControl() { KZRaiseUnused(this, "init"); }

ForecastSegmentedControl::ForecastSegmentedControl(CGRect frame) : UIView(frame) { KZRaiseUnused(this, "initWithFrame:"); }

ForecastSegmentedControl::ForecastSegmentedControl(CGRect frame, uint32_t daySegmentCount)
    : UIView(frame), _daySegmentCount(daySegmentCount) {
    // Added before the cells so that it lies behind them; the mask keeps it filling the control
    // when the bounds change.
    Ref<UIImageView> background = make<UIImageView>(UIImage::imageNamed(NS("Forecast-Cell.png")).get());
    background->setFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(background.get());
    createCells();
}

// With a width of 703 and 7 days, dayWidth is floor(703 / 9) = 78 and rest is (703 - 546) / 2 =
// 78.5. The first end rounds up to 79 and the last rounds down to 78, so a whole-point width is
// used up exactly, with no gap or overlap. The two ends keep the divisor above zero even with no
// days.
CGRect ForecastSegmentedControl::frameForSegmentAtIndex(NSUInteger index, CGSize size, uint32_t daySegmentCount) {
    const NSUInteger count = daySegmentCount + 2;
    const CGFloat dayWidth = std::floor(size.width / count);
    const CGFloat rest = (size.width - dayWidth * daySegmentCount) / 2;
    if (index == 0)
        return CGRectMake(0, 0, std::ceil(rest), size.height);
    const CGFloat x = (index - 1) * dayWidth + std::ceil(rest);
    if (index == count - 1)
        return CGRectMake(x, 0, std::floor(rest), size.height);
    return CGRectMake(x, 0, dayWidth, size.height);
}

void ForecastSegmentedControl::createCells() {
    Ref<NSMutableArray> cells = NSMutableArray::array();
    const CGSize size = bounds().size;
    for (NSUInteger index = 0; index < segmentCount(); ++index) {
        Ref<ForecastSegmentCell> cell =
            make<ForecastSegmentCell>(frameForSegmentAtIndex(index, size, _daySegmentCount));
        cell->setSegmentControlStyle(index == 0                    ? ForecastSegmentControlStyleFirst
                                     : index == segmentCount() - 1 ? ForecastSegmentControlStyleLast
                                                                   : ForecastSegmentControlStyleInner);
        if (_segments && index < _segments->count())
            updateCell(cell.get(), _segments->objectAtIndex(index));
        // The name must match the one registered at load time above, since the tap is delivered by
        // that string.
        cell->addTarget_action_forControlEvents(this, "handleSegmentSelected:", UIControlEventTouchUpInside);
        addSubview(cell.get());
        cells->addObject(cell.get());
    }
    _segmentControls = cells.get();
}

// The same or an equal array returns early and costs no layout pass. Null clears the stored
// segments but leaves the cells' last texts in place.
void ForecastSegmentedControl::setSegments(NSArray* segments) {
    if (segments == _segments.get() || (segments && _segments && segments->isEqual(_segments.get())))
        return;
    _segments = segments ? NSArray::arrayWithArray(segments) : nullptr;
    setNeedsLayout();
}

// An object that yields no action section leaves the cell as it was.
void ForecastSegmentedControl::updateCell(ForecastSegmentCell* cell, NSObject* object) {
    ForecastActionSection* section = forecastActionSection(object);
    if (!section)
        return;
    cell->label()->setText(section->shortDayName());
    cell->dateLabel()->setText(section->dayMonthDate());
    NSArray* actions = section->actions();
    cell->setBadgeCount(actions ? static_cast<uint32_t>(actions->count()) : 0);
    cell->setSegmentBadgeStyle(section->segmentBadgeStyle());
    // Storing the badge style does not redraw by itself, so the redraw is requested here.
    cell->setNeedsDisplay();
}

void ForecastSegmentedControl::layoutSubviews() {
    const CGSize size = bounds().size;
    for (NSUInteger index = 0; index < _segmentControls->count(); ++index) {
        auto* cell = cast<ForecastSegmentCell>(_segmentControls->objectAtIndex(index));
        cell->setFrame(frameForSegmentAtIndex(index, size, _daySegmentCount));
        if (_segments && index < _segments->count())
            updateCell(cell, _segments->objectAtIndex(index));
    }
}

// Clears every cell first, so at most one ends up selected; an index past the end leaves none
// selected. Nothing is posted from here.
void ForecastSegmentedControl::selectSegmentAtIndex(NSUInteger index) {
    for (const id& cell : _segmentControls->objects())
        cast<ForecastSegmentCell>(cell.get())->setSelected(false);
    if (index < _segmentControls->count())
        cast<ForecastSegmentCell>(_segmentControls->objectAtIndex(index))->setSelected(true);
}

void ForecastSegmentedControl::handleSegmentSelected(NSObject* sender) {
    const NSUInteger index = _segmentControls->indexOfObjectIdenticalTo(sender);
    if (index == static_cast<NSUInteger>(NSNotFound))
        return;
    selectSegmentAtIndex(index);
    // A cell without a segment still becomes selected, but there is no object to send, so no
    // notification goes out.
    if (!_segments || index >= _segments->count())
        return;
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        ForecastSegmentedControlDidSelectSegmentNotification, this,
        NSDictionary::dictionaryWithObject_forKey(_segments->objectAtIndex(index), ForecastSegmentedControlSelectedSegmentKey));
}
