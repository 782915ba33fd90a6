#!/usr/bin/python3
"""Finishes what wixl leaves undone in the installer package (scripts/msi.sh).

  finish-msi.py codepage TEXT...
      prints the Windows code page the package's database is written in: 0
      (neutral) for ASCII, else the first ANSI code page that holds every
      TEXT; exits 1 with the reason when none does.
  finish-msi.py launcher EXE ICO
      writes the launcher's icon group as an .ico file and prints its file
      version and language (from its version resource).
  finish-msi.py finish MSI --time T --upgrade-code GUID --codepage CP
                [--file-version FILE=VERSION,LANGUAGE]...
                [--replace PLACEHOLDER=TEXT]...
      rewrites the package in place: the placeholders by their text (wixl
      cannot write text outside ASCII), names that are not 8.3 as short|long,
      the launcher's version, the upgrade row that takes in the fourth field,
      INSTALLDIR as a secure property, the summary's times; then derives the
      product code from everything in the package and the package code from
      the package itself. Prints both codes.

Debian's python3 (with python3-olefile); msitools' msiinfo and msibuild.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import uuid

import olefile

ZERO_CODE = "00000000-0000-0000-0000-000000000000"
# Windows' ANSI code pages, Western first: the database holds its strings in
# one of them, and Windows Installer converts them to Unicode with it.
ANSI_CODEPAGES = (1252, 1250, 1251, 1253, 1254, 1257, 1255, 1256, 1258, 874, 932, 936, 949, 950)


def die(message):
    sys.exit("finish-msi.py: " + message)


def choose_codepage(texts):
    if all(text.isascii() for text in texts):
        return 0
    for codepage in ANSI_CODEPAGES:
        try:
            for text in texts:
                text.encode("cp%d" % codepage)
            return codepage
        except UnicodeEncodeError:
            continue
    return None


# --- the launcher's resources -------------------------------------------------

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            die("the launcher is not a Windows program")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            die("the launcher is not a Windows program")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<8xIIII", data, table + 40 * i)
            self.sections.append((rva, max(size, raw_size), raw))
        if not self.resource_rva:
            die("the launcher has no resources")

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        die("a resource lies outside the launcher's sections")

    def _entries(self, directory):
        """(id, is_directory, offset relative to the resource section) of a directory."""
        at = self.offset(self.resource_rva) + directory
        named, numbered = struct.unpack_from("<12xHH", self.data, at)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), bool(target & 0x80000000), target & 0x7FFFFFFF

    def resources(self, kind):
        """{id: bytes} of the resources of a numbered type, the first language of each."""
        found = {}
        for type_id, _, types in self._entries(0):
            if type_id != kind:
                continue
            for res_id, is_dir, languages in self._entries(types):
                if res_id is None or not is_dir:
                    continue
                for _, _, leaf in self._entries(languages):
                    rva, size = struct.unpack_from("<II", self.data, self.offset(self.resource_rva) + leaf)
                    start = self.offset(rva)
                    found[res_id] = self.data[start:start + size]
                    break
        return found

    def first_named_or_numbered(self, kind):
        """The first resource of a type, named or numbered (an icon group is usually named)."""
        for type_id, _, types in self._entries(0):
            if type_id != kind:
                continue
            for _, is_dir, languages in self._entries(types):
                if not is_dir:
                    continue
                for _, _, leaf in self._entries(languages):
                    rva, size = struct.unpack_from("<II", self.data, self.offset(self.resource_rva) + leaf)
                    start = self.offset(rva)
                    return self.data[start:start + size]
        return None


def icon_file(pe):
    """The first icon group (the one Windows shows for the program) as an .ico file."""
    group = pe.first_named_or_numbered(RT_GROUP_ICON)
    if group is None:
        die("the launcher has no icon group")
    icons = pe.resources(RT_ICON)
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    if reserved != 0 or kind != 1 or count == 0 or len(group) < 6 + 14 * count:
        die("the launcher's icon group is malformed")
    header = struct.pack("<HHH", 0, 1, count)
    entries, images = b"", b""
    offset = 6 + 16 * count
    for i in range(count):
        fields = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        image = icons.get(fields[7])
        if image is None:
            die("the launcher's icon group names icon %d, which it does not hold" % fields[7])
        entries += struct.pack("<BBBBHHII", *fields[:6], len(image), offset)
        images += image
        offset += len(image)
    return header + entries + images


def file_version(pe):
    """("a.b.c.d", "language") from the version resource's fixed part and its translation."""
    versions = pe.resources(RT_VERSION)
    if not versions:
        die("the launcher has no version resource")
    data = next(iter(versions.values()))
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        die("the launcher's version resource has no fixed part")
    ms, ls = struct.unpack_from("<II", data, at + 8)
    version = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    language = ""
    key = "Translation".encode("utf-16-le") + b"\0\0"
    at = data.find(key)
    if at >= 0:
        at = (at + len(key) + 3) & ~3
        language = str(struct.unpack_from("<H", data, at)[0])
    return version, language


# --- tables ------------------------------------------------------------------

SHORT_CHARS = re.compile(r"^[A-Za-z0-9!#$%&'()\-@^_`{}~]+$")


def is_short_name(name):
    stem, dot, extension = name.partition(".")
    return (0 < len(stem) <= 8 and SHORT_CHARS.match(stem) is not None and
            (not dot or (0 < len(extension) <= 3 and SHORT_CHARS.match(extension) is not None)))


def short_long(name):
    """A name as Windows Installer's Filename type wants it: 8.3 alone, or short|long."""
    if "|" in name or is_short_name(name):
        return name
    stem, _, extension = name.rpartition(".") if "." in name else (name, "", "")
    keep = lambda text: "".join(c for c in text.upper() if c.isascii() and SHORT_CHARS.match(c))
    # Two hex digits of the long name, so that names alike (Velmor Alpha,
    # Velmor Beta) seldom share a short one.
    short = (keep(stem)[:4] or "NAME") + hashlib.sha256(name.encode("utf-8")).hexdigest()[:2].upper() + "~1"
    if keep(extension):
        short += "." + keep(extension)[:3]
    return short + "|" + name


class Table:
    """A table as msiinfo exports it: three header lines, then rows of tab-separated cells."""

    def __init__(self, database, name, work):
        self.name, self.path = name, os.path.join(work, name + ".idt")
        text = subprocess.run(["msiinfo", "export", os.path.abspath(database), name], check=True,
                              capture_output=True, cwd=work).stdout
        lines = text.decode("utf-8").split("\r\n")
        if lines and lines[-1] == "":
            lines.pop()
        self.header, self.rows = lines[:3], [line.split("\t") for line in lines[3:]]
        self.columns = self.header[0].split("\t")

    def column(self, name):
        return self.columns.index(name)

    def write(self, encoding="utf-8"):
        with open(self.path, "wb") as out:
            out.write("".join(line + "\r\n" for line in self.header + ["\t".join(r) for r in self.rows])
                      .encode(encoding))


def msibuild(database, *idt):
    for path in idt:
        subprocess.run(["msibuild", os.path.basename(database), "-i", path], check=True,
                       cwd=os.path.dirname(os.path.abspath(database)))


def set_summary(path, unix_time, code):
    """Both times from unix_time and the package code, in place (same sizes)."""
    name = "\x05SummaryInformation"
    ole = olefile.OleFileIO(path, write_mode=True)
    data = bytearray(ole.openstream(name).read())
    section = struct.unpack_from("<I", data, 44)[0]
    count = struct.unpack_from("<I", data, section + 4)[0]
    filetime = (unix_time + 11644473600) * 10000000
    seen = set()
    for i in range(count):
        pid, offset = struct.unpack_from("<II", data, section + 8 + 8 * i)
        at = section + offset
        kind = struct.unpack_from("<I", data, at)[0]
        if pid in (12, 13):  # created, last saved: VT_FILETIME
            assert kind == 64, kind
            struct.pack_into("<Q", data, at + 4, filetime)
            seen.add(pid)
        elif pid == 9:  # the package code: VT_LPSTR "{GUID}" and its null
            assert kind == 30, kind
            size = struct.unpack_from("<I", data, at + 4)[0]
            text = ("{%s}" % code).encode("ascii") + b"\0"
            assert size == len(text), size
            data[at + 8:at + 8 + size] = text
            seen.add(pid)
    if seen != {9, 12, 13}:
        die("summary information without package code or times: %s" % sorted(seen))
    ole.write_stream(name, bytes(data))
    ole.close()


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def finish(args):
    database = args.pop(0)
    options = {"--time": None, "--upgrade-code": None, "--codepage": None}
    replace, versions = [], {}
    while args:
        option, value = args.pop(0), args.pop(0)
        if option == "--replace":
            replace.append(tuple(value.split("=", 1)))
        elif option == "--file-version":
            file_id, _, rest = value.partition("=")
            versions[file_id] = rest.split(",")
        elif option in options:
            options[option] = value
        else:
            die("unknown option " + option)
    unix_time, codepage = int(options["--time"]), int(options["--codepage"])
    upgrade_code = uuid.UUID(options["--upgrade-code"])

    def substitute(cell):
        for placeholder, text in replace:
            cell = cell.replace(placeholder, text)
        return cell

    with tempfile.TemporaryDirectory() as work:
        imports = []
        if codepage:
            # First, so that the rows after it are stored in this code page.
            forced = os.path.join(work, "_ForceCodepage.idt")
            with open(forced, "wb") as out:
                out.write(b"\r\n\r\n%d\t_ForceCodepage\r\n" % codepage)
            imports.append(forced)
        tables = {name: Table(database, name, work) for name in
                  ("Property", "Directory", "Shortcut", "File", "Registry", "RegLocator", "LaunchCondition",
                   "Upgrade")}
        for table in tables.values():
            table.rows = [[substitute(cell) for cell in row] for row in table.rows]
        # Names that are not 8.3 as short|long: Windows Installer reads a
        # lone long name as an invalid short one.
        for table, column in (("Directory", "DefaultDir"), ("Shortcut", "Name"), ("File", "FileName")):
            at = tables[table].column(column)
            for row in tables[table].rows:
                if row[at] not in (".", "SourceDir"):
                    row[at] = short_long(row[at])
        file_table = tables["File"]
        for file_id, (version, language) in versions.items():
            rows = [row for row in file_table.rows if row[0] == file_id]
            if len(rows) != 1:
                die("no file %s in the package" % file_id)
            rows[0][file_table.column("Version")] = version
            rows[0][file_table.column("Language")] = language
        # wixl drops IncludeMaximum (512) from the row that finds the versions
        # to remove: without it a version that differs only in the fourth
        # field, or a rebuild at the same version, would be installed beside
        # the other. The downgrade check's row (OnlyDetect, 2) stays.
        upgrade = tables["Upgrade"]
        removing = [row for row in upgrade.rows if row[upgrade.column("ActionProperty")] == "WIX_UPGRADE_DETECTED"]
        if len(removing) != 1:
            die("found no upgrade row for older versions in the built package")
        attributes = upgrade.column("Attributes")
        removing[0][attributes] = str(int(removing[0][attributes]) | 512)
        # INSTALLDIR is given on the command line: it has to reach the
        # elevated part of an install that did not start elevated.
        properties = tables["Property"]
        secure = [row for row in properties.rows if row[0] == "SecureCustomProperties"]
        if len(secure) != 1:
            die("the package has no SecureCustomProperties")
        secure[0][1] = ";".join(sorted(set(secure[0][1].split(";")) | {"INSTALLDIR"}))
        for table in tables.values():
            table.write()
            imports.append(table.path)
        msibuild(database, *imports)

        # The summary, in the database's code page (msibuild copies its bytes
        # as they are).
        summary = Table(database, "_SummaryInformation", work)
        for row in summary.rows:
            if row[0] == "1" and codepage:
                row[1] = str(codepage)
            else:
                row[1] = substitute(row[1])
        summary.write("cp%d" % codepage if codepage else "ascii")
        msibuild(database, summary.path)

        # The product code from everything the package holds, read with the
        # codes as placeholders: any change of a file, a name, a version or a
        # link makes another product, which the Upgrade row then replaces.
        def product_code_is(code):
            for row in properties.rows:
                if row[0] == "ProductCode":
                    row[1] = "{%s}" % code
            properties.write()
            msibuild(database, properties.path)

        product_code_is(ZERO_CODE)
        set_summary(database, unix_time, ZERO_CODE)
        product_code = str(uuid.uuid5(upgrade_code, "product " + digest(database))).upper()
        product_code_is(product_code)
        set_summary(database, unix_time, ZERO_CODE)
        package_code = str(uuid.uuid5(upgrade_code, "package " + digest(database))).upper()
        set_summary(database, unix_time, package_code)
    print(product_code, package_code)


def main():
    if len(sys.argv) < 2:
        die("usage: finish-msi.py codepage|launcher|finish ...")
    command, args = sys.argv[1], sys.argv[2:]
    if command == "codepage":
        codepage = choose_codepage(args)
        if codepage is None:
            die("no Windows code page holds all of: " + ", ".join(args))
        print(codepage)
    elif command == "launcher" and len(args) == 2:
        with open(args[0], "rb") as f:
            pe = Pe(f.read())
        with open(args[1], "wb") as out:
            out.write(icon_file(pe))
        print(*file_version(pe))
    elif command == "finish" and args:
        finish(args)
    else:
        die("usage: finish-msi.py codepage|launcher|finish ...")


if __name__ == "__main__":
    main()
