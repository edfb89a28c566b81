/*
 * Titles a dropped pin after the context it is to place, falling back to the ordinary title while
 * there is none.
 */
#include "app/Nearby/EditingContextTargetPosition.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"

VORN_DEFINE_CLASS(EditingContextTargetPosition, TargetPosition)

void EditingContextTargetPosition::setContext(TQMContext* context) { _context = context; }

Ref<NSString> EditingContextTargetPosition::title() const {
    if (!_context)
        return TargetPosition::title();
    // Read on each call, so a renamed context shows its new name.
    id name = _context->valueForKey(TQMNameKey);
    return NSString::stringWithFormat(EditorLocalizedString(NS("Assign Location for %@")), name.get());
}
