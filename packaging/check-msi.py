#!/usr/bin/python3
"""check-msi.py PACKAGE.msi...

Checks Windows Installer's rules on the tables of built packages, the ones
that matter for these packages and that Wine's msiexec does not enforce (no
validation suite runs on Linux). Each broken rule prints one line
"RULE: what is wrong"; the exit status is 1 if any did.

For one package:
  codes            product, upgrade, package and component codes are
                   {GUID}s in upper case; the version fits 255.255.65535.65535
  component-codes  no component code twice
  key-paths        every component has a key path of its own: a file or a
                   registry value of that component, as its attributes say
  shortcut         a shortcut belongs to the component of the file it starts,
                   so that it comes and goes with that file
  file-names       file, folder and shortcut names are 8.3 or short|long
  upgrade          the Upgrade rows are this product's: one row removes every
                   older version up to this one included, one only detects
                   newer ones; RemoveExistingProducts between InstallValidate
                   and InstallInitialize
  secure-properties  the Upgrade rows' properties and INSTALLDIR are public
                   and in SecureCustomProperties, so that they reach the
                   elevated part of the install
  icon             ARPPRODUCTICON names an icon in .ico form
  file-version     the program a shortcut starts carries its version and
                   language
  codepage         text outside ASCII only in a database of an ANSI code
                   page, and the summary in that code page too (Windows
                   reads the summary's strings in the code page it names)
Across the packages given:
  product-code     two packages of one product code hold the same content
                   (Windows refuses a changed package under a known product
                   code with 1638)
  component-sharing  packages of different upgrade codes (different
                   products) share no component code
"""
import os
import re
import subprocess
import sys
import tempfile

GUID = re.compile(r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")
SHORT = re.compile(r"^[A-Za-z0-9!#$%&'()\-@^_`{}~]{1,8}(\.[A-Za-z0-9!#$%&'()\-@^_`{}~]{1,3})?$")
LONG_FORBIDDEN = re.compile(r'[\\/:*?"<>|\x00-\x1f]')
PUBLIC = re.compile(r"^[A-Z][A-Z0-9_.]*$")
# Windows' ANSI code pages, in which Windows Installer reads a database.
ANSI_CODEPAGES = (874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)
REGISTRY_KEY_PATH = 4
ONLY_DETECT, INCLUDE_MINIMUM, INCLUDE_MAXIMUM = 2, 256, 512


def export(path, name):
    """A table as msiinfo exports it: tables in UTF-8, the summary in its own
    code page's bytes; None if there is no such table."""
    # The export writes a table's binary streams into a folder of its name.
    with tempfile.TemporaryDirectory() as work:
        result = subprocess.run(["msiinfo", "export", os.path.abspath(path), name], capture_output=True, cwd=work)
    return result.stdout if result.returncode == 0 else None


def table(path, name):
    """The rows of a table as dictionaries (no table: no rows)."""
    data = export(path, name)
    if data is None:
        return []
    lines = data.decode("utf-8", "replace").split("\r\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


class Package:
    def __init__(self, path):
        self.path = path
        self.tables = {}
        self.properties = {row["Property"]: row["Value"] for row in self["Property"]}
        # The summary's values as bytes, in the code page its property 1 names.
        lines = (export(path, "_SummaryInformation") or b"").split(b"\r\n")[3:]
        self.summary = dict(line.split(b"\t", 1) for line in lines if b"\t" in line)
        self.package_code = self.summary.get(b"9", b"").decode("ascii", "replace")
        forced = (export(path, "_ForceCodepage") or b"").split(b"\r\n")
        self.codepage = int(forced[2].split(b"\t")[0]) if len(forced) > 2 and forced[2][:1].isdigit() else 0

    def __getitem__(self, name):
        if name not in self.tables:
            self.tables[name] = table(self.path, name)
        return self.tables[name]

    def stream(self, name):
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "stream")
            with open(out, "wb") as f:
                if subprocess.run(["msiinfo", "extract", self.path, name], stdout=f).returncode != 0:
                    return None
            with open(out, "rb") as f:
                return f.read()


def version_ok(text):
    fields = text.split(".")
    limits = (255, 255, 65535, 65535)
    return (0 < len(fields) <= 4 and all(f.isdigit() for f in fields) and
            all(int(f) <= limit for f, limit in zip(fields, limits)))


def check(package):
    """(rule, message) for each broken rule of one package."""
    faults = []
    fault = lambda rule, message: faults.append((rule, message))
    props = package.properties

    for name in ("ProductCode", "UpgradeCode"):
        if not GUID.match(props.get(name, "")):
            fault("codes", "%s %r is not an upper-case {GUID}" % (name, props.get(name)))
    if not GUID.match(package.package_code):
        fault("codes", "the package code %r is not an upper-case {GUID}" % package.package_code)
    if not version_ok(props.get("ProductVersion", "")):
        fault("codes", "ProductVersion %r is not N.N.N.N within 255.255.65535.65535" % props.get("ProductVersion"))
    components = package["Component"]
    for row in components:
        if not GUID.match(row["ComponentId"]):
            fault("codes", "component %s has the code %r" % (row["Component"], row["ComponentId"]))

    codes = [row["ComponentId"] for row in components]
    for code in sorted({c for c in codes if codes.count(c) > 1}):
        fault("component-codes", "the component code %s belongs to more than one component" % code)

    files = {row["File"]: row for row in package["File"]}
    registry = {row["Registry"]: row for row in package["Registry"]}
    key_paths = {}
    for row in components:
        key, name = row["KeyPath"], row["Component"]
        if not key:
            fault("key-paths", "component %s has no key path" % name)
            continue
        if int(row["Attributes"] or 0) & REGISTRY_KEY_PATH:
            owner = registry.get(key, {}).get("Component_")
        else:
            owner = files.get(key, {}).get("Component_")
        if owner != name:
            fault("key-paths", "component %s's key path %s is not one of its own %s" %
                  (name, key, "registry values" if int(row["Attributes"] or 0) & REGISTRY_KEY_PATH else "files"))
        if key in key_paths:
            fault("key-paths", "components %s and %s share the key path %s" % (key_paths[key], name, key))
        key_paths[key] = name

    for row in package["Shortcut"]:
        target = re.fullmatch(r"\[#(.+)\]", row["Target"])
        if row["Component_"] not in {c["Component"] for c in components}:
            fault("shortcut", "shortcut %s belongs to no component" % row["Shortcut"])
        elif target and files.get(target.group(1), {}).get("Component_") != row["Component_"]:
            fault("shortcut", "shortcut %s belongs to %s, not to the component of the file it starts (%s)" %
                  (row["Shortcut"], row["Component_"], target.group(1)))

    names = [("file " + r["File"], r["FileName"]) for r in files.values()]
    names += [("shortcut " + r["Shortcut"], r["Name"]) for r in package["Shortcut"]]
    for row in package["Directory"]:
        for part in row["DefaultDir"].split(":"):
            if part not in (".", "SourceDir"):
                names.append(("folder " + row["Directory"], part))
    for what, name in names:
        short, bar, long = name.partition("|")
        if not SHORT.match(short) or (bar and (not long or LONG_FORBIDDEN.search(long))):
            fault("file-names", "%s: %r is neither 8.3 nor short|long" % (what, name))

    upgrade = package["Upgrade"]
    version = props.get("ProductVersion")
    for row in upgrade:
        if row["UpgradeCode"] != props.get("UpgradeCode"):
            fault("upgrade", "an Upgrade row looks for %s, not this product's upgrade code" % row["UpgradeCode"])
    removing = [r for r in upgrade if not int(r["Attributes"]) & ONLY_DETECT]
    detecting = [r for r in upgrade if int(r["Attributes"]) & ONLY_DETECT]
    if len(removing) != 1 or removing[0]["VersionMin"] or removing[0]["VersionMax"] != version or \
            not int(removing[0]["Attributes"]) & INCLUDE_MAXIMUM:
        fault("upgrade", "no one row removes every version up to %s included: %s" % (version, removing))
    if len(detecting) != 1 or detecting[0]["VersionMin"] != version or detecting[0]["VersionMax"] or \
            int(detecting[0]["Attributes"]) & INCLUDE_MINIMUM:
        fault("upgrade", "no one row detects the versions after %s only: %s" % (version, detecting))
    sequence = {row["Action"]: int(row["Sequence"]) for row in package["InstallExecuteSequence"]}
    if not sequence.get("InstallValidate", 0) < sequence.get("RemoveExistingProducts", 0) < \
            sequence.get("InstallInitialize", 0):
        fault("upgrade", "RemoveExistingProducts is not between InstallValidate and InstallInitialize")

    secure = set(props.get("SecureCustomProperties", "").split(";"))
    for name in sorted({r["ActionProperty"] for r in upgrade} | {"INSTALLDIR"}):
        if not PUBLIC.match(name) or name not in secure:
            fault("secure-properties", "%s is not a public property in SecureCustomProperties" % name)

    icons = {row["Name"] for row in package["Icon"]}
    icon = props.get("ARPPRODUCTICON")
    if icon not in icons:
        fault("icon", "ARPPRODUCTICON %r names no icon" % icon)
    else:
        data = package.stream("Icon." + icon) or b""
        if not icon.lower().endswith(".ico") or data[:4] != b"\0\0\1\0":
            fault("icon", "the icon %s is not an .ico file (%d bytes, %r)" % (icon, len(data), data[:4]))

    for row in package["Shortcut"]:
        target = re.fullmatch(r"\[#(.+)\]", row["Target"])
        program = files.get(target.group(1)) if target else None
        if program and (not program["Version"] or not program["Language"]):
            fault("file-version", "%s, which shortcut %s starts, has no version or language" %
                  (program["File"], row["Shortcut"]))

    texts = [cell for name in ("Property", "Directory", "Shortcut", "Registry", "LaunchCondition")
             for row in package[name] for cell in row.values()]
    if not all(text.isascii() for text in texts) and package.codepage not in ANSI_CODEPAGES:
        fault("codepage", "text outside ASCII in a database of code page %d" % package.codepage)
    summary_codepage = int(package.summary.get(b"1", b"0"))
    if package.codepage and summary_codepage != package.codepage:
        fault("codepage", "the summary is in code page %d, the database in %d" % (summary_codepage, package.codepage))
    for pid, property in ((b"4", "Manufacturer"), (b"3", "ProductName")):
        try:
            text = package.summary.get(pid, b"").decode("cp%d" % summary_codepage if summary_codepage else "ascii")
        except (UnicodeDecodeError, LookupError):
            text = None
        if text is None or not text.startswith(props.get(property, "")):
            fault("codepage", "summary property %s %r does not read as %s %r in code page %d" %
                  (pid.decode(), package.summary.get(pid), property, props.get(property), summary_codepage))
    return faults


def check_together(packages):
    faults = []
    for i, a in enumerate(packages):
        for b in packages[i + 1:]:
            same_product = a.properties.get("UpgradeCode") == b.properties.get("UpgradeCode")
            if same_product and a.properties.get("ProductCode") == b.properties.get("ProductCode") and \
                    a.package_code != b.package_code:
                faults.append(("product-code", "%s and %s differ but share the product code %s" %
                               (a.path, b.path, a.properties.get("ProductCode"))))
            if not same_product:
                shared = {r["ComponentId"] for r in a["Component"]} & {r["ComponentId"] for r in b["Component"]}
                if shared:
                    faults.append(("component-sharing", "%s and %s are different products but share %s" %
                                   (a.path, b.path, ", ".join(sorted(shared)))))
    return faults


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit("usage: check-msi.py PACKAGE.msi...")
    packages = [Package(path) for path in sys.argv[1:]]
    faults = []
    for package in packages:
        faults += [(rule, "%s: %s" % (package.path, message)) for rule, message in check(package)]
    faults += check_together(packages)
    for rule, message in faults:
        print("%s: %s" % (rule, message))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
