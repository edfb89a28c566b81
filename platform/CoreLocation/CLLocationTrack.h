#pragma once
// A recorded track for the scripted location provider: fixes in time order, each with its time
// as seconds from the track's start. A track file is text, one fix a line:
//
//   # seconds,latitude,longitude,horizontal accuracy[,altitude,vertical accuracy]
//   0,48.85837,2.29448,5
//   12.5,48.85900,2.29500,8,35,12
//
// Blank lines and lines starting with '#' are skipped. Track files come from outside: a line
// that does not read as a fix (a missing or extra field, a number that is not one, a coordinate
// off the globe, a negative horizontal accuracy, a time before the line above) is skipped and
// logged with its line number; the rest of the file still counts.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/CoreLocation/CLLocation.h"
#include "platform/Foundation/NSError.h"

struct CLTrackFix {
    NSTimeInterval offset = 0;
    CLLocationCoordinate2D coordinate;
    CLLocationAccuracy horizontalAccuracy = 0;
    CLLocationDistance altitude = 0;
    CLLocationAccuracy verticalAccuracy = -1;

    // The fix as a location taken at the track's start plus its offset.
    Ref<CLLocation> locationStartingAt(NSTimeInterval start) const;
};

class CLLocationTrack {
public:
    CLLocationTrack() = default;
    explicit CLLocationTrack(std::vector<CLTrackFix> fixes) : _fixes(std::move(fixes)) {}

    // Null with an error when the file cannot be read; a file of bad lines is an empty track.
    static std::optional<CLLocationTrack> trackWithContentsOfFile_error(NSString* path, Ref<NSError>* outError);
    static CLLocationTrack trackWithText(std::string_view text);

    const std::vector<CLTrackFix>& fixes() const { return _fixes; }
    bool empty() const { return _fixes.empty(); }

private:
    std::vector<CLTrackFix> _fixes;
};
