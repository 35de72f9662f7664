#!/bin/sh
# The Windows program's resources, read back from the program in the zip with
# Debian's tools (icoutils' wrestool and icotool, binutils' windres) as any
# resource viewer reads them:
#   resources_test.sh ZIP VERSION DESKTOP_ICON.png
# - its icon, Explorer's, holds each size from 16 to 256 pixels, and its
#   128-pixel picture is the desktop entry's icon, byte for byte;
# - its version information is the project's VERSION, as numbers and as text;
# - its manifest declares it aware of display scaling, per monitor and in the
#   older form, and names the Windows versions it runs on.
# Skips, saying why, where the zip or a tool is missing.
set -u
. "$(dirname "$0")/../support/skip.sh"
zip=$1 version=$2 desktop_icon=$3
for tool in unzip wrestool icotool x86_64-w64-mingw32-windres; do
    command -v "$tool" >/dev/null 2>&1 ||
        skip_test "$tool is missing (Debian: unzip icoutils binutils-mingw-w64-x86-64; PLUM_WINDOWS_TESTS=1 tools/build_windows.sh installs them)"
done
[ -f "$zip" ] || skip_test "no $zip (tools/build_windows.sh makes it)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
program=$(ls "$work"/*/plumvelderquisbanoth.exe)
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The icon: its group (type 14) as an .ico, the sizes it lists, and its 128-pixel picture.
wrestool -x -t 14 "$program" >"$work/icon.ico" 2>"$work/wrestool.log" || fail "no icon: $(cat "$work/wrestool.log")"
sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | tr '\n' ' ')
echo "icon sizes: $sizes"
[ "$sizes" = "16x16 20x20 24x24 32x32 40x40 48x48 64x64 96x96 128x128 256x256 " ] ||
    fail "the icon's sizes are $sizes, not 16 to 256 pixels"
# Each of its pictures is a resource of type 3 of its own, kept as the PNG file make_font wrote.
same_as_desktop_icon=false
for name in $(wrestool -l -t 3 "$program" | sed -n 's/.*--name=\([0-9]*\).*/\1/p'); do
    wrestool -x --raw -t 3 -n "$name" "$program" >"$work/picture.png" 2>/dev/null
    if cmp -s "$work/picture.png" "$desktop_icon"; then same_as_desktop_icon=true; fi
done
$same_as_desktop_icon || fail "no picture of the icon is the desktop entry's icon"

# The version: its numbers and its texts, in windres's reading.
x86_64-w64-mingw32-windres -i "$program" -O rc >"$work/resources.rc" 2>"$work/windres.log" ||
    fail "windres could not read the resources: $(cat "$work/windres.log")"
numbers=$(echo "$version" | tr '.' ',' | sed 's/,/, /g')
grep -q "^ FILEVERSION $numbers, 0\$" "$work/resources.rc" || fail "FILEVERSION is not $numbers, 0"
grep -q "^ PRODUCTVERSION $numbers, 0\$" "$work/resources.rc" || fail "PRODUCTVERSION is not $numbers, 0"
for field in FileVersion ProductVersion; do
    grep -q "VALUE \"$field\", \"$version\"\$" "$work/resources.rc" || fail "$field is not \"$version\""
done
for field in ProductName FileDescription LegalCopyright; do
    grep -q "VALUE \"$field\", \".\+\"\$" "$work/resources.rc" || fail "no $field"
done
grep 'VALUE "' "$work/resources.rc"

# The manifest: resource 1 of type 24, which Windows reads as the process starts.
wrestool -x --raw -t 24 -n 1 "$program" >"$work/manifest.xml" 2>/dev/null
[ -s "$work/manifest.xml" ] || fail "no manifest"
grep -q '<dpiAwareness[^>]*>PerMonitorV2, PerMonitor</dpiAwareness>' "$work/manifest.xml" ||
    fail "the manifest does not declare per-monitor awareness of display scaling"
grep -q '<dpiAware[^>]*>true/pm</dpiAware>' "$work/manifest.xml" || fail "the manifest lacks the older form, dpiAware"
grep -q 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' "$work/manifest.xml" ||
    fail "the manifest does not name Windows 10 and 11"
grep -q 'requestedExecutionLevel level="asInvoker"' "$work/manifest.xml" ||
    fail "the manifest does not ask to run as the player who starts it"
grep -E 'dpiAware|supportedOS' "$work/manifest.xml"

[ "$failures" -eq 0 ] || { echo "$failures of the program's resources are wrong"; exit 1; }
echo "the program's icon, version and manifest read back as built"
