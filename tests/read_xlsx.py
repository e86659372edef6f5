"""Prints an XLSX workbook as openpyxl reads it, for tst_reportfiles: one line
per non-empty cell, "sheet<TAB>cell<TAB>type<TAB>value", where type is
openpyxl's data type (s text, n number, d date, f formula); then each shared
text as a spreadsheet shows it, "shown<TAB>text", its "_xHHHH_" escapes
decoded as the file format says (openpyxl decodes only some). A backslash, a
tab and a line break in a value are written as \\, \\t and \\n."""
import re
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

import openpyxl


def line(value):
    return str(value).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


book = openpyxl.load_workbook(sys.argv[1])
print("sheets\t" + "\t".join(book.sheetnames))
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value.isoformat(sep=" ") if cell.data_type == "d" else cell.value
            print(f"{sheet.title}\t{cell.coordinate}\t{cell.data_type}\t{line(value)}")

main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
escaped = re.compile("_x([0-9A-Fa-f]{4})_")
with zipfile.ZipFile(sys.argv[1]) as archive:
    shared = ElementTree.fromstring(archive.read("xl/sharedStrings.xml"))
for item in shared.iter(main + "si"):
    text = "".join(t.text or "" for t in item.iter(main + "t"))
    print("shown\t" + line(escaped.sub(lambda m: chr(int(m.group(1), 16)), text)))
