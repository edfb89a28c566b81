#pragma once
// The model of an object database, read once from its XML model file: the entities by name.
// Immutable once loaded; the task model keeps the one model of the application for the life of
// the process.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSDictionary.h"

class VYVEntity;

// The namespace that the model file's root element must declare.
inline constexpr NSString* VYVModelNamespaceURI = NS("http://www.tarvelworks.com/namespace/xvyv/1.0");

class VYVModel : public TQObject {
    VORN_DECLARE_CLASS(VYVModel)
public:
    ~VYVModel() override;

    // The registered string equal to the name, registering the name itself when none is yet, so
    // that equal property names are one object and compare by identity. Not locked: interning
    // and model loading happen on one thread before the model is used.
    static NSString* internName(NSString* name);

    // Reads the model file (an XML document read with the "ignore" whitespace behaviour); fails
    // with the model-load error, whose reason says what is wrong.
    [[nodiscard]] Ref<VYVModel> initWithContentsOfFile_error(NSString* path, Ref<NSError>* outError);

    NSString* path() const { return _path; }
    NSDictionary* entitiesByName() const { return _entitiesByName; }
    VYVEntity* entityNamed(NSString* name) const;

    // Reading steps, shared with models built in code: the path for messages, each entity as
    // it is read (a reserved or repeated name fails), then the finalization of every entity.
    void setPath(NSString* path);
    [[nodiscard]] bool addEntity_error(VYVEntity* entity, Ref<NSError>* outError);
    [[nodiscard]] bool finishLoading_error(Ref<NSError>* outError);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<NSString> _path;
    Ref<NSDictionary> _entitiesByName = NSMutableDictionary::dictionary();
};
