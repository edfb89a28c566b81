/*
 * Gives the slice a zero-sized view whose flexible height mask lets it stretch, so it adds only
 * spare room.
 */
#include "ui-library/iPad/Inspectors/YJIEmptyPaddingInspectorSlice.h"

VORN_DEFINE_CLASS(YJIEmptyPaddingInspectorSliceView, UIView)
VORN_DEFINE_CLASS(YJIEmptyPaddingInspectorSlice, YJIInspectorSlice)

void YJIEmptyPaddingInspectorSlice::loadView() {
    Ref<YJIEmptyPaddingInspectorSliceView> view = make<YJIEmptyPaddingInspectorSliceView>(CGRectZero);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    setView(view);
}
