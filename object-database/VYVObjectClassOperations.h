#pragma once
// The class operations of persistent-object classes that the model asks once per entity while
// it is finalized: which property names of the entity are derived, and which leave an object's
// modification date alone. A subclass that adds names derives its operations from its base
// class's, calls the inherited operation first, and registers them for its class:
//
//     class TQMTaskClassOperations : public TQMObjectClassOperations {
//         void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override {
//             TQMObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
//             names->addObject(NS("rank"));
//         }
//     };
//     VYV_CLASS_OPERATIONS(TQMTask, TQMTaskClassOperations)
//
// A class without operations of its own answers with its nearest superclass's.
#include "platform/Foundation/LoadTimeRegistration.h"

class Class;
class NSMutableSet;
class VYVEntity;

class VYVObjectClassOperations {
public:
    virtual ~VYVObjectClassOperations() = default;

    // Adds the name of every to-many relationship of the entity.
    virtual void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity);
    // Runs this class's addDerivedPropertyNames_withEntity with the same arguments, so that a
    // subclass's derived names leave the modification date alone too.
    virtual void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity);

    // The operations registered for the class or its nearest superclass; every persistent-object
    // class has some, since the base class registers its own.
    static VYVObjectClassOperations* forClass(Class* cls);
    // The operations live for the rest of the process.
    static void registerForClass(Class* cls, VYVObjectClassOperations* operations);
};

#define VYV_CLASS_OPERATIONS(Name, Operations)                                                   \
    VORN_LOAD_TIME_REGISTRATION_BEGIN                                                            \
    [[maybe_unused]] static const bool vyv_class_operations_##Name =                             \
        (VYVObjectClassOperations::registerForClass(Name::classObject(), new Operations), true); \
    VORN_LOAD_TIME_REGISTRATION_END
