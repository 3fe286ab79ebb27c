#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes ostrel-ics_<version>_<arch>.deb with
# every installed file under /usr, dependencies computed from the binaries
# (the libraries loaded only when needed are recommendations, not
# dependencies), a user unit that starts /usr/bin/ostrel_ics, and no lintian
# error. As root, apt also finds every dependency installable.
#   package_test.sh <build dir> <version> <desktop id>
set -euo pipefail
build=$1 version=$2 desktop_id=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xvfb.sh"
source "$here/../window/helpers.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

start_scratch
arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.txt" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.txt")"
deb=$work/ostrel-ics_${version}_${arch}.deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work")"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's#^\./##' >"$work/files.txt"
for path in usr/bin/ostrel_ics usr/libexec/ostrel-ics/ostrel_demo_server \
  "usr/share/applications/$desktop_id.desktop" "usr/share/metainfo/$desktop_id.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$desktop_id.svg" \
  usr/share/systemd/user/ostrel-ics-headless@.service \
  usr/share/doc/ostrel-ics/copyright usr/share/doc/ostrel-ics/changelog.gz; do
  grep -qx "$path" "$work/files.txt" || fail "$path is not in the package"
done
if grep -v '^usr/' "$work/files.txt" | grep -v '^$' | grep .; then
  fail "files outside /usr"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsodium23 libsqlite3-0; do
  [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] ||
    fail "Depends lacks $lib: $depends"
done
for optional in libcurl libsecret libsystemd; do
  [[ $depends != *"$optional"* ]] || fail "Depends names $optional, which is loaded only when needed"
done

mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
grep -q '^ExecStart=/usr/bin/ostrel_ics ' "$work/tree/usr/share/systemd/user/ostrel-ics-headless@.service" ||
  fail "the unit does not start /usr/bin/ostrel_ics"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.txt")"
grep '^W: ' "$work/lintian.txt" || true

if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
  apt-get -s -qq install "$deb" >"$work/apt.txt" 2>&1 || fail "apt cannot install it: $(cat "$work/apt.txt")"
fi
echo "ok  $(basename "$deb"): $(wc -l <"$work/files.txt") paths, Depends: $depends"
