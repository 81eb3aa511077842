"""Dumps an .xlsx workbook as JSON for the workbook tests, read with openpyxl
(a reader independent of the library that wrote the file).

Usage: /usr/bin/python3 read_workbook.py WORKBOOK.xlsx [SHEET_INDEX]

Output: {"sheets": [names], "freeze_panes": "A2" or null, "max_row": n,
"columns": {"1": {"width": w, "number_format": f}, ...} for every
column that has settings, "rows": [[{"value": v, "type": t, "number_format": f,
"fill": colour} ... 24 cells ...], ...]} of the sheet of SHEET_INDEX (default 0;
on a sheet other than the first, as many cells as the sheet has columns),
where type is openpyxl's data type ("s" string, "n" number, "f" formula, ...),
an empty cell has value null and colour is a solid fill's "FFRRGGBB" or null.
"""
import json
import sys

import openpyxl


def fill_colour(cell):
    fill = cell.fill
    if fill is None or fill.fill_type != "solid":
        return None
    return fill.fgColor.rgb if isinstance(fill.fgColor.rgb, str) else None


def main():
    workbook = openpyxl.load_workbook(sys.argv[1])
    index = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    sheet = workbook.worksheets[index]
    width = 24 if index == 0 else sheet.max_column
    columns = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.min is None:
            continue
        for column in range(dimension.min, dimension.max + 1):
            columns[str(column)] = {
                "width": dimension.width,
                "number_format": dimension.number_format,
            }
    rows = []
    for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, min_col=1, max_col=width):
        rows.append([{"value": cell.value, "type": cell.data_type, "number_format": cell.number_format,
                      "fill": fill_colour(cell)}
                     for cell in row])
    json.dump({
        "sheets": workbook.sheetnames,
        "freeze_panes": sheet.freeze_panes,
        "max_row": sheet.max_row,
        "max_column": sheet.max_column,
        "columns": columns,
        "rows": rows,
    }, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
