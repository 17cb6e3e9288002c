#!/usr/bin/python3
"""Writes the workbooks of the by-turns workbook comparison (by_turns.sh).

    make_workbooks.py <folder> [--max10]

- large6_PLT.xls: six sheets of 30,000 rows x 8 cells (4 numbers, 4 texts
  a row; one text unique to its row in its sheet, three from lists of a few
  hundred, so the shared-string table holds about 31,000 texts), about 24 MB;
- rows65536_PLT.xls: one sheet of 65,536 rows x 13 cells shaped like
  supplier ratings (match code, site, trade, two dates as texts, the user,
  five marks and their mean as numbers, a remark), the format's most rows,
  about 13 MB;
- rating1000_PLT.xls: the 1,000-row rating workbook of bench/rating_bench.cpp;
- max10_PLT.xls (with --max10): ten sheets of the format's largest size,
  each a text in A1 and a number in IV65536 and nothing between.

A workbook already in the folder is kept (they take a while to write).
"""

import os
import sys

import xlwt

TRADES = ["Maurer", "Zimmerer", "Dachdecker", "Elektriker", "Installateur", "Fliesenleger",
          "Maler", "Tischler", "Gerüstbauer", "Schlosser", "Spengler", "Estrichleger",
          "Bodenleger", "Glaser", "Baumeister", "Erdbau", "Trockenbau", "Fassade"]
UNITS = ["m2", "m3", "lfm", "Stk", "psch", "h", "kg", "t"]


def large6(path):
    book = xlwt.Workbook(encoding="utf-8")
    for s in range(6):
        sheet = book.add_sheet("Blatt%d" % (s + 1))
        for r in range(30000):
            row = sheet.row(r)
            row.write(0, r + 1)                                        # position
            row.write(1, "Pos. %05d" % r)                              # unique in its sheet
            row.write(2, round((r % 997) * 1.25 + 0.5, 2))             # quantity
            row.write(3, UNITS[r % len(UNITS)])
            row.write(4, round(10 + (r * 37 % 5000) / 7.0, 2))         # unit price
            row.write(5, "%s Baustelle %03d" % (TRADES[r % len(TRADES)], r % 300))
            row.write(6, int((r % 997) * 1.25 * (10 + (r * 37 % 5000) / 7.0)))  # total, whole euros
            row.write(7, "Bemerkung %d zur Ausführung" % (r % 400))
            if r % 1000 == 999:
                sheet.flush_row_data()
    book.save(path)


def rows65536(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Beurteilungen")
    for r in range(65536):
        row = sheet.row(r)
        row.write(0, "K%05d" % (r % 20000))
        row.write(1, "Baustelle %03d" % (r % 500))
        row.write(2, TRADES[r % len(TRADES)])
        row.write(3, "%02d.%02d.%04d" % (r % 28 + 1, r % 12 + 1, 2020 + r % 6))
        row.write(4, "%02d.%02d.%04d" % ((r + 9) % 28 + 1, (r + 3) % 12 + 1, 2020 + r % 6))
        row.write(5, ["anna", "bert", "carla", "dieter"][r % 4])
        marks = [1 + (r * (k + 3)) % 5 + (r % 3) / 5.0 for k in range(5)]
        for k, m in enumerate(marks):
            row.write(6 + k, m)
        row.write(11, round(sum(marks) / 5.0, 2))
        row.write(12, "Text der Beurteilung %d" % r)
        if r % 1000 == 999:
            sheet.flush_row_data()
    book.save(path)


def rating1000(path):
    # As bench/rating_bench.cpp writes it.
    b = xlwt.Workbook()
    s = b.add_sheet('Beurteilungen')
    for r in range(1000):
        s.write(r, 0, 'Z%05d' % r); s.write(r, 1, 'Baustelle'); s.write(r, 2, 'Maurer')
        s.write(r, 7, 'anna'); s.write(r, 13, 2.6); s.write(r, 14, 3); s.write(r, 23, 2.45)
        s.write(r, 24, 'Text der Beurteilung %d' % r)
    b.save(path)


def max10(path):
    book = xlwt.Workbook()
    for s in range(10):
        sheet = book.add_sheet("Blatt%d" % (s + 1))
        sheet.write(0, 0, "Anfang %d" % (s + 1))
        sheet.write(65535, 255, s + 0.5)
    book.save(path)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    books = [("large6_PLT.xls", large6), ("rows65536_PLT.xls", rows65536), ("rating1000_PLT.xls", rating1000)]
    if "--max10" in sys.argv[2:]:
        books.append(("max10_PLT.xls", max10))
    for name, make in books:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            continue
        make(path + ".part")
        os.rename(path + ".part", path)
        print("%s %d bytes" % (name, os.path.getsize(path)))


if __name__ == "__main__":
    main()
