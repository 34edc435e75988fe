#!/usr/bin/python3
"""Enciphers the name lists of tools/TravelCities.txt into res/Res/: each
[Name] section becomes Name.txt, its entries as GBK lines (CR LF), enciphered
with the travel-list pass phrase by the datacipher tool.

Run from the repository root, with the datacipher tool of a build:
tools/MakeTravelLists.py build/test/tools/datacipher
"""
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.join("tools", "TravelCities.txt")
OUT = os.path.join("res", "Res")


def sections(lines):
    """{name: [entry, ...]} of the file's sections, comments and blank lines left out."""
    lists, current = {}, None
    for line in lines:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = lists.setdefault(line[1:-1], [])
        elif current is None or "--" not in line:
            sys.exit("%s: not an entry of a list: %s" % (SOURCE, line))
        else:
            current.append(line)
    return lists


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(SOURCE, encoding="utf-8") as source:
        lists = sections(source)
    with tempfile.TemporaryDirectory() as work:
        for name, entries in lists.items():
            plain = os.path.join(work, name + ".txt")
            with open(plain, "wb") as out:
                out.write("\r\n".join(entries).encode("gbk") + b"\r\n")
            subprocess.run([sys.argv[1], "encrypt", "travel-list", plain, os.path.join(OUT, name + ".txt")],
                           check=True)


if __name__ == "__main__":
    main()
