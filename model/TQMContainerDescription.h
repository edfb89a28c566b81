#pragma once
// A place where objects can be put: a container object (a task, project info, folder or context,
// or none for the top level and the inbox) with the entity name of the children it holds. Both
// can change after creation; a copy shares the container and keeps its own entity name.
#include "foundation/Base/TQObject.h"

class TQMContainerDescription : public TQObject {
    VORN_DECLARE_CLASS(TQMContainerDescription)
public:
    static Ref<TQMContainerDescription> containerDescription();
    static Ref<TQMContainerDescription> containerDescriptionWithContainer_entityName(NSObject* container,
                                                                                     NSString* entityName);

    NSObject* container() const { return _container; }
    void setContainer(NSObject* container) { _container = container; }
    NSString* entityName() const { return _entityName; }
    // Keeps a copy.
    void setEntityName(NSString* entityName);

    id copy() override;
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    id _container;
    Ref<NSString> _entityName;
};
