#pragma once
// An application bundle that declares a document type ("vdoc", data) and a package type
// ("vpkg"), made the main bundle before the first type look-up, for the document store's tests
// and benchmark.
#include <fstream>

#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace document_store_test {

// The type tables are read once per process from the main bundle of the first look-up.
inline void useDocumentTypes() {
    static const bool done = [] {
        static vorn_test::TemporaryFolder* const bundle = new vorn_test::TemporaryFolder("document-store-bundle");
        std::ofstream(bundle->path("Info.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.document-store</string>
<key>UTExportedTypeDeclarations</key><array>
  <dict><key>UTTypeIdentifier</key><string>com.example.vdoc</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>vdoc</string></dict></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.vpkg</string>
    <key>UTTypeConformsTo</key><string>public.package</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>vpkg</string></dict></dict>
</array></dict></plist>)";
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(bundle->root())));
        TQUTIForFileExtensionIsDirectory(NS("vdoc"), std::nullopt);
        return true;
    }();
    (void)done;
}

}  // namespace document_store_test
