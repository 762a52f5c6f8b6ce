#!/usr/bin/env python3
"""Checks that every table of the repository's Markdown pages renders.

    check-markdown-tables.py REPOSITORY   every *.md under it (build/ and
                                          hidden folders left out)
    check-markdown-tables.py --self-test  the checker against its own cases

A table, as GitHub renders it: a header row, a delimiter row (`---`,
`:--`, `--:` or `:-:` in each cell) with as many cells, then body rows,
up to the first blank line. Held here: every body row has the header's
number of cells (an unescaped `|` splits a cell, inside backticks too, so
a row with one more cell loses its last one), every line that starts
with `|` belongs to a table (a blank line in the middle of a table ends
it, and the rows after it show as a paragraph of pipes: one fault for
the run, at its first row), and a table
ends at a blank line (a line of text right below it becomes a row).
Lines of fenced code blocks are left alone. Each fault is printed as
`file:line: what`; the exit status is 1 when there is one.
"""
import os
import re
import sys

DELIMITER_CELL = re.compile(r"^\s*:?-+:?\s*$")
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
# Lines that start a block of their own and so end a table above them.
BLOCK_START = re.compile(r"^ {0,3}(#|>|[-*+] |\d+[.)] |`{3}|~{3})")


def cells_of(line):
    """The cells of a table row: split at each `|` not escaped by `\\`,
    without the empty cells outside a leading or trailing pipe."""
    cells = re.split(r"(?<!\\)\|", line.strip())
    if cells and cells[0].strip() == "":
        cells = cells[1:]
    if cells and cells[-1].strip() == "" and line.rstrip().endswith("|"):
        cells = cells[:-1]
    return cells


def is_row(line):
    return line.lstrip(" ").startswith("|") and len(line) - len(line.lstrip(" ")) < 4


def faults_in(lines):
    """(line number from 1, what) for each table that breaks."""
    faults = []
    fence = None
    table_cells = None  # the header's cell count while inside a table
    delimiter_at = None  # the delimiter row below a header, passed over
    for index, line in enumerate(lines):
        number = index + 1
        if index == delimiter_at:
            continue
        opening = FENCE.match(line)
        if fence:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
            continue
        if table_cells is not None:
            if line.strip() == "":
                table_cells = None
                continue
            if is_row(line):
                count = len(cells_of(line))
                if count != table_cells:
                    faults.append((number, f"a row of {count} cells in a table of {table_cells}"))
                continue
            table_cells = None
            if not BLOCK_START.match(line):
                faults.append((number, "text right below a table joins it as a row: leave a blank line"))
        if opening:
            fence = opening.group(1)
            continue
        if not is_row(line):
            continue
        following = lines[index + 1] if index + 1 < len(lines) else ""
        delimiter = cells_of(following) if is_row(following) else []
        if delimiter and all(DELIMITER_CELL.match(cell) for cell in delimiter):
            header = len(cells_of(line))
            if header != len(delimiter):
                faults.append((number, f"a header of {header} cells over a delimiter row of {len(delimiter)}"))
            table_cells = header
            delimiter_at = index + 1
            continue
        if index > 0 and is_row(lines[index - 1]):
            continue  # one fault for a run of rows outside a table, at its first
        if index > 1 and lines[index - 1].strip() == "" and is_row(lines[index - 2]):
            faults.append((number, "rows after a blank line: the table above ends at the blank line"))
        else:
            faults.append((number, "rows with no header and delimiter row above them"))
    return faults


def markdown_pages(repository):
    for folder, subfolders, files in os.walk(repository):
        subfolders[:] = sorted(s for s in subfolders if not s.startswith(".")
                               and not (folder == repository and s.startswith("build")))
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def check(repository):
    faults = 0
    pages = list(markdown_pages(repository))
    for page in pages:
        with open(page, encoding="utf-8") as file:
            lines = file.read().split("\n")
        for number, what in faults_in(lines):
            print(f"{os.path.relpath(page, repository)}:{number}: {what}")
            faults += 1
    print(f"check-markdown-tables: {len(pages)} pages, {faults} broken table lines")
    return 1 if faults else 0


GOOD = "| A | B |\n|---|:-:|\n| 1 | 2 |\n"
SELF_TEST_CASES = [
    # (what, page, the line numbers at fault)
    ("a table", GOOD, []),
    ("two tables a blank line apart", GOOD + "\n" + GOOD, []),
    ("a table after a paragraph line", "Text\n" + GOOD, []),
    ("an escaped pipe in a cell", "| A | B |\n|---|---|\n| `a\\|b` | 2 |\n", []),
    ("a fenced block of pipes", "```\n| a |\n| b | c |\n```\n", []),
    ("a heading right below a table", GOOD + "## Next\n", []),
    ("a blank line inside a table", GOOD + "\n| 3 | 4 |\n| 5 | 6 |\n", [5]),
    ("a pipe inside backticks", "| A | B |\n|---|---|\n| `a|b` | 2 |\n", [3]),
    ("a row one cell short", "| A | B |\n|---|---|\n| 1 |\n", [3]),
    ("no delimiter row", "| A | B |\n| 1 | 2 |\n", [1]),
    ("a delimiter row of other width", "| A | B |\n|---|\n| 1 | 2 |\n", [1]),
    ("text right below a table", GOOD + "More text\n", [4]),
]


def self_test():
    failed = 0
    for what, page, expected in SELF_TEST_CASES:
        found = [number for number, _ in faults_in(page.split("\n"))]
        if found != expected:
            print(f"self-test: {what}: faults at lines {found}, expected {expected}")
            failed += 1
    print(f"check-markdown-tables self-test: {len(SELF_TEST_CASES) - failed} of {len(SELF_TEST_CASES)} cases")
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(os.path.abspath(sys.argv[1])))
