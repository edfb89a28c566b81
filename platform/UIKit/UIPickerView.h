#pragma once
// Wheels of rows side by side, one component each, whose rows and titles come from a data
// source and a delegate. The row under the band in the middle of a wheel is the selected one.
// A finger turns a wheel; let go, it runs on, slowing, and settles on the nearest row, and the
// delegate hears didSelectRow once it has settled on another row than before. A tap on a row
// (a finger that hardly moved) settles the wheel on that row, and each line the desktop's wheel
// turns over a wheel moves it by a row. Selecting a row in code tells nobody. A row or component past what the data source gave raises
// NSRangeException.
#include <vector>

#include "platform/UIKit/UIView.h"

class NSTimer;
class UITouch;
class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual NSInteger numberOfComponentsInPickerView(UIPickerView* picker) = 0;
    virtual NSInteger pickerView_numberOfRowsInComponent(UIPickerView* picker, NSInteger component) = 0;
};

// Every operation is optional; the defaults do what not answering would.
class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual Ref<NSString> pickerView_titleForRow_forComponent(UIPickerView*, NSInteger, NSInteger) { return nullptr; }
    virtual void pickerView_didSelectRow_inComponent(UIPickerView*, NSInteger, NSInteger) {}
    // 0: the components share the width.
    virtual CGFloat pickerView_widthForComponent(UIPickerView*, NSInteger) { return 0; }
};

class UIPickerView : public UIView {
    VORN_DECLARE_CLASS(UIPickerView)
public:
    static constexpr CGFloat Height = 216;
    static constexpr CGFloat RowHeight = 44;
    static constexpr CGFloat EdgeMargin = 10;
    static constexpr CGFloat ComponentGap = 4;
    // A wheel let go runs on as far as its speed times this, then settles.
    static constexpr NSTimeInterval Coasting = 0.3;
    static constexpr NSTimeInterval SettleDuration = 0.3;
    // A finger that moves no farther than this from where it came down taps a row.
    static constexpr CGFloat TapSlop = 8;

    UIPickerView() : UIPickerView(CGRectZero) {}
    explicit UIPickerView(CGRect frame);
    ~UIPickerView() override;

    UIPickerViewDataSource* dataSource = nullptr;
    UIPickerViewDelegate* delegate = nullptr;
    bool showsSelectionIndicator() const { return _showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows);

    NSInteger numberOfComponents();
    NSInteger numberOfRowsInComponent(NSInteger component);
    void reloadAllComponents();
    void reloadComponent(NSInteger component);
    void selectRow_inComponent_animated(NSInteger row, NSInteger component, bool animated);
    // -1 for a component without rows.
    NSInteger selectedRowInComponent(NSInteger component);
    // The rectangles of the components across the picker.
    std::vector<CGRect> componentRects();
    // The desktop's wheel turned by the lines (positive: towards later rows) over the point of
    // the picker: the wheel there settles that many rows on from the row it was heading for, as
    // a user's turn. False when no wheel with rows is there or it turned across.
    bool turnByWheel(CGPoint lines, CGPoint point);

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

private:
    struct Wheel {
        NSInteger rows = 0;
        // The row under the band; fractional while it turns.
        CGFloat offset = 0;
        NSInteger selected = -1;
    };
    void loadWheels();
    Wheel& wheel(NSInteger component, const char* operation);
    void checkRow(const Wheel& wheel, NSInteger row, const char* operation) const;
    // Moves the wheel to the row over the settle time, then tells the delegate if the user chose it.
    void settle(NSInteger component, NSInteger row, bool byUser);
    // The component whose wheel lies under the point, or -1.
    NSInteger componentAt(CGPoint point);
    void step();
    // Turns the wheel under the finger to where the touch is now, and measures its speed.
    void turnTo(UITouch* touch);

    std::vector<Wheel> _wheels;
    bool _loaded = false;
    bool _showsSelectionIndicator = false;
    // The wheel a finger turns, its last point and speed in rows a second.
    NSInteger _turning = -1;
    CGFloat _lastY = 0;
    // Where the finger came down, and whether it has gone farther than a tap's slop since.
    CGFloat _pressY = 0;
    bool _pressMoved = false;
    // Lines of the desktop's wheel not yet a whole row (a touchpad turns in fractions).
    CGFloat _wheelLines = 0;
    NSTimeInterval _lastTime = 0;
    CGFloat _speed = 0;
    // Wheels settling: from where, to which row, since when, and whether a user turned them.
    struct Settling {
        NSInteger component;
        CGFloat from;
        NSInteger row;
        NSTimeInterval start;
        bool byUser;
    };
    std::vector<Settling> _settling;
    Ref<NSTimer> _timer;
};
