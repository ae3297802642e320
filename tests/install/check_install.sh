#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a Linux desktop reads from it.
#   check_install.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
type=application/x-setvordane2022.document
icon=application-x-setvordane2022.document

for program in set_vordane2022 vordanectl vordane-devsim; do
  [[ -x "$prefix/bin/$program" ]] || fail "$program is not installed"
done
for file in share/applications/setvordane2022.desktop share/mime/packages/setvordane2022.xml \
    share/icons/hicolor/scalable/apps/setvordane2022.svg \
    "share/icons/hicolor/scalable/mimetypes/$icon.svg" lib/udev/rules.d/60-vordane-device.rules; do
  [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done

# The icons and the type are well-formed XML; the desktop entry passes the desktop's own validator.
xmllint --noout "$prefix/share/mime/packages/setvordane2022.xml" "$prefix"/share/icons/hicolor/scalable/*/*.svg
desktop-file-validate "$prefix/share/applications/setvordane2022.desktop"

# The install rebuilt the prefix's caches: the file manager maps the extension to the type, the type to
# its name and icon, and the type to the program.
grep -qx "50:$type:\*\.vrx2022" "$prefix/share/mime/globs2" || fail "globs2 does not map *.vrx2022"
grep -q "<comment>set_vordane2022.Document</comment>" "$prefix/share/mime/$type.xml" || fail "type name missing"
grep -qx "$type:$icon" "$prefix/share/mime/icons" 2>/dev/null ||
  grep -q "<icon name=\"$icon\"" "$prefix/share/mime/$type.xml" || fail "type icon missing"
grep -qx "$type=setvordane2022.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
  fail "mimeinfo.cache does not offer the program for the type"
grep -qx "MimeType=$type;" "$prefix/share/applications/setvordane2022.desktop" || fail "desktop entry type"
grep -q 'ATTRS{idVendor}=="0c2b", ATTRS{idProduct}=="08a0", TAG+="uaccess"' \
  "$prefix/lib/udev/rules.d/60-vordane-device.rules" || fail "udev rule"

# The installed command-line tool runs.
data=$(cd "$(dirname "${BASH_SOURCE[0]}")/../data" && pwd)
"$prefix/bin/vordanectl" show "$data/worked_example.vrx2022" >/dev/null
echo "installed into $prefix"
