#!/usr/bin/env python3
"""Outside readings for the RTF integration tests, with Python's standard library only.

  rtf_oracle.py properties FILE...
    for every piece of text in the paragraphs of each flat ODF file, one line
    "FILE<TAB>TEXT<TAB>key=value<TAB>..." with the formatting it has: font, size (points),
    weight, style, underline, underline-type, underline-width, position (super or sub), color,
    background, align, left, right, indent (points).
  rtf_oracle.py write-odf DIR
    reads lines "NAME<TAB>TEXT<TAB>TEXT PROPERTIES<TAB>PARAGRAPH PROPERTIES", the properties as
    ODF attributes "prefix:name=value" separated by "|", and writes DIR/NAME.fodt: one paragraph
    "plain TEXT after" with TEXT formatted and the paragraph properties on the paragraph.
  rtf_oracle.py encode
    reads lines "CODEC<TAB>TEXT" and answers each with the text's bytes in that codec, in hex.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import quoteattr, escape

NAMESPACES = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
}

TEXT_PROPERTIES = {
    "font": "style:font-name",
    "size": "fo:font-size",
    "weight": "fo:font-weight",
    "style": "fo:font-style",
    "underline": "style:text-underline-style",
    "underline-type": "style:text-underline-type",
    "underline-width": "style:text-underline-width",
    "position": "style:text-position",
    "color": "fo:color",
    "background": "fo:background-color",
}
PARAGRAPH_PROPERTIES = {
    "align": "fo:text-align",
    "left": "fo:margin-left",
    "right": "fo:margin-right",
    "indent": "fo:text-indent",
}
LENGTHS = {"size", "left", "right", "indent"}
POINTS_PER_UNIT = {"pt": 1.0, "in": 72.0, "cm": 72 / 2.54, "mm": 72 / 25.4, "pc": 12.0}


def qualified(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NAMESPACES[prefix], local)


def points(length):
    for unit, factor in POINTS_PER_UNIT.items():
        if length.endswith(unit):
            return "%g" % round(float(length[: -len(unit)]) * factor, 1)
    return length


def styles_by_family(root):
    styles = {}
    for container in ("office:styles", "office:automatic-styles"):
        for element in root.iter(qualified(container)):
            for style in element.findall("style:style", NAMESPACES):
                styles[(style.get(qualified("style:family")), style.get(qualified("style:name")))] = style
    return styles


def resolved(styles, family, name, kind, table):
    """The properties of a style and the styles it is based on, nearest first."""
    values = {}
    while name:
        style = styles.get((family, name))
        if style is None:
            break
        properties = style.find(kind, NAMESPACES)
        if properties is not None:
            for key, attribute in table.items():
                value = properties.get(qualified(attribute))
                if value is not None and key not in values:
                    values[key] = value
        name = style.get(qualified("style:parent-style-name"))
    return values


def pieces(element, style, out):
    """(text, text style) for the text of a paragraph, descending into spans."""
    if element.text:
        out.append((element.text, style))
    for child in element:
        if child.tag == qualified("text:span"):
            pieces(child, child.get(qualified("text:style-name")) or style, out)
        elif child.tag == qualified("text:tab"):
            out.append(("\t", style))
        elif child.tag == qualified("text:s"):
            out.append((" " * int(child.get(qualified("text:c"), "1")), style))
        if child.tail:
            out.append((child.tail, style))


def properties(paths):
    for path in paths:
        root = ElementTree.parse(path).getroot()
        styles = styles_by_family(root)
        for paragraph in root.iter(qualified("text:p")):
            paragraph_style = paragraph.get(qualified("text:style-name"))
            paragraph_values = resolved(styles, "paragraph", paragraph_style, "style:paragraph-properties",
                                        PARAGRAPH_PROPERTIES)
            inherited = resolved(styles, "paragraph", paragraph_style, "style:text-properties", TEXT_PROPERTIES)
            out = []
            pieces(paragraph, None, out)
            for text, style in out:
                values = dict(inherited)
                values.update(resolved(styles, "text", style, "style:text-properties", TEXT_PROPERTIES))
                values.update(paragraph_values)
                fields = []
                for key in list(TEXT_PROPERTIES) + list(PARAGRAPH_PROPERTIES):
                    if key in values:
                        value = values[key]
                        if key in LENGTHS:
                            value = points(value)
                        elif key == "position":
                            value = value.split()[0]
                        fields.append("%s=%s" % (key, value))
                print("\t".join([os.path.basename(path), text] + fields))


def attributes(spec):
    pairs = [item.split("=", 1) for item in spec.split("|") if item]
    return " ".join("%s=%s" % (name, quoteattr(value)) for name, value in pairs)


ODF = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="%(office)s" xmlns:style="%(style)s" xmlns:text="%(text)s" xmlns:fo="%(fo)s"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties %%(paragraph)s/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties %%(text_properties)s/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p text:style-name="P1">plain <text:span text:style-name="T1">%%(text)s</text:span> after</text:p>
 </office:text></office:body>
</office:document>
""" % NAMESPACES


def write_odf(directory):
    for line in sys.stdin:
        name, text, text_properties, paragraph = line.rstrip("\n").split("\t")
        with open(os.path.join(directory, name + ".fodt"), "w", encoding="utf-8") as file:
            file.write(ODF % {"paragraph": attributes(paragraph), "text_properties": attributes(text_properties),
                              "text": escape(text)})
        print(name)


def encode():
    for line in sys.stdin:
        codec, text = line.rstrip("\n").split("\t", 1)
        print(text.encode(codec).hex())


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "properties":
        properties(sys.argv[2:])
    elif command == "write-odf":
        write_odf(sys.argv[2])
    elif command == "encode":
        encode()
    else:
        sys.exit("unknown command " + command)
