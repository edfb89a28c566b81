#pragma once
// Opens a zip for reading through positioned reads of one window of the file. The unzip library
// reads a zip as many small seeks and reads (the end record, each directory entry, each local
// header); through a standard stream each seek is a system call. Here a seek only moves a
// position, and the reads inside the window cost none.
#include <minizip/unzip.h>

// Null when the file cannot be opened; then outSystemError, when given, holds what the system
// said about opening it (0 when the file opened but is no zip).
unzFile YJUnzipOpenWindowed(const char* path, int* outSystemError = nullptr);
