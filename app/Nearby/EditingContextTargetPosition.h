#pragma once
// A dropped pin that is to give a context its place.
#include "app/Nearby/TargetPosition.h"

class TQMContext;

class EditingContextTargetPosition : public TargetPosition {
    VORN_DECLARE_CLASS(EditingContextTargetPosition)
public:
    EditingContextTargetPosition() = default;

    TQMContext* context() const { return _context.get(); }
    void setContext(TQMContext* context);
    // "Assign Location for <name>" with a context.
    Ref<NSString> title() const override;

private:
    Ref<TQMContext> _context;
};
