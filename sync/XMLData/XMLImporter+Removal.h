#pragma once
// Undoing a read that failed half-way: its caller must never save half a document.
#include "sync/XMLData/XMLImporter.h"

// Deletes every object the importer inserted, newest first, and processes the change, so that the
// editing context holds none of them.
void XMLImporterRemoveInsertedObjects(XMLImporter* importer);
