#pragma once
// One drag of selected documents in the picker: copies of their tiles follow the finger over the
// grid, the tile under the finger becomes the drop target, the grid scrolls while the finger is
// near its top or bottom edge, and a drop asks the store to group the documents with the target
// document or to move them into the target group. Dropped over nothing, the copies fly back.
// The picker makes a session when a drag begins, passes it every change of the drag recognizer
// and is told (dragSessionTerminated) when it is over.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIView.h"

class TQSDocumentStoreItem;
class YJIDocumentPicker;
class YJIDocumentPickerFileItemView;
class YJIDragGestureRecognizer;

class YJIDocumentPickerDragSession : public TQObject {
    VORN_DECLARE_CLASS(YJIDocumentPickerDragSession)
public:
    // Top and bottom.
    static constexpr NSUInteger AutoscrollDirections = 10;
    static constexpr NSTimeInterval FlyBackDuration = 0.2;

    YJIDocumentPickerDragSession(YJIDocumentPicker* picker, NSSet* fileItems, YJIDragGestureRecognizer* recognizer);
    ~YJIDocumentPickerDragSession() override;

    // Null once the drag has ended.
    NSSet* fileItems() const { return _fileItems.get(); }
    TQSDocumentStoreItem* dragDestinationItem() const { return _dragDestinationItem.get(); }
    const std::vector<Ref<YJIDocumentPickerFileItemView>>& fileItemViews() const { return _fileItemViews; }
    bool isAutoscrolling() const { return _autoscrollTimer != nullptr; }

    void handleRecognizerChange();
    void _dragAutoscrollTimerFired(NSTimer* timer);

private:
    void start();
    void update();
    void finish();
    void cancel();
    void stopAutoscrollTimer();

    Ref<YJIDocumentPicker> _picker;
    Ref<NSSet> _fileItems;
    Ref<YJIDragGestureRecognizer> _dragRecognizer;
    std::vector<Ref<YJIDocumentPickerFileItemView>> _fileItemViews;
    Ref<TQSDocumentStoreItem> _dragDestinationItem;
    CGPoint _startingOffsetWithinDraggingFileItemView = CGPointZero;
    Ref<NSTimer> _autoscrollTimer;
};
