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


def fuzz_corpus(folder="../rating_workbook_fuzz"):
    """The replay corpus of fuzz/rating_workbook_fuzz.cpp: the fixtures,
    truncated and mutated copies, a sheet with the largest dimensions, and
    foreign bytes."""
    import os
    import random
    os.makedirs(folder, exist_ok=True)
    whole = open("Bewertung_PLT.xls", "rb").read()
    book = xlwt.Workbook()
    sheet = book.add_sheet("Gross")
    sheet.write(0, 0, "Anfang")
    sheet.write(65535, 255, 1.5)
    book.save(os.path.join(folder, "huge.xls"))
    files = {"fixture.xls": whole, "empty.xls": b"", "text.xls": "Kein Arbeitsblatt\r\n".encode() * 40,
             "cut_512.xls": whole[:512], "cut_3000.xls": whole[:3000], "cut_last.xls": whole[:-7]}
    rng = random.Random(30)
    for n in range(6):
        b = bytearray(whole)
        for _ in range(8 + 4 * n):
            b[rng.randrange(512, len(b))] = rng.randrange(256)
        files["mutated_%d.xls" % n] = bytes(b)
    for name, data in files.items():
        open(os.path.join(folder, name), "wb").write(data)


fuzz_corpus()
