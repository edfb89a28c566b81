/*
 * Carries one event from a poster to its observers. The values are set on construction and have
 * getters only, so the same instance can be handed to several observers in turn.
 */
#pragma once
// A posted event: a name, the object that posted it, and optional user information.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class NSNotification : public NSObject {
    VORN_DECLARE_CLASS(NSNotification)
public:
    NSNotification(NSString* name, NSObject* object, NSDictionary* userInfo);

    [[nodiscard]] static Ref<NSNotification> notificationWithName_object_userInfo(NSString* name, NSObject* object,
                                                                    NSDictionary* userInfo) {
        return make<NSNotification>(name, object, userInfo);
    }

    // Like the other getters, returns a pointer without handing over a reference.
    NSString* name() const { return _name; }
    NSObject* object() const { return _object; }
    NSDictionary* userInfo() const { return _userInfo; }

    Ref<NSString> description() override;
    // With no setters, the instance can stand for its own copy.
    id copy() override { return this; }

private:
    Ref<NSString> _name;
    id _object;
    Ref<NSDictionary> _userInfo;
};
