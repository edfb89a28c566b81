#pragma once
// An independent measure of laid-out text for the text checks: pango-view, over the project's own
// font configuration, lays out the text and Python sums the advances of its first line.
#include <string>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace vorn_test {

// The width of the first line pango-view lays out, in points, without hinting; `arguments` go to
// pango-view as they stand (a width to wrap or ellipsize at, for instance).
inline double pangoViewWidth(const std::string& font, const std::string& text, const std::string& arguments,
                             TemporaryFolder& folder) {
    const std::string fontsConf = std::string(VORNIX_SOURCE_DIR) + "/platform/TextEngine/fonts.conf";
    commandOutput("FONTCONFIG_FILE='" + fontsConf + "' pango-view --pixels --subpixel-positions --hint-metrics=off" +
                  " --hinting=none -q --font='" + font + "' " + arguments + " --serialize-to=" +
                  folder.path("layout.json") + " -o " + folder.path("layout.png") + " -t '" + text + "'");
    return std::stod(commandOutput(
        "/usr/bin/python3 -c \"import json, sys; l = json.load(open(sys.argv[1]))['output']['lines'][0]; "
        "print(sum(g['width'] for r in l['runs'] for g in r['glyphs']) / 1024)\" " +
        folder.path("layout.json")));
}

}  // namespace vorn_test
