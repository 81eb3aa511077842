"""Dumps an .xlsx workbook as JSON for the workbook tests, read with openpyxl
(a reader independent of the library that wrote the file).

Usage: /usr/bin/python3 read_workbook.py WORKBOOK.xlsx

Output: {"sheets": [names], "freeze_panes": "A2" or null, "max_row": n,
"columns": {"1": {"width": w, "number_format": f}, ...} for every
column that has settings, "rows": [[{"value": v, "type": t, "number_format": f}
... 24 cells ...], ...]} where type is openpyxl's data type ("s" string,
"n" number, "f" formula, ...) and an empty cell has value null.
"""
import json
import sys

import openpyxl


def main():
    workbook = openpyxl.load_workbook(sys.argv[1])
    sheet = workbook.worksheets[0]
    columns = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.min is None:
            continue
        for index in range(dimension.min, dimension.max + 1):
            columns[str(index)] = {
                "width": dimension.width,
                "number_format": dimension.number_format,
            }
    rows = []
    for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, min_col=1, max_col=24):
        rows.append([{"value": cell.value, "type": cell.data_type, "number_format": cell.number_format}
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
