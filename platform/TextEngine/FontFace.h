#pragma once
// A font at a size, resolved through the engine's font configuration: the family asked for (a
// platform name such as "Helvetica Neue" answered by its alias), a weight and a slant. Its
// metrics are those the engine lays lines out with.
#include <memory>
#include <string>
#include <vector>

#include "platform/Foundation/NSTypes.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace vorn_text {

struct FontMetrics {
    CGFloat ascender = 0;   // above the baseline, positive
    CGFloat descender = 0;  // below the baseline, negative
    CGFloat leading = 0;    // the gap the line height adds beyond ascender and descender
    CGFloat lineHeight = 0;
    CGFloat capHeight = 0;
    CGFloat xHeight = 0;
};

class FontFace {
public:
    // "Family", "Family-Style" or "FamilyWithoutSpaces-Style", the style one of Regular, Roman,
    // Medium, Bold, Italic, Oblique, BoldItalic, BoldOblique (in any case); null for a family
    // the configuration neither holds nor aliases, a style not listed, or a size not above 0.
    static std::shared_ptr<const FontFace> named(const std::string& name, CGFloat size);
    static std::shared_ptr<const FontFace> family(const std::string& family, bool bold, bool italic, CGFloat size);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The name as asked for when it was asked by name, else made of family and style.
    const std::string& fontName() const { return _fontName; }
    const std::string& familyName() const { return _family; }
    bool isBold() const { return _bold; }
    bool isItalic() const { return _italic; }
    CGFloat pointSize() const { return _size; }
    const FontMetrics& metrics() const { return _metrics; }
    // The file the configuration draws the font from, and the family that file holds.
    const std::string& filePath() const { return _filePath; }
    const std::string& resolvedFamily() const { return _resolvedFamily; }
    std::shared_ptr<const FontFace> withSize(CGFloat size) const;

    // Owned by the face; for the engine.
    const PangoFontDescription* description() const { return _description; }

private:
    FontFace(std::string fontName, std::string family, bool bold, bool italic, CGFloat size);
    static std::shared_ptr<const FontFace> make(std::string fontName, std::string family, bool bold, bool italic,
                                                CGFloat size);

    std::string _fontName;
    std::string _family;
    bool _bold;
    bool _italic;
    CGFloat _size;
    PangoFontDescription* _description;
    FontMetrics _metrics;
    std::string _filePath;
    std::string _resolvedFamily;
};

using Font = std::shared_ptr<const FontFace>;

// Every family a font can be asked for by, each once: the aliases and the families installed,
// sorted.
std::vector<std::string> familyNames();
struct FamilyFace {
    std::string fontName;
    bool bold = false;
    bool italic = false;
};
// The faces of the family, plain first, with the style each was found for; none for a family the
// configuration does not know.
std::vector<FamilyFace> facesOfFamily(const std::string& family);
// The font names of the family's faces ("Helvetica", "Helvetica-Bold", ...), or none.
std::vector<std::string> fontNamesForFamily(const std::string& family);

}  // namespace vorn_text
