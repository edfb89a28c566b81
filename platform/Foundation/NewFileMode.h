#pragma once
// The permissions a newly created file gets: what the process's mask leaves of rw-rw-rw-, as a
// plain create gives. For files made under a temporary name (which start as rw-------) before
// they take a target's place.
#include <sys/types.h>

mode_t NSNewFileMode();
