#pragma once
// The row that keeps a table section from ever being empty. It draws as nothing, 0 points high.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSString.h"

class FlattenedSectionEmptyRow : public TQObject {
    VORN_DECLARE_CLASS(FlattenedSectionEmptyRow)
public:
    static constexpr CGFloat RowHeight = 0;

    // The owner's identifier followed by " [empty row]".
    static Ref<FlattenedSectionEmptyRow> emptyRowForPersistentIdentifier(NSString* ownerIdentifier);

    NSString* persistentIdentifier() const { return _persistentIdentifier; }
    void setPersistentIdentifier(NSString* identifier);
    CGFloat rowHeight() const { return RowHeight; }

private:
    Ref<NSString> _persistentIdentifier;
};
