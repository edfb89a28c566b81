#pragma once
// "--location-track FILE" among the program's arguments: a recorded track (CLLocationTrack.h)
// that the location service plays from the launch on, as a device carried about would report
// its position, so location alerts can be tried on a desktop.
#include <string>

// Takes the option and its file out of the arguments and starts the track; without the option
// the device has no position (CLLocationService::positionAvailable). True when there is no such
// option or the track plays; false with the problem when the option has no file or the
// file cannot be read.
bool playLaunchLocationTrack(int* argc, char* argv[], std::string* problem);
