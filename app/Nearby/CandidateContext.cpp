/*
 * The constructor stores both strings through the setters, so title and address pass through
 * copiedString whether given at creation or changed later.
 */
#include "app/Nearby/CandidateContext.h"

#include "app/Classes/Editors/CopiedString.h"

VORN_DEFINE_CLASS(CandidateContext, NSObject)

CandidateContext::CandidateContext(NSString* title, NSString* address, CLLocationCoordinate2D coordinate)
    : _coordinate(coordinate) {
    setTitle(title);
    setAddress(address);
}

void CandidateContext::setTitle(NSString* title) { _title = copiedString(title); }

void CandidateContext::setAddress(NSString* address) { _address = copiedString(address); }
