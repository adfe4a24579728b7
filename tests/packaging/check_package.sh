#!/usr/bin/env bash
# Installs the release build into a temporary prefix and checks what a desktop needs: the file set,
# the desktop entry and AppStream data, that the launcher started from another folder finds the
# data, and that the window's class is the one the entry names; that an install to any prefix
# writes an entry whose command exists; then builds the .deb twice and checks its contents, its
# dependencies, what lintian says of it, and that both builds are the same bytes.
# Usage: check_package.sh SOURCE_DIR RELEASE_BUILD_DIR "ICON SIZES"
set -euo pipefail
source_dir=$1
build=$2
icon_sizes=$3
work=$(mktemp -d)
# Under set -e a kill of a job that has already ended would fail the script after its checks passed.
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected_files() {
  local id=example.tickwell.Tickwell
  printf '%s\n' usr/bin/tickwell usr/libexec/tickwell/tickwell \
    "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" usr/share/doc/tickwell/copyright \
    usr/share/doc/tickwell/{changelog,NEWS}.gz usr/share/man/man1/tickwell.1.gz \
    usr/share/tickwell/data/{dingoff,dingon,metrooff,metroon,stickoff,stickon}.wav \
    usr/share/tickwell/data/speaker{off,on}{,@2x}.png "usr/share/icons/hicolor/scalable/apps/$id.svg"
  for size in $icon_sizes; do echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"; done
}

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
diff <(expected_files | sort) <(cd "$work/root" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected set"

desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop entry"
grep -qx 'Path=/usr/share/tickwell' "$work"/root/usr/share/applications/*.desktop || fail "desktop entry's folder"
grep -qx 'Exec=/usr/bin/tickwell' "$work"/root/usr/share/applications/*.desktop || fail "desktop entry's command"
if readelf -d "$work/root/usr/libexec/tickwell/tickwell" | grep -q -e RUNPATH -e RPATH; then fail "a run path in the program"; fi
readelf -d "$work/root/usr/libexec/tickwell/tickwell" | grep -q 'BIND_NOW\|FLAGS_1.*NOW' || fail "the program is not bound now"

# Another prefix, whose bin/ is not on the PATH: the entry's command is its launcher, by its full path.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
entry="$work/prefix/share/applications/example.tickwell.Tickwell.desktop"
desktop-file-validate "$entry" || fail "the other prefix's desktop entry"
command=$(sed -n 's/^Exec=//p' "$entry")
[[ "$command" = /* && -x "$command" ]] || fail "the other prefix's entry runs '$command'"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.xml || fail "AppStream metainfo"

# The launcher, run from an unrelated folder, must start the program beside the installed data:
# the indicator then shows the silent speaker picture's own pixels.
display=:$((150 + RANDOM % 30))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp 2>/dev/null &
sleep 1
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && PULSE_SERVER=unix:/nonexistent DISPLAY=$display "$work/root/usr/bin/tickwell") &
launched=$!
pixel() { convert "$1" -crop 1x1+"$2"+"$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
want=$(pixel "$source_dir/data/speakeroff.png" 6 16)
got=""
for _ in $(seq 50); do
  sleep 0.2
  DISPLAY=$display import -window root -crop 1x1+$((200 + 15 + 6))+$((200 + 246 + 16)) +repage "$work/shot.png" 2>/dev/null || continue
  got=$(pixel "$work/shot.png" 0 0)
  [ "$got" = "$want" ] && break
done
[ "$got" = "$want" ] || fail "the launched program shows $got where the speaker picture has $want"
# A dock ties the window to the entry by the window's class.
class=$(DISPLAY=$display xprop -name "Tickwell V1.0" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
grep -qx "StartupWMClass=$class" "$work"/root/usr/share/applications/*.desktop ||
  fail "the window's class '$class' is not the entry's StartupWMClass"
kill $launched 2>/dev/null || true

(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack"
deb=$(ls "$build"/tickwell_*_amd64.deb)
first=$(sha256sum < "$deb")
sleep 1
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack, the second time"
[ "$(sha256sum < "$deb")" = "$first" ] || fail "two builds of the package differ"
lintian -EIL +pedantic --fail-on error,warning "$deb" || fail "lintian"
dpkg-deb -x "$deb" "$work/unpacked"
diff <(expected_files | sort) <(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the package's files differ from the expected set"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libpulse0 libportaudio2 libsamplerate0 libpng16-16 libasound2; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
if grep -q asan <<<"$depends"; then fail "a sanitizer build was packaged"; fi
echo "package and install: ok"
