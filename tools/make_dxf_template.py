#!/usr/bin/python3
"""Writes resources/templates/DXFAC2013CivilFeet.dxf, the drawing the deform
editor's DXF export fills in.

The drawing is an empty AutoCAD 2013 (AC1027) drawing in feet, made with
ezdxf (Debian package python3-ezdxf), then adjusted to what the export
expects of it:
  - its model space block record has the handle 1F, the owner every LINE names;
  - it uses no handle from 10F to 1196 (the LINE handles) and its handle seed
    lies above them;
  - in place of the entities section stands the marker "<DXFMeter>", directly
    after a "  0" line and before a line end;
  - lines end with CR LF, as the export's own entity lines do.

Usage: make_dxf_template.py <output file>
"""
import io
import sys

import ezdxf

MODEL_SPACE_HANDLE = "1F"
HANDLE_SEED = "2000"  # above every LINE handle (10F .. 1196, read as hexadecimal)
MARKER = "<DXFMeter>"

# Group codes whose values are handles (DXF reference: 5 and 105 the
# object's own, 320-369 and 390-399 pointers, 480-481, 1005 in extended data).
HANDLE_CODES = {5, 105, 480, 481, 1005} | set(range(320, 370)) | set(range(390, 400))


def drawing_text():
    doc = ezdxf.new("R2013", setup=False, units=2)  # units 2: feet
    doc.header["$MEASUREMENT"] = 0  # imperial
    doc.header["$LUNITS"] = 2  # decimal
    doc.header["$LUPREC"] = 3
    doc.header["$AUNITS"] = 0
    doc.header["$EXTMIN"] = (0, -1000, 0)
    doc.header["$EXTMAX"] = (1000, 0, 0)
    doc.layers.get("0").color = 7
    stream = io.StringIO()
    doc.write(stream)
    return doc.modelspace().block_record_handle, stream.getvalue()


def main():
    model_space, text = drawing_text()
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    tags = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]

    used = {value.strip().upper() for code, value in tags if int(code) in (5, 105)}
    if any(0x10F <= int(handle, 16) <= 0x1196 for handle in used):
        sys.exit("the drawing uses a handle of the exported lines")

    # Swap the model space block record's handle with 1F everywhere.
    swap = {model_space.upper(): MODEL_SPACE_HANDLE, MODEL_SPACE_HANDLE: model_space.upper()}
    out = []
    for code, value in tags:
        number = int(code)
        if number in HANDLE_CODES and value.strip().upper() in swap:
            value = swap[value.strip().upper()]
        if number == 5 and out and out[-1][1] == "$HANDSEED":
            value = HANDLE_SEED
        out.append((code, value))

    # Replace the (empty) entities section by the marker.
    result = []
    i = 0
    while i < len(out):
        code, value = out[i]
        if value == "SECTION" and i + 1 < len(out) and out[i + 1][1] == "ENTITIES":
            j = i
            while out[j][1] != "ENDSEC":
                j += 1
            result.append(code)
            result.append(MARKER)
            i = j + 1
            continue
        result.append(code)
        result.append(value)
        i += 1

    text = "\r\n".join(result) + "\r\n"
    assert text.count(MARKER) == 1
    assert "  0\r\n" + MARKER + "\r\n" in text
    with open(sys.argv[1], "w", newline="", encoding="ascii") as output:
        output.write(text)


if __name__ == "__main__":
    main()
