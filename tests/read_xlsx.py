"""Prints an XLSX workbook as openpyxl reads it, for tst_reportfiles: one line
per non-empty cell, "sheet<TAB>cell<TAB>type<TAB>value", where type is
openpyxl's data type (s text, n number, d date, f formula)."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
print("sheets\t" + "\t".join(book.sheetnames))
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value.isoformat(sep=" ") if cell.data_type == "d" else cell.value
            text = str(value).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
            print(f"{sheet.title}\t{cell.coordinate}\t{cell.data_type}\t{text}")
