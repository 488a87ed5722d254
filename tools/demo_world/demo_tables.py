"""Reading the demo world's tables: tab-separated text, one row a line, blank
lines and lines starting with "#" passed over. Shared by the tests that start
the world."""


def read_table(path, columns):
    """The rows of a table as dicts keyed by the given column names."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.strip() and not line.startswith("#"):
                rows.append(dict(zip(columns, line.split("\t"))))
    return rows
