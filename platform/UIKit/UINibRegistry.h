#pragma once
// Interface files are builders registered by name: a builder makes the objects of the
// interface, connects the owner's outlets by key-value coding (connectOutlet) and the controls'
// actions by name, and answers the top-level objects. Loading one then sends "awakeFromNib" to
// each object it made that answers it. View controllers load the interface of their nib name
// in loadView; the builder connects the owner's "view".
#include <functional>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"

class NSBundle;

class UINibRegistry {
public:
    // Answers the top-level objects; every object it wants woken goes in `made` too.
    using Builder = std::function<Ref<NSArray>(NSObject* owner, NSDictionary* options, NSMutableArray* made)>;

    // A later builder of the same name replaces the earlier one.
    static void registerBuilder(NSString* name, Builder builder);
    static bool hasBuilder(NSString* name);
    // Null when no builder has the name.
    static Ref<NSArray> loadNibNamed_owner_options(NSString* name, NSObject* owner, NSDictionary* options);
};

// Sets the owner's outlet: its key-value coded property of that name.
void connectOutlet(NSObject* owner, NSString* outlet, NSObject* object);

// The bundle form of loading: the bundle plays no part, as interfaces are builders.
Ref<NSArray> loadNibNamed_owner_options(NSBundle* bundle, NSString* name, NSObject* owner, NSDictionary* options);
