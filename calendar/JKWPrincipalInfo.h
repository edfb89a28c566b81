#pragma once
// One principal found by a principal search: its URL, name, mail address and calendar user
// address.
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

class JKWPrincipalInfo : public NSObject {
    VORN_DECLARE_CLASS(JKWPrincipalInfo)
public:
    NSURL* principalURL() const { return _principalURL; }
    void setPrincipalURL(NSURL* url) { _principalURL = url; }
    NSString* name() const { return _name; }
    void setName(NSString* name) { _name = name; }
    NSString* email() const { return _email; }
    void setEmail(NSString* email) { _email = email; }
    NSString* urn() const { return _urn; }
    void setUrn(NSString* urn) { _urn = urn; }

private:
    Ref<NSURL> _principalURL;
    Ref<NSString> _name;
    Ref<NSString> _email;
    Ref<NSString> _urn;
};
