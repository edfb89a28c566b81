#pragma once
// TQMTask(Pasteboard): the copy and paste commands of the lists. A copied action goes on the
// pasteboard as its name, its object link and, in the tasks type, itself with everything it
// contains as pasteboard XML; pasting that XML inserts copies, and pasting text a new action.
#include "model/TQMTask.h"

class TQMDataStore;
class UIPasteboard;

// Replaces the pasteboard's items with one item: the name as "public.utf8-plain-text", the object
// link as "public.url" and, when the XML can be made, the task as the tasks type.
void writeToPasteboard_withDataStore(TQMTask* self, UIPasteboard* pasteboard, TQMDataStore* store);

struct TQMTask_Pasteboard {
    // The pasted task or project info from the tasks type, else a new task named by the
    // pasteboard's text; null when neither reads. A paste that fails leaves the editing context
    // as it was.
    static Ref<VYVObject> createFromPasteboard_inEditingContext_withDataStore(UIPasteboard* pasteboard,
                                                                             VYVEditingContext* context,
                                                                             TQMDataStore* store);
};
