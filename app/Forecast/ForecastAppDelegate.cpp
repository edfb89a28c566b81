/*
 * Keeps the installed delegate in one raw pointer, null until setCurrent first runs.
 */
#include "app/Forecast/ForecastAppDelegate.h"

namespace {
ForecastAppDelegate* currentDelegate = nullptr;
}

ForecastAppDelegate* ForecastAppDelegate::current() { return currentDelegate; }

void ForecastAppDelegate::setCurrent(ForecastAppDelegate* delegate) { currentDelegate = delegate; }
