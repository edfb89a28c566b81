#pragma once
// An application bundle that declares a document type ("vdoc", data) and a package type
// ("vpkg"), made the main bundle before the first type look-up, for the document store's tests
// and benchmark. The cloud variant also names the application's cloud container
// ("com.example.documents"), which the shared cloud scope reads once per process.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace document_store_test {

// The type tables are read once per process from the main bundle of the first look-up, so a
// process uses one of the two bundles.
inline void useDocumentTypes(bool withCloudContainer = false) {
    static std::optional<bool> installed;
    if (installed) {
        if (*installed != withCloudContainer) {
            std::fprintf(stderr, "one process, one main bundle: the document types were installed %s a cloud container\n",
                         *installed ? "with" : "without");
            std::abort();
        }
        return;
    }
    installed = withCloudContainer;
    static vorn_test::TemporaryFolder* const bundle = new vorn_test::TemporaryFolder("document-store-bundle");
    std::ofstream(bundle->path("Info.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.document-store</string>
)" << (withCloudContainer ? R"(<key>YJIApplicationCloudID</key><string>com.example</string>
<key>YJIApplicationCloudContainerID</key><string>documents</string>
)" : "") << R"(<key>UTExportedTypeDeclarations</key><array>
  <dict><key>UTTypeIdentifier</key><string>com.example.vdoc</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>vdoc</string></dict></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.vpkg</string>
    <key>UTTypeConformsTo</key><string>public.package</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>vpkg</string></dict></dict>
</array></dict></plist>)";
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(bundle->root())));
    TQUTIForFileExtensionIsDirectory(NS("vdoc"), std::nullopt);
}

}  // namespace document_store_test
