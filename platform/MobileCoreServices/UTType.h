#pragma once
// Uniform type identifiers: what the system knows of a type (what it conforms to, its tags, the
// bundle that declares it). The types are the system's own table (UTTypes.plist beside this
// file, compiled in), declared by the core-services bundle, followed by the exported and
// imported declarations of the main bundle's Info.plist, declared by the main bundle; all are
// read on the first look-up. Identifiers and tags compare without regard to case.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* kUTTagClassFilenameExtension = NS("public.filename-extension");
inline constexpr NSString* kUTTagClassMIMEType = NS("public.mime-type");
inline constexpr NSString* kUTTypeItem = NS("public.item");
inline constexpr NSString* kUTTypeData = NS("public.data");
inline constexpr NSString* kUTTypeDirectory = NS("public.directory");
inline constexpr NSString* kUTTypePackage = NS("public.package");
inline constexpr NSString* kUTTypeText = NS("public.text");
inline constexpr NSString* kUTTypePlainText = NS("public.plain-text");
inline constexpr NSString* kUTTypeUTF8PlainText = NS("public.utf8-plain-text");
inline constexpr NSString* kUTTypeHTML = NS("public.html");
inline constexpr NSString* kUTTypeURL = NS("public.url");
inline constexpr NSString* kUTTypeImage = NS("public.image");
inline constexpr NSString* kUTTypePNG = NS("public.png");
inline constexpr NSString* kUTTypeJPEG = NS("public.jpeg");
inline constexpr NSString* kUTTypePDF = NS("public.pdf");
inline constexpr NSString* kUTTypeAudio = NS("public.audio");

inline constexpr NSString* kUTExportedTypeDeclarationsKey = NS("UTExportedTypeDeclarations");
inline constexpr NSString* kUTImportedTypeDeclarationsKey = NS("UTImportedTypeDeclarations");
inline constexpr NSString* kUTTypeIdentifierKey = NS("UTTypeIdentifier");
inline constexpr NSString* kUTTypeTagSpecificationKey = NS("UTTypeTagSpecification");
inline constexpr NSString* kUTTypeConformsToKey = NS("UTTypeConformsTo");

// The identifier of the bundle that declares the system's own types.
inline constexpr NSString* kUTCoreServicesBundleIdentifier = NS("org.vornix.platform.CoreServices");

// Whether the type is the other one or conforms to it, directly or through the types it
// conforms to.
bool UTTypeConformsTo(NSString* type, NSString* conformsTo);
// Every known type that has the tag in the tag class and conforms to the given type (any type
// for null), in the order of declaration; empty when there is none.
Ref<NSArray> UTTypeCreateAllIdentifiersForTag(NSString* tagClass, NSString* tag, NSString* conformingToType);
// The first known type with the tag that conforms to the given type (any type for null). For a
// tag no known type has, a dynamic identifier ("dyn." and the tag class and tag in hexadecimal),
// which answers its tag again to UTTypeCopyPreferredTagWithClass. Null without a class or tag.
Ref<NSString> UTTypeCreatePreferredIdentifierForTag(NSString* tagClass, NSString* tag, NSString* conformingToType);
// The type's first tag of the class, as declared (a dynamic type's own tag); null when it has
// none or the type is unknown.
Ref<NSString> UTTypeCopyPreferredTagWithClass(NSString* type, NSString* tagClass);
// The identifier of the bundle that declares the type, or null for a type nobody declares.
Ref<NSString> UTTypeCopyDeclaringBundleIdentifier(NSString* type);
