#pragma once
// Image files: reading PNG and JPEG into images and writing images back out.
#include "platform/ImageIO/CGImageDestination.h"
#include "platform/ImageIO/CGImageSource.h"
