#!/usr/bin/env bash
# Reads the headers of every built plug-in binary and checks the machine type, that exactly
# VSTPluginMain and main are exported, that the Windows DLLs import only system DLLs and carry
# the panel bitmaps as PNG resources 100, 101, 103 (US English, the bytes of the files in
# resources/), and that the Linux .so needs nothing beyond the C and C++ runtimes.
# Usage: inspect-binaries.sh LINUX_BUILD_DIR (the Windows trees are its siblings win32/, win64/).
set -uo pipefail
export LC_ALL=C  # sort order of the export lists
linux=$1
root=$(dirname "$linux")
resources=$(cd "$(dirname "$0")/../../resources" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Libraries the .so may need: the C and C++ runtimes.
runtime_sos='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-x86-64\.so\.2)$'

# The panel's resources as "TYPE/ID/LANGUAGE/SIZE", sorted.
expected_resources=$(for r in 100:q19_buttonled.png 101:q19knob60x3660.png 103:Q19.png; do
  echo "PNG/${r%%:*}/1033/$(stat -c %s "$resources/${r#*:}")"
done | sort | tr '\n' ' ')

# The leaves of a PE resource directory as objdump prints it: type, name and language
# entries nest by indentation, each leaf gives the size.
resource_leaves() {
  awk '
    function hex(h,   i, n) {
      n = 0; h = tolower(h)
      for (i = 1; i <= length(h); i++) n = n * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
      return n
    }
    /Resource Directory section/ { on = 1; next }
    !on { next }
    /^ *[0-9a-f]+ +Entry:/ {
      match($0, /^ *[0-9a-f]+ +/); depth = RLENGTH
      if ($0 ~ /Entry: name:/) { v = $0; sub(/.*\]: /, "", v); sub(/,.*/, "", v) }
      else { v = $0; sub(/.*ID: 0x/, "", v); sub(/,.*/, "", v); v = hex(v) }
      if (depth <= 6) type = v; else if (depth <= 8) name = v; else lang = v
      next
    }
    /Leaf:/ { s = $0; sub(/.*Size: 0x/, "", s); sub(/,.*/, "", s)
              print type "/" name "/" lang "/" hex(s) }
    /^ *String table starts/ { on = 0 }
  ' | sort | tr '\n' ' '
}

# DLLs a plug-in may import: the system's own.
system_dlls='^(KERNEL32|USER32|GDI32|MSVCRT|ADVAPI32|SHELL32|COMDLG32|COMCTL32|OLE32|OLEAUT32|WININET|MSIMG32|SHLWAPI|WS2_32|UCRTBASE|API-MS-WIN-[A-Z0-9-]+)\.DLL$'

check_dll() {  # file expected-architecture
  local dll=$1 arch=$2 info exports imports
  info=$(objdump -p "$dll" 2>&1) || { fail "$dll: objdump cannot read it"; return; }
  local format
  format=$(objdump -f "$dll" | sed -n 's/^architecture: \([^,]*\).*/\1/p')
  echo "$(basename "$dll") [$(basename "$(dirname "$(dirname "$dll")")")]: architecture $format"
  [ "$format" = "$arch" ] || fail "$dll: architecture $format, expected $arch"
  exports=$(printf '%s\n' "$info" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
  echo "  exports: $exports"
  [ "$exports" = "VSTPluginMain main " ] || fail "$dll: exports '$exports', expected exactly VSTPluginMain and main"
  imports=$(printf '%s\n' "$info" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
  echo "  imports: $imports"
  local d
  for d in $imports; do
    echo "$d" | tr '[:lower:]' '[:upper:]' | grep -Eq "$system_dlls" || fail "$dll: imports $d, not a system DLL"
  done
  local found
  found=$(printf '%s\n' "$info" | resource_leaves)
  echo "  resources: $found"
  [ "$found" = "$expected_resources" ] ||
    fail "$dll: resources '$found', expected '$expected_resources'"
}

check_so() {
  local so=$1 machine exports needed
  machine=$(readelf -h "$so" | sed -n 's/^\s*Machine:\s*//p')
  echo "$(basename "$so") [linux]: machine $machine"
  [ "$machine" = "Advanced Micro Devices X86-64" ] || fail "$so: machine $machine, expected x86-64"
  exports=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ')
  echo "  exports: $exports"
  [ "$exports" = "VSTPluginMain main " ] || fail "$so: exports '$exports', expected exactly VSTPluginMain and main"
  needed=$(readelf -d "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  echo "  needs: $needed"
  local d
  for d in $needed; do
    echo "$d" | grep -Eq "$runtime_sos" || fail "$so: needs $d, beyond the C and C++ runtimes"
  done
}

for voicing in Lum Dar; do
  so=$linux/plugins/ZORV_Q19_1.6_$voicing.so
  if [ -f "$so" ]; then check_so "$so"; else fail "$so is missing"; fi
done
for tree in win32:i386 win64:i386:x86-64; do
  name=${tree%%:*}
  arch=${tree#*:}
  dir=$root/$name/plugins
  if [ ! -d "$dir" ]; then
    fail "$dir is missing: build the $name tree beside $linux first (./run test builds all three)"
    continue
  fi
  for voicing in Lum Dar; do
    dll=$dir/ZORV_Q19_1.6_$voicing.dll
    if [ -f "$dll" ]; then check_dll "$dll" "$arch"; else fail "$dll is missing"; fi
  done
done

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all plug-in binaries pass"
