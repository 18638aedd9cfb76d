#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it as a packager would: its control
# fields, the files it carries, and lintian without errors.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

fail() {
  echo "check_package: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log" >&2
  fail "cpack failed"
}
debs=("$out"/shoulu_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single shoulu_*.deb in $out"
deb=${debs[0]}

info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == shoulu ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# zenity and xdg-utils by hand; the libraries the program links, found by dpkg-shlibdeps.
for needed in zenity xdg-utils libc6 libcurl4 libcairo2 libx11-6 libxlsxwriter; do
  [[ ",$depends" == *", $needed"* || $depends == "$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ -n $(field Description) ]] || fail "no Description"$'\n'"$info"

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
icons=()
for size in 16 22 24 32 48 64 128 256; do
  icons+=("./usr/share/icons/hicolor/${size}x${size}/apps/shoulu.png")
done
for path in ./usr/bin/shoulu ./usr/share/applications/shoulu.desktop "${icons[@]}" \
  ./usr/share/doc/shoulu/index.html ./usr/share/doc/shoulu/copyright \
  ./usr/share/doc/shoulu/changelog.gz ./usr/share/man/man1/shoulu.1.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
if grep -v '^\./usr/' <<<"$contents" | grep -qv '^\./$'; then
  fail "files outside /usr: $(grep -v '^\./usr/' <<<"$contents")"
fi

# The program in the package runs and tells its version without a display.
dpkg-deb --extract "$deb" "$out/root"
version=$(env -u DISPLAY "$out/root/usr/bin/shoulu" --version)
[[ $version == "shoulu $(field Version)" ]] || fail "--version says '$version'"

# Lintian refuses to judge as root unless told it may; errors fail, warnings are shown.
lintian_out=$(lintian --allow-root --fail-on error "$deb" 2>&1) || {
  echo "$lintian_out" >&2
  fail "lintian found errors"
}
[[ -z $lintian_out ]] || echo "$lintian_out"
echo "check_package: $(basename "$deb") is sound"
