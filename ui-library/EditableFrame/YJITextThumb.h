#pragma once
// A selection handle: a bar the height of the caret at one end of the selection with a knob above
// it (the start handle) or below it (the end handle), and the recognizers that let the user tap
// it, press and drag it, and that report touch-down and touch-up at once. Its local origin lies at
// the bottom of the caret it hangs on. It reports every gesture to its editor.
#include <cmath>

#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIView.h"

class YJITextThumb;

// What a handle asks of the editor it serves; the editor is also the view its geometry is in.
class YJITextThumbEditor {
public:
    virtual ~YJITextThumbEditor() = default;
    virtual UIView* thumbEditorView() = 0;
    virtual void thumbTapped_recognizer(YJITextThumb* thumb, UIGestureRecognizer* recognizer) = 0;
    virtual void thumbDragBegan(YJITextThumb* thumb) = 0;
    virtual void thumbDragMoved_targetPosition(YJITextThumb* thumb, CGPoint target) = 0;
    virtual void thumbDragEnded_normally(YJITextThumb* thumb, bool normally) = 0;
    virtual void thumbTouchBegan(YJITextThumb* thumb) = 0;
    virtual void thumbTouchEnded(YJITextThumb* thumb) = 0;
    virtual UIColor* selectionColor() const = 0;
};

inline constexpr NSString* YJITextSelectionHandleImageName = NS("YJITextSelectionHandle.png");

class YJITextThumb : public UIView, public UIGestureRecognizerDelegate {
    VORN_DECLARE_CLASS(YJITextThumb)
public:
    explicit YJITextThumb(CGRect frame = CGRectZero);
    static Ref<YJITextThumb> initWithFrame(CGRect frame) { return make<YJITextThumb>(frame); }

    // The caret's rectangle in the editor's coordinates.
    void setCaretRectangle(CGRect rect);
    // The squared distance of the point (editor coordinates) from the bar.
    CGFloat distanceFromPoint(CGPoint point) const;
    // Enables the recognizers while shown, disables them while hidden.
    void setHidden(bool hidden);
    bool canBecomeFirstResponder() override { return false; }
    bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer* a,
                                                                             UIGestureRecognizer* b) override;

    bool isEndThumb() const { return _isEndThumb; }
    void setIsEndThumb(bool end) { _isEndThumb = end; }
    YJITextThumbEditor* editor() const { return _nonretainedEditor; }
    void setEditor(YJITextThumbEditor* editor) { _nonretainedEditor = editor; }
    CGFloat ascent() const { return _ascent; }
    CGFloat caretWidth() const { return _width; }
    // Not-a-number in both coordinates while no drag is under way.
    CGPoint touchdownPoint() const { return _touchdownPoint; }
    UIGestureRecognizer* touchRecognizer() const { return _touchRecognizer.get(); }

    void drawRect(CGRect rect) override;

    void _tapped(UIGestureRecognizer* recognizer);
    void _dragged(UIGestureRecognizer* recognizer);
    void _touched(UIGestureRecognizer* recognizer);

private:
    UIView* editorView() const { return _nonretainedEditor ? _nonretainedEditor->thumbEditorView() : nullptr; }

    CGFloat _ascent = -1;
    CGFloat _width = -1;
    CGPoint _touchdownPoint{NAN, NAN};
    bool _isEndThumb = false;
    YJITextThumbEditor* _nonretainedEditor = nullptr;
    Ref<UIGestureRecognizer> _touchRecognizer;
};
