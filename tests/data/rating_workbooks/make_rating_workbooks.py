#!/usr/bin/python3
"""Writes the rating workbooks of the exchange tests with xlwt (python3-xlwt).

Run from this folder: /usr/bin/python3 make_rating_workbooks.py
The generated .xls files are kept in the tree beside this script.
"""
import datetime
import xlwt

DATE = xlwt.easyxf(num_format_str="DD.MM.YYYY")


def rating_rows():
    # Columns 1-25: match code, site, trade, four staff names, entered by and
    # on, second user and day, last change by and on, ten marks, total, text.
    return [
        ["mayer", "Baustelle Nord", "Maurer", "Sub Bauleiter", "Sub Polier", "Eigener BL", "Eigener OBL",
         "anna", datetime.date(2024, 3, 1), "bert", datetime.date(2024, 3, 2), "carl", datetime.date(2024, 3, 4),
         2.6, 2, 4, None, None, None, None, None, None, 1, 2.45, "Gute Arbeit, pünktlich"],
        ["HUBER", "Baustelle Süd", "Elektro", "", "", "", "", "dora", datetime.date(2023, 12, 24), "", None,
         "", None, 1, None, None, None, None, None, None, None, None, None, 1, ""],
        ["", "ohne Code", "wird", "übersprungen"],
        ["   ", "nur Leerzeichen"],
    ]


def write(path, rows, sheets=("Beurteilungen",)):
    book = xlwt.Workbook(encoding="utf-8")
    for i, name in enumerate(sheets):
        sheet = book.add_sheet(name)
        if i:
            sheet.write(0, 0, "anderes Blatt")
            continue
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value is None:
                    continue
                if isinstance(value, datetime.date):
                    sheet.write(r, c, value, DATE)
                else:
                    sheet.write(r, c, value)
    book.save(path)


write("Bewertung_PLT.xls", rating_rows(), ("Beurteilungen", "Zweites"))
write("Klein_plt.xls", rating_rows())
