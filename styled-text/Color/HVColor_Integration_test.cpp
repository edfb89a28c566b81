// Python as an independent check of the colour arithmetic and of what the archive forms hold:
// colorsys for the conversions, "%" formatting for the component texts, the C library's own
// sscanf (through ctypes) for the RGBA text, plistlib and ElementTree for the archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "foundation/TestSupport/PythonOracle.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Color/HVColorAccessors.h"

using vorn_test::runPython;
using vorn_test::textOf;

namespace {

// A float as Python reads it back exactly.
std::string exact(float value) {
    // Hexadecimal notation writes the binary value without rounding, so both sides calculate from
    // the same number.
    char text[64];
    std::snprintf(text, sizeof text, "%a", double(value));
    return text;
}

// The fixed colours reach the special branches of RKRGBToHSV. Yellow ties red with green, and the
// red branch wins: 1/6 + 1 is above 1, so the hue wraps to about 0.1667. Grey has equal maximum
// and minimum and keeps hue 0, and black avoids the division by a zero maximum.
std::vector<HVLinearRGBA> sampleColors() {
    std::vector<HVLinearRGBA> colors = {
        {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 1, 1},       {0, 0, 1, 1}, {1, 0, 1, 1},    {0.5f, 0.5f, 0.5f, 1},
        {0, 0, 0, 1}, {1, 1, 1, 0}, {0.2f, 0.4f, 0.1f, 1}, {1, 0, 0.5f, 1}, {0.6055f, 0.7539f, 0.9453f, 1},
    };
    // A fixed seed repeats the same colours on each run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> component(0, 1);
    for (int i = 0; i < 200; ++i)
        colors.push_back({component(random), component(random), component(random), component(random)});
    return colors;
}

}  // namespace

// Compares both conversions with colorsys. Python makes its own round trip from the same red,
// green and blue, so the HSV values and the colours rebuilt from them are each checked.
TEST(HVColor_Integration, ConversionsAgreeWithColorsys) {
    const char* script = R"PY(
import colorsys, sys
for line in sys.stdin:
    r, g, b = (float.fromhex(x) for x in line.split())
    h, s, v = colorsys.rgb_to_hsv(r, g, b)
    back = colorsys.hsv_to_rgb(h, s, v)
    print('%.6f %.6f %.6f | %.6f %.6f %.6f' % ((h % 1.0), s, v, back[0], back[1], back[2]))
)PY";
    std::vector<HVLinearRGBA> colors = sampleColors();
    std::vector<std::string> lines;
    // Alpha is not sent, since the conversions pass it through unchanged.
    for (const HVLinearRGBA& c : colors)
        lines.push_back(exact(c.r) + " " + exact(c.g) + " " + exact(c.b));
    std::vector<std::string> answers = runPython(script, lines);
    // Answers are matched to colours by position, so a missing line must stop the test before the
    // loop.
    ASSERT_EQ(answers.size(), colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        float h, s, v, r, g, b;
        ASSERT_EQ(std::sscanf(answers[i].c_str(), "%f %f %f | %f %f %f", &h, &s, &v, &r, &g, &b), 6);
        const RKHSV hsv = RKRGBToHSV(colors[i]);
        // Our hue runs to 1 inclusive where Python's wraps to 0: compare them on the circle.
        const float hueDistance = std::fabs(hsv.h - h);
        // For pure red our hue is 1 and Python's is 0: the plain distance is 1, but 1 - 1 = 0 is
        // the distance on the circle.
        EXPECT_LT(std::min(hueDistance, 1 - hueDistance), 1e-5) << lines[i];
        EXPECT_NEAR(hsv.s, s, 1e-5) << lines[i];
        // The value is the largest component copied unchanged, so the tolerance only has to cover
        // Python's rounding to six decimals.
        EXPECT_NEAR(hsv.v, v, 1e-6) << lines[i];
        // Starts from our own HSV result and not from Python's, so hue 1 is also fed back and must
        // land in sector 0, like hue 0.
        const HVLinearRGBA back = RKHSVToRGB(hsv);
        EXPECT_NEAR(back.r, r, 1e-5) << lines[i];
        EXPECT_NEAR(back.g, g, 1e-5) << lines[i];
        EXPECT_NEAR(back.b, b, 1e-5) << lines[i];
    }
}

// Sends pairs of an exact value and our text, and Python formats the value again to compare. Each
// colour adds four pairs from HVColorComponentText and four from XML attributes.
TEST(HVColor_Integration, ComponentTextIsPercentG) {
    const char* script = R"PY(
import sys
for line in sys.stdin:
    value, text = line.split()
    print('ok' if '%g' % float.fromhex(value) == text else 'python %s, ours %s' % ('%g' % float.fromhex(value), text))
)PY";
    std::vector<std::string> lines;
    for (const HVLinearRGBA& c : sampleColors()) {
        for (float component : {c.r, c.g, c.b, c.a})
            lines.push_back(exact(component) + " " + textOf(HVColorComponentText(component)));
        // The XML form writes through the document's own real-number format.
        Ref<HVColor> color = HVColor::colorWithRed_green_blue_alpha(c.r, c.g, c.b, c.a);
        auto document = make<TQXMLDocument>();
        ASSERT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            NS("color"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
        // Called directly because the root is itself the "color" element, where appendXML would
        // push another one. Default values are kept so that "a" exists even for the opaque
        // samples.
        color->_addComponentsToContainer_adders_omittingDefaultValues(document, HVColorXMLAdders, false);
        TQXMLElement* element = document->topElement();
        // The samples lie within 0 to 1, so the clamp leaves them unchanged and the raw values can
        // be compared with the attributes.
        const float components[] = {c.r, c.g, c.b, c.a};
        const char* keys[] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i)
            lines.push_back(exact(components[i]) + " " +
                            textOf(element->attributeNamed(vorn_test::string(keys[i]))));
    }
    std::vector<std::string> answers = runPython(script, lines);
    ASSERT_EQ(answers.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(answers[i], "ok") << lines[i];
}

// Runs the same format string through the C library from Python, then applies the clamp and the
// not-a-number rule there. Expected values thus come from the library's own scanning and are not
// written by hand.
TEST(HVColor_Integration, RGBATextReadsAsTheCLibraryScans) {
    const char* script = R"PY(
import ctypes, math, sys
libc = ctypes.CDLL(None)
def clamp(x):
    if math.isnan(x): return 0.0
    return 0.0 if x < 0 else 1.0 if x > 1 else abs(x)
for line in sys.stdin:
    text = bytes.fromhex(line.strip())
    v = [ctypes.c_float(0), ctypes.c_float(0), ctypes.c_float(0), ctypes.c_float(1)]
    n = libc.sscanf(text, b'%f%f%f%f', *[ctypes.byref(x) for x in v])
    if n < 3:
        print('<none>')
    else:
        print('%g %g %g %g' % tuple(clamp(x.value) for x in v))
)PY";
    // Mixes separators, signs, exponents, hexadecimal and special values with texts that stop
    // early. "1 0 0,5" converts three and keeps alpha 1 because the comma ends the scan, while
    // "0.5 0.5 -" converts only two and gives no colour.
    const char* texts[] = {
        "1 0 0", "1,0,0", "1, 0, 0", "0.5 0.25", "0.5", "", " ", "1 0 0 trailing words", "0.1 0.2 0.3 0.4 0.5",
        "nan 0.5 1", "0.5 NAN 0.5 nan", "inf -inf 0.5", "1e-3 2E-1 .5", "+0.5 -0.5 0x1p-2 0X1P-1", "0.5 0.5 0.5x",
        "\t\n0.25\n0.5\n0.75", "1 0 0,5", "one two three", "0.5 0.5 -", "1e 2 3", "0.5 0.5 0.5 infinity",
    };
    std::vector<std::string> lines;
    for (const char* text : texts)
        lines.push_back(vorn_test::hexOf(text));
    std::vector<std::string> answers = runPython(script, lines);
    ASSERT_EQ(answers.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        Ref<HVColor> color = HVColor::colorFromRGBAString(vorn_test::string(texts[i]));
        std::string ours = "<none>";
        if (color) {
            const HVLinearRGBA c = color->toRGBA();
            char text[96];
            std::snprintf(text, sizeof text, "%g %g %g %g", double(c.r), double(c.g), double(c.b), double(c.a));
            ours = text;
        }
        EXPECT_EQ(ours, answers[i]) << '"' << texts[i] << '"';
    }
}

// Reads our archives with Python's own parsers, so that a mistake shared by our writer and reader
// cannot hide.
TEST(HVColor_Integration, ArchivesReadElsewhere) {
    const char* script = R"PY(
import plistlib, sys, xml.etree.ElementTree as ET
for line in sys.stdin:
    kind, data = line.split()
    data = bytes.fromhex(data)
    if kind == 'plist':
        value = plistlib.loads(data)
        print(' '.join('%s=%s:%r' % (k, type(v).__name__, v) for k, v in sorted(value.items())))
    else:
        element = ET.fromstring(data).find('color')
        print(element.tag + ' ' + ' '.join('%s=%s' % item for item in element.attrib.items()))
)PY";
    Ref<HVColor> white = HVColor::colorWithWhite_alpha(0.5f, 0.25f);
    Ref<HVColor> rgba = HVColor::colorWithRed_green_blue_alpha(1, 0.5f, 0, 1);
    Ref<HVColor> hsva = HVColor::colorWithHue_saturation_brightness_alpha(1.0f / 3, 0.75f, 0.5f, 0.125f);
    std::vector<std::string> lines;
    // Two formats times three dictionaries give the first six lines, in the same order for both
    // formats.
    for (NSPropertyListFormat format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
        for (Ref<NSMutableDictionary> plist :
             {white->propertyListRepresentation(),
              white->propertyListRepresentationWithNumberComponentsOmittingDefaultValues(true),
              rgba->propertyListRepresentationWithStringComponentsOmittingDefaultValues(false)}) {
            Ref<NSData> data =
                NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, format, 0, nullptr);
            ASSERT_TRUE(data);
            lines.push_back("plist " + vorn_test::hexOf(data->view()));
        }
    }
    for (HVColor* color : {rgba.get(), hsva.get(), white.get()}) {
        auto document = make<TQXMLDocument>();
        // The script looks for a "color" child, so the document needs an enclosing root element.
        ASSERT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            NS("style"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
        color->appendXML(document);
        lines.push_back("xml " + vorn_test::hexOf(textOf(document->xmlDataAsFragment(nullptr))));
    }
    // The type names tell the text form from the number form, and the keys are sorted by the
    // script. The third entry keeps "a" for an opaque colour because default values were not
    // omitted.
    const std::vector<std::string> expected = {
        "a=str:'0.25' w=str:'0.5'",
        "a=float:0.25 w=float:0.5",
        "a=str:'1' b=str:'0' g=str:'0.5' r=str:'1'",
    };
    std::vector<std::string> answers = runPython(script, lines);
    ASSERT_EQ(answers.size(), lines.size());
    // The same three expectations serve the XML and the binary format, hence the remainder by 3.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(answers[i], expected[i % 3]) << i;
    // Alpha 1 is absent here because appendXML omits default values, unlike the third dictionary
    // above.
    EXPECT_EQ(answers[6], "color r=1 g=0.5 b=0");
    EXPECT_EQ(answers[7], "color h=0.333333 s=0.75 v=0.5 a=0.125");
    EXPECT_EQ(answers[8], "color w=0.5 a=0.25");
}
