#!/usr/bin/env python3
"""Prints what an independent reader finds in a workbook, one fact a line, texts in hex.

sheet <title hex> <freeze panes>
width <column letter> <width>
cell <row> <column> <data type> <bold 0|1> <value hex>
"""
import sys

import openpyxl
from openpyxl.utils.escape import unescape


def hexed(value):
    return str(value).encode("utf-8").hex()


def main(path):
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        print("sheet", hexed(sheet.title), sheet.freeze_panes)
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.width:
                print("width", letter, dimension.width)
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                bold = 1 if cell.font is not None and cell.font.b else 0
                value = cell.value
                # Control characters are stored as _xHHHH_, as the file format says; this
                # reader leaves that to its caller for inline strings.
                if cell.data_type == "s":
                    value = unescape(value)
                print("cell", cell.row, cell.column, cell.data_type, bold, hexed(value))


if __name__ == "__main__":
    main(sys.argv[1])
