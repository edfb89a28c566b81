// Renders a scene script to PNG files: the script's own "render" lines write theirs (relative to
// the script's folder), and a second argument names a file for the window as the script leaves
// it. Screens' tests use it to make pictures of scenes without a display.
//
//   render_scene SCENE.scene [WINDOW.png]
#include <cstdio>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/SceneScript.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s SCENE.scene [WINDOW.png]\n", argv[0]);
        return 2;
    }
    Ref<NSString> scriptPath = NSString::stringWithUTF8String(argv[1]);
    Ref<NSData> script = NSData::dataWithContentsOfFile(scriptPath.get());
    if (!script) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    Ref<NSString> folder = stringByDeletingLastPathComponent(scriptPath.get());
    SceneScript scene(folder.get());
    HeadlessHost host(&scene);
    Ref<NSError> error;
    bool ran = host.runScript_baseFolder_error(NSString::stringWithUTF8String(script->view()).get(), folder.get(), &error);
    if (ran && argc == 3)
        ran = host.writeWindowPNG_error(NSString::stringWithUTF8String(argv[2]).get(), &error);
    if (!ran) {
        auto* reason = cast<NSString>(error->userInfo()->objectForKey(NSLocalizedDescriptionKey));
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], reason ? reason->UTF8String().c_str() : "failed");
        return 1;
    }
    return 0;
}
