#pragma once
// The library's own text editing view. It keeps rich text in a styled-text storage, lays it out
// itself from an immutable snapshot (the text plus one newline, through the display transform),
// draws the text, selection, marked text and a solid caret itself, and takes typing and input
// method text through the platform's text-input protocols. Every change of the text raises the
// content generation that the positions and ranges it hands out carry; positions of an older
// generation are clipped to the text wherever they are used.
//
// Text space is the laid-out frame's coordinates moved by layoutOrigin (points, y up); the
// scaling view maps it to the view's own coordinates, in which every rectangle handed out is.
#include <functional>

#include "platform/CoreText/CTFrame.h"
#include "platform/CoreText/CTFramesetter.h"
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UITextInput.h"
#include "styled-text/Text/WJTextStorage_.h"
#include "ui-library/EditableFrame/YJEFTextRange.h"
#include "ui-library/EditableFrame/YJEFTextSpanEditor.h"
#include "ui-library/EditableFrame/YJIEditableFrameIndexMap.h"
#include "ui-library/EditableFrame/YJITextThumb.h"
#include "ui-library/Scaling/YJIScalingView.h"
#include "ui-library/Scaling/YJIScrollNotifications.h"
#include "ui-library/TextLayout/YJIRangeRects.h"
#include "ui-library/TextLayout/YJITextLayoutBackgrounds.h"

class UIBarButtonItem;
class YJIEditableFrame;
class YJIEditMenuController;
class YJIEditableFrameTextInspector;
class YJILoupeOverlay;
class YJITextCursorOverlay;
class YJITextInputStringTokenizer;

inline constexpr NSString* YJIEditableFrameTextDidChangeNotification = NS("YJIEditableFrameTextDidChangeNotification");
inline constexpr NSString* YJIEditableFrameTextDidBeginEditingNotification =
    NS("YJIEditableFrameTextDidBeginEditingNotification");
inline constexpr NSString* YJIEditableFrameTextDidEndEditingNotification =
    NS("YJIEditableFrameTextDidEndEditingNotification");

// Every operation optional: the answers* functions say which ones the delegate answers.
class YJIEditableFrameDelegate {
public:
    virtual ~YJIEditableFrameDelegate() = default;
    virtual bool answersShouldInsertText() const { return false; }
    virtual bool answersShouldDeleteBackwardsFromIndex() const { return false; }
    virtual bool answersContentsChanged() const { return false; }
    virtual bool answersLayoutChanged() const { return false; }
    virtual bool answersSelectionChanged() const { return false; }
    virtual bool answersShouldEndEditing() const { return false; }
    virtual bool answersCanShowContextMenu() const { return false; }
    virtual bool answersCanPerformEditingAction() const { return false; }
    virtual bool answersCustomMenuItems() const { return false; }
    virtual bool answersWriteAttributedString() const { return false; }
    virtual bool answersReadAttributedString() const { return false; }
    virtual bool answersCanPasteFromPasteboard() const { return false; }

    virtual bool textView_shouldInsertText(YJIEditableFrame*, NSString*) { return true; }
    virtual bool textView_shouldDeleteBackwardsFromIndex(YJIEditableFrame*, NSUInteger) { return true; }
    virtual void textViewContentsChanged(YJIEditableFrame*) {}
    virtual void textViewLayoutChanged(YJIEditableFrame*) {}
    virtual void textViewSelectionChanged(YJIEditableFrame*) {}
    virtual bool textViewShouldEndEditing(YJIEditableFrame*) { return true; }
    virtual void textViewWillEndEditing(YJIEditableFrame*) {}
    virtual void textViewDidEndEditing(YJIEditableFrame*) {}
    // The edit menu.
    virtual bool textViewCanShowContextMenu(YJIEditableFrame*) { return true; }
    virtual bool canPerformEditingAction_forTextView_withSender(const SEL&, YJIEditableFrame*, NSObject*) {
        return false;
    }
    virtual Ref<NSArray> customMenuItemsForTextView(YJIEditableFrame*) { return nullptr; }
    // Rich text on the pasteboard, beside the plain text the frame puts there.
    virtual void writeAttributedStringFromTextRange_toPasteboard_forTextView(YJEFTextRange*, UIPasteboard*,
                                                                          YJIEditableFrame*) {}
    virtual Ref<NSAttributedString> readAttributedStringFromPasteboard_forTextView(UIPasteboard*, YJIEditableFrame*) {
        return nullptr;
    }
    virtual bool textView_canPasteFromPasteboard(YJIEditableFrame*, UIPasteboard*) { return false; }
};

// Option bits of beginning a change.
enum : unsigned {
    YJIEditableFrameChangeTellsInputDelegate = 1,
    YJIEditableFrameChangeWithoutStorageBatch = 2,
    YJIEditableFrameChangeKeepsInspector = 4,
};

class YJIEditableFrame : public YJIScalingView,
                         public UITextInput,
                         public WJTextStorageDelegate,
                         public YJEFTextSpanEditor,
                         public YJITextThumbEditor,
                         public YJIScrollNotifierDelegate {
    VORN_DECLARE_CLASS(YJIEditableFrame)
public:
    explicit YJIEditableFrame(CGRect frame = CGRectZero);
    ~YJIEditableFrame() override;
    // Loaded from an archive: the scroll notifications are registered when it reaches a window.
    static Ref<YJIEditableFrame> initWithCoder(NSObject* coder);

    // The class of storage made when there is none; a subclass may answer another.
    virtual Class* textStorageClass() const;

    // Content.
    WJTextStorage_* textStorage();
    void setTextStorage(WJTextStorage_* storage);
    Ref<NSAttributedString> attributedText();
    void setAttributedText(NSAttributedString* text);
    bool hasText() override;
    unichar characterAtIndex(NSUInteger index);
    Ref<NSString> textInRange(UITextRange* range);
    Ref<NSAttributedString> _attributedTextInRange(UITextRange* range);
    Ref<NSAttributedString> attributedTextOfSelection() { return _attributedTextInRange(_selection.get()); }
    uint32_t generation() const { return _generation; }

    UIColor* textColor() const { return _textColor.get(); }
    void setTextColor(UIColor* color) { _textColor = color; }
    CTFont* defaultCTFont() const { return _defaultFont.get(); }
    void setDefaultCTFont(CTFont* font);
    CTParagraphStyle* defaultCTParagraphStyle() const { return _defaultParagraphStyle.get(); }
    void setDefaultCTParagraphStyle(CTParagraphStyle* style) { _defaultParagraphStyle = style; }

    Ref<NSDictionary> typingAttributes();
    void setTypingAttributes(NSDictionary* attributes);
    Ref<NSDictionary> _allDefaultAttributes() const;
    Ref<NSDictionary> attributesInRange(YJEFTextRange* range);
    Ref<NSObject> attribute_inRange(NSString* name, YJEFTextRange* range) override;
    void setValue_forAttribute_inRange(NSObject* value, NSString* name, YJEFTextRange* range) override;
    Ref<NSObject> attribute_atPosition_effectiveRange(NSString* name, YJEFTextPosition* position,
                                                      Ref<YJEFTextRange>* effectiveRange);
    void insertAfterSelection(NSAttributedString* text);

    YJIEditableFrameDelegate* delegate() const { return _delegate; }
    void setDelegate(YJIEditableFrameDelegate* delegate);
    NSUndoManager* undoManager() const override { return nullptr; }

    // The storage's call after it processed a batch.
    bool answersTextStorageDidProcessEditing() const override { return true; }
    void textStorageDidProcessEditing(NSNotification* notification) override;

    // Keyboard and marked text.
    void insertText(NSString* text) override;
    void deleteBackward() override;
    void replaceRange_withText(UITextRange* range, NSString* text);
    Ref<UITextRange> markedTextRange() const override;
    void setMarkedText_selectedRange(NSString* text, NSRange selectedRange) override;
    void unmarkText() override;
    NSRange _rangeToReplace();

    // Beginning a change and the content-changed step (option bits above); the first answers
    // whether the change may go on.
    bool YJIEditableFrameBeginChange(unsigned options);
    void _didChangeContent();

    // Editing state.
    bool canBecomeFirstResponder() override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    using UIView::endEditing;
    bool endEditing();
    bool isEditing() const { return _flags.isEditing; }
    void didMoveToWindow() override;

    // Selection (the frame's own model: a range, empty for a caret).
    YJEFTextRange* selection() const { return _selection.get(); }
    Ref<YJEFTextRange> selectedTextRangeObject() const { return _selection; }
    void setSelectedTextRange(YJEFTextRange* range) { setSelectedTextRange_showingMenu(range, true); }
    void setSelectedTextRange_showingMenu(YJEFTextRange* range, bool showMenu);
    void selectAll_showingMenu(NSObject* sender, bool showMenu);
    void _setSelectedTextRange_notifyDelegate(YJEFTextRange* range, bool notify);
    void _setSelectionToIndex(NSUInteger index);
    void extendSelectionToSurroundingWhitespaceWithNotifyDelegate(bool notify);
    void _setSolidCaret(int delta);
    void _inactiveCaret(NSTimer* timer);
    bool solidCaret() const { return _flags.solidCaret; }

    // Where a tap at the point (view coordinates) puts the selection: below word granularity a
    // caret snapped to the nearer end of the word or white-space stretch hit (tapSelectionGranularity),
    // otherwise the enclosing word or paragraph; null where no position is found.
    Ref<YJEFTextRange> selectionRangeForPoint_granularity(CGPoint point, UITextGranularity granularity);
    Ref<YJEFTextRange> selectionRangeForPoint_wordSelection(CGPoint point, bool wordSelection) {
        return selectionRangeForPoint_granularity(point, wordSelection ? UITextGranularityWord : UITextGranularityCharacter);
    }
    Ref<YJEFTextPosition> tappedPositionForPoint(CGPoint point);
    bool _characterAtIndex_containsPoint(NSUInteger index, CGPoint point);
    Ref<YJEFTextRange> _textRangeForAttachmentAtIndex(NSUInteger index);

    // Recognizer actions.
    void _idleTap();
    void _activeTap(UIGestureRecognizer* recognizer);
    void _inspectTap(UIGestureRecognizer* recognizer);
    UIGestureRecognizer* focusRecognizer() const { return _focusRecognizer.get(); }
    const std::vector<Ref<UIGestureRecognizer>>& actionRecognizers() const { return _actionRecognizers; }

    // The selection handles' editor.
    UIView* thumbEditorView() override { return this; }
    void thumbTapped_recognizer(YJITextThumb* thumb, UIGestureRecognizer* recognizer) override;
    void thumbTouchBegan(YJITextThumb* thumb) override;
    void thumbTouchEnded(YJITextThumb* thumb) override;
    void thumbDragBegan(YJITextThumb* thumb) override;
    void thumbDragMoved_targetPosition(YJITextThumb* thumb, CGPoint target) override;
    void thumbDragEnded_normally(YJITextThumb* thumb, bool normally) override;
    YJITextThumb* startThumb() const { return _startThumb.get(); }
    YJITextThumb* endThumb() const { return _endThumb.get(); }
    YJILoupeOverlay* loupe() const { return _loupe.get(); }
    void _setupLoupe();

    // Touches near the handles, which hang outside the frame, belong to the frame.
    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;
    bool hasTouch(UITouch* touch);
    bool hasTouchByGestureRecognizer(UIGestureRecognizer* recognizer);
    UIView* _topmostView();

    // Scrolling of enclosing scroll views.
    void ancestorScrollViewWillBeginScrolling() override;
    void ancestorScrollViewDidEndScrolling() override;
    bool isRegisteredForScrollNotifications() const { return _isRegisteredForScrollNotifications; }
    void willMoveToSuperview(UIView* superview) override;
    void didMoveToSuperview() override;

    // The edit menu and its actions.
    YJIEditMenuController* editMenuController() const { return _editMenuController.get(); }
    bool shouldSuppressEditMenu();
    CGRect targetRectangleForEditMenu();
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;
    bool canPerformMainMenuAction_withSender(const SEL& action, NSObject* sender);
    bool canSuperclassPerformAction_withSender(const SEL& action, NSObject* sender);
    void copy_(NSObject* sender);
    void cut_(NSObject* sender);
    void delete_(NSObject* sender);
    void paste_(NSObject* sender);
    void select_(NSObject* sender);
    void selectAll_(NSObject* sender) { selectAll_showingMenu(sender, true); }

    // The selection cut into runs of equal attributes, or the caret's span: what an inspector
    // reads and writes the selection's attributes through.
    Ref<NSArray> inspectableTextSpans();
    // The text inspector on those spans: made on the first inspection that has spans, released
    // when it has been dismissed.
    YJIEditableFrameTextInspector* textInspector() const { return _textInspector.get(); }
    Ref<NSArray> _configureInspector();
    void inspectSelectedTextFromBarButtonItem(UIBarButtonItem* item);
    void inspectorDidDismiss(YJIEditableFrameTextInspector* inspector);

    // Accessibility: a container whose laid-out lines may be one element each.
    bool isAccessibilityElement() const override { return false; }
    // Each of these builds the line elements first when none are cached.
    NSInteger accessibilityElementCount() const override;
    NSObject* accessibilityElementAtIndex(NSInteger index) const override;
    NSInteger indexOfAccessibilityElement(NSObject* element) const override;
    bool linesAreIndividuallyAccessible() const { return _linesAreIndividuallyAccessible; }
    void setLinesAreIndividuallyAccessible(bool on) { _linesAreIndividuallyAccessible = on; }
    void _updateAccessibilityElements();

    UIColor* selectionColor() const override { return _insertionPointSelectionColor.get(); }
    void setSelectionColor(UIColor* color);
    UIColor* selectedRangeColor() const { return _rangeSelectionColor.get(); }
    void setSelectedRangeColor(UIColor* color);
    UIColor* markedRangeBackgroundColor() const { return _markedRangeBackgroundColor.get(); }
    void setMarkedRangeBackgroundColor(UIColor* color) { _markedRangeBackgroundColor = color; }
    UIColor* markedRangeBorderColor() const { return _markedRangeBorderColor.get(); }
    void setMarkedRangeBorderColor(UIColor* color) { _markedRangeBorderColor = color; }
    CGFloat markedRangeBorderThickness() const { return _markedRangeBorderThickness; }
    void setMarkedRangeBorderThickness(CGFloat thickness) { _markedRangeBorderThickness = thickness; }
    bool showSelectionThumbs() const { return _flags.showSelectionThumbs; }
    void setShowSelectionThumbs(bool show) { _flags.showSelectionThumbs = show; }
    UITextGranularity tapSelectionGranularity() const { return _tapSelectionGranularity; }
    void setTapSelectionGranularity(UITextGranularity granularity) { _tapSelectionGranularity = granularity; }

    // Layout and drawing.
    UIEdgeInsets textInset() const { return _minimumTextInset; }
    void setTextInset(UIEdgeInsets inset);
    CGSize textLayoutSize() const { return _layoutSize; }
    void setTextLayoutSize(CGSize size);
    bool shouldTryToCenterFirstLine() const { return _flags.shouldTryToCenterFirstLine; }
    void setShouldTryToCenterFirstLine(bool center);
    CGFloat firstLineCenterTarget() const { return _firstLineCenterTarget; }
    void setFirstLineCenterTarget(CGFloat y);
    CGSize textUsedSize();
    CGSize viewUsedSize();
    CGFloat firstLineAscent();
    CGSize sizeThatFits(CGSize size) override { return size; }
    NSDictionary* linkTextAttributes() const { return _linkTextAttributes.get(); }
    void setLinkTextAttributes(NSDictionary* attributes);
    const YJIRunBackgroundFilter& backgroundSpanFilter() const { return _backgroundSpanFilter; }
    // Any callback counts as different, an empty one as the same as none.
    void setBackgroundSpanFilter(YJIRunBackgroundFilter filter);
    void setScale(CGFloat scale);
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void layoutSubviews() override;
    bool wantsUnflippedCoordinateSystem() const override { return true; }
    CGPoint layoutOrigin() const { return _layoutOrigin; }
    CTFrame* drawnFrame() const { return _drawnFrame.get(); }
    NSAttributedString* immutableContent() const { return _immutableContent.get(); }
    CGRect selectionDirtyRect() const { return _selectionDirtyRect; }
    CGRect markedTextDirtyRect() const { return _markedTextDirtyRect; }

    void _updateLayout(bool makeFrame);
    void _releaseDrawnFrame(bool redraw);
    CGRect _caretRectForPosition_affinity_bloomScale(YJEFTextPosition* position, int32_t affinity, double bloomScale);
    CGFloat _emptyParagraphStartOffsetForLine(CTLine* line);
    CGRect boundsOfRange(YJEFTextRange* range);
    void _setNeedsDisplayForRange(YJEFTextRange* range);
    void drawRect(CGRect rect) override;
    void drawScaledContent(CGRect rect) override;
    void _drawDecorationsBelowText(CGContextRef context);
    void _drawDecorationsAboveText(CGContextRef context);

    // The text-input protocol.
    NSString* textInputText() const override;
    NSRange selectedRange() const override;
    void setSelectedRange(NSRange range) override;
    bool replaceCharactersFromInput(NSRange range, NSString* text) override;
    UIView* textInputView() override { return this; }

    Ref<YJEFTextPosition> beginningOfDocument();
    Ref<YJEFTextPosition> endOfDocument();
    Ref<YJEFTextRange> textRangeFromPosition_toPosition(YJEFTextPosition* from, YJEFTextPosition* to);
    Ref<UITextPosition> positionFromPosition_offset(UITextPosition* position, NSInteger offset);
    Ref<UITextPosition> positionFromPosition_inDirection_offset(UITextPosition* position, UITextDirection direction,
                                                                NSInteger offset) override;
    NSComparisonResult comparePosition_toPosition(YJEFTextPosition* a, YJEFTextPosition* b) const;
    NSInteger offsetFromPosition_toPosition(YJEFTextPosition* from, YJEFTextPosition* to) const;
    Ref<YJEFTextPosition> positionWithinRange_farthestInDirection(YJEFTextRange* range, UITextDirection direction);
    Ref<UITextRange> characterRangeByExtendingPosition_inDirection(UITextPosition*, UITextDirection) { return nullptr; }
    Ref<YJEFTextRange> rangeOfLineContainingPosition(UITextPosition* position);
    NSRange characterRangeForTextRange(UITextRange* range) const;
    UITextInputStringTokenizer* tokenizer() override;
    int32_t selectionAffinity() const;
    UITextWritingDirection baseWritingDirectionForPosition_inDirection(UITextPosition*, UITextStorageDirection) const {
        return UITextWritingDirectionNatural;
    }
    NSObject* spanEditorObject() override { return this; }

    CGRect firstRectForRange(UITextRange* range) override;
    CGRect caretRectForPosition(UITextPosition* position) override;
    Ref<NSArray> selectionRectsForRange(UITextRange* range) override;

    Ref<UITextPosition> closestPositionToPoint(CGPoint point) override;
    Ref<YJEFTextPosition> closestPositionToPoint_withinRange(CGPoint point, YJEFTextRange* range);
    Ref<YJEFTextPosition> _closestPositionToPoint_withinRange_lookingForTappedGlyph_wasBeyondLineBounds(
        CGPoint point, YJEFTextRange* range, bool lookingForTappedGlyph, bool* wasBeyondLineBounds);
    // Indexes of the layout snapshot.
    CFIndex _characterIndexOfPoint_inLine_lineOrigin_stringRange_lookingForTappedGlyph_outWasBeyondLineBounds(
        CGPoint point, CTLine* line, CGPoint lineOrigin, NSRange stringRange, bool lookingForTappedGlyph,
        bool* wasBeyondLineBounds);
    Ref<YJEFTextRange> characterRangeAtPoint(CGPoint point);

    Ref<NSDictionary> textStylingAtPosition_inDirection(UITextPosition* position,
                                                        UITextStorageDirection direction) override;
    void _moveInDirection(UITextDirection direction);

    bool autoCorrectDoubleSpaceToPeriodAtSentenceEnd() const { return _autoCorrectDoubleSpaceToPeriodAtSentenceEnd; }
    void setAutoCorrectDoubleSpaceToPeriodAtSentenceEnd(bool on) { _autoCorrectDoubleSpaceToPeriodAtSentenceEnd = on; }
    UIView* inputView() const override { return _inputView.get(); }
    void setInputView(UIView* view) { _inputView = view; }
    UIView* inputAccessoryView() const override { return _inputAccessoryView.get(); }
    void setInputAccessoryView(UIView* view) { _inputAccessoryView = view; }
    void setSecureTextEntry(bool) override {}

    // The overlays this view drives.
    YJITextCursorOverlay* cursorOverlay() const { return _cursorOverlay.get(); }

    // The name of a direction in messages: "Forward" ... "Down", else "<n>".
    static Ref<NSString> nameOfDirection(UITextDirection direction);

private:
    struct Flags {
        bool textNeedsUpdate : 1;
        bool solidCaret : 1;
        bool delegateRespondsToLayoutChanged : 1;
        bool delegateRespondsToContentsChanged : 1;
        bool delegateRespondsToShouldInsertText : 1;
        bool delegateRespondsToShouldDeleteBackwardsFromIndex : 1;
        bool delegateRespondsToSelectionChanged : 1;
        bool showSelectionThumbs : 1;
        bool shouldTryToCenterFirstLine : 1;
        bool isEditing : 1;
        bool immutableContentHasAttributeTransforms : 1;
        bool mayHaveBackgroundRanges : 1;
        bool loadingFromArchive : 1;
    };

    // The text's length.
    NSUInteger length();
    // The index clipped to the text: positions of an older generation may lie past its end.
    NSUInteger clippedIndex(const YJEFTextPosition* position);
    NSRange clippedRange(NSRange range);
    // The composed character sequences that hold the range, clipped to the text.
    NSRange wholeCharacters(NSRange range);
    // Whether the range object addresses the typing attributes (the caret, or the selection).
    bool addressesTypingAttributes(YJEFTextRange* range) const;
    // The attributes of the character at the index, the last one at the text's end.
    NSDictionary* attributesOfCharacterAt(NSUInteger index);
    Ref<YJEFTextPosition> newPosition(NSUInteger index, int32_t affinity = UITextStorageDirectionForward) const;
    Ref<YJEFTextRange> newRange(NSRange range) const;
    void selectCaretAtEndWithNotification();
    // The end of every edit of the view's own: the batch closed, the caret placed, the delegate
    // and observers told, a redraw asked for.
    void finishEdit(NSUInteger caret);
    void announceContentsChanged();
    // Closes the storage batch a change opened.
    void endStorageBatch();
    void replaceCharacters(NSRange range, NSAttributedString* text);
    void clipSelectionToText();
    bool textInspectorIsVisible() const;

    // Layout helpers.
    bool ensureLayout();
    void buildSnapshot();
    void layOutFrame();
    void placeOverlays();
    void placeThumbs();
    void placeCaretView();
    // Made on first need: the thumb of that end, hung in the topmost view.
    YJITextThumb* thumb(bool end);
    void makeActionRecognizers();
    void enableEditingRecognizers(bool editing);
    void removeThumbsAndLoupe();
    // The caret that snaps to the nearer end of the range around the tapped position.
    NSUInteger nearerEnd(NSRange range, CGPoint point);
    NSRange whitespaceRunAround(NSUInteger index);
    // The tokenizer's range of the granularity around the position, clipped to the text;
    // location NSNotFound when it finds none.
    NSRange enclosingRange(UITextPosition* position, UITextGranularity granularity, UITextDirection direction);
    NSArray* lines() const;
    CGPoint lineOrigin(NSUInteger lineIndex) const;
    CGRect caretRectForIndex(NSUInteger textIndex, int32_t affinity, double bloomScale);
    CGRect rectangleToView(CGRect textSpaceRect) const;

    // Text input helpers.
    // The position itself, or one of this text at a plain position's offset.
    Ref<YJEFTextPosition> ownPosition(UITextPosition* position) const;
    Ref<YJEFTextPosition> forwardPosition(const YJEFTextPosition* position, NSInteger offset, uint32_t generation);
    Ref<YJEFTextPosition> verticalPosition(const YJEFTextPosition* position, NSInteger offset, uint32_t generation);
    Ref<YJEFTextPosition> visualPosition(const YJEFTextPosition* position, NSInteger offset, uint32_t generation);

    Ref<WJTextStorage_> _content;
    Ref<YJEFTextRange> _selection;
    uint32_t _generation = 1;
    Ref<NSDictionary> _typingAttributes;
    YJIRunBackgroundFilter _backgroundSpanFilter;
    Ref<CTFont> _defaultFont;
    Ref<UIColor> _textColor;
    Ref<CTParagraphStyle> _defaultParagraphStyle;
    Ref<UIColor> _insertionPointSelectionColor;
    Ref<UIColor> _rangeSelectionColor;
    Ref<UIColor> _markedRangeBackgroundColor;
    Ref<UIColor> _markedRangeBorderColor;
    CGFloat _markedRangeBorderThickness = 1.0;
    Ref<NSDictionary> _linkTextAttributes;
    YJIEditableFrameDelegate* _delegate = nullptr;
    CGSize _layoutSize = CGSizeZero;
    UIEdgeInsets _minimumTextInset{0, 0, 0, 0};
    UIEdgeInsets _currentTextInset{0, 0, 0, 0};
    UITextGranularity _tapSelectionGranularity = UITextGranularityWord;
    bool _autoCorrectDoubleSpaceToPeriodAtSentenceEnd = false;
    Ref<UIView> _inputView;
    Ref<UIView> _inputAccessoryView;
    Ref<NSAttributedString> _immutableContent;
    // Between the stored text's indexes and the snapshot's.
    YJIEditableFrameIndexMap _indexMap;
    Ref<CTFramesetter> _framesetter;
    Ref<CTFrame> _drawnFrame;
    CGSize _usedSize = CGSizeZero;
    CGPoint _layoutOrigin = CGPointZero;
    CGFloat _firstLineCenterTarget = 0;
    CGRect _selectionDirtyRect = CGRectNull;
    CGRect _markedTextDirtyRect = CGRectNull;
    Flags _flags{};
    Ref<YJITextCursorOverlay> _cursorOverlay;
    Ref<YJITextThumb> _startThumb;
    Ref<YJITextThumb> _endThumb;
    Ref<YJILoupeOverlay> _loupe;
    Ref<UIGestureRecognizer> _focusRecognizer;
    std::vector<Ref<UIGestureRecognizer>> _actionRecognizers;
    bool _isRegisteredForScrollNotifications = false;
    Ref<YJIEditMenuController> _editMenuController;
    Ref<YJIEditableFrameTextInspector> _textInspector;
    bool _linesAreIndividuallyAccessible = false;
    uint16_t _caretSolidity = 0;
    Ref<NSTimer> _solidityTimer;
    Ref<YJITextInputStringTokenizer> _tokenizer;
    // Set while the view's own change holds the storage open, so that the storage's report of
    // that change is not taken for one made from outside.
    bool _changingStorage = false;
    mutable Ref<NSString> _textInputString;
};

// The range path record for the view: its layout origin and the text's margins within the
// bounds (both insets taken off the right limit), no context, no rectangle yet.
YJIRangeRectPathRecord YJIPrepareRangeRectPath(YJIEditableFrame* view, const UIEdgeInsets& insets);
