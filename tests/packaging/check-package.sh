#!/bin/sh
# Builds the Debian package from a finished build folder, unpacks it into a scratch root and checks it:
# its files, control fields, desktop entry, AppStream data, lintian's verdict, and that the installed program
# starts to its menu headless without a word on its error output.
#
#   check-package.sh BUILD_DIR WORK_DIR APP_ID
#
# Leaves the package in WORK_DIR/out and the unpacked tree in WORK_DIR/root for the tests that follow.
# Exit 77 (skip) when a tool the package needs (cpack, dpkg-deb, dpkg-shlibdeps) is missing; lintian,
# desktop-file-validate and appstreamcli are used when present.
set -u

build=$1
work=$2
id=$3

fail() { echo "FAIL: $*"; failed=1; }
failed=0
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work/out" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

# --- Package ------------------------------------------------------------------------------------------------------
start=$(date +%s)
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/out/tarvelo_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no tarvelo_*.deb"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, built in $(($(date +%s) - start)) s"
case $(basename "$deb") in tarvelo_[0-9]*_*.deb) ;; *) fail "file name $(basename "$deb")" ;; esac
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
root=$work/root

# --- Control fields -----------------------------------------------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libc6 gstreamer1.0-plugins-good; do
  echo "$depends" | grep -q "$dep" || fail "Depends lacks $dep"
done
[ "$(dpkg-deb -f "$deb" Package)" = tarvelo ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "Section field"
# The project publishes no web site: no home page is named.
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "Homepage field names $(dpkg-deb -f "$deb" Homepage)"

# --- Files --------------------------------------------------------------------------------------------------------
for f in usr/lib/tarvelo/tarvelo usr/lib/tarvelo/tarvelo-qtaudio.so usr/bin/tarvelo \
         usr/lib/tarvelo/dede1.mp3 usr/lib/tarvelo/cocuk1.mp3 usr/lib/tarvelo/dede2.mp3 usr/lib/tarvelo/cocuk2.mp3 \
         usr/lib/tarvelo/kiz.mp3 usr/lib/tarvelo/dede1.vtt usr/lib/tarvelo/kiz.vtt usr/lib/tarvelo/yakala1.wav \
         usr/lib/tarvelo/ilkon.wav \
         "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
         "usr/share/icons/hicolor/scalable/apps/$id.svg" \
         usr/share/man/man6/tarvelo.6.gz usr/share/doc/tarvelo/copyright usr/share/doc/tarvelo/changelog.gz; do
  [ -e "$root/$f" ] || fail "missing /$f"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ -e "$png" ]; then
    # PNG header: width and height as big-endian 32-bit numbers at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
  else
    fail "missing icon ${size}x${size}"
  fi
done
[ "$(readlink "$root/usr/bin/tarvelo")" = ../lib/tarvelo/tarvelo ] || fail "/usr/bin/tarvelo is not ../lib/tarvelo/tarvelo"
movies=0
for m in kc_sol_dur kc_sag_dur kc_sol kc_sag dc dc_d_k dc_c_k kizS kizK; do
  if [ -e "$root/usr/lib/tarvelo/$m.swf" ]; then
    movies=$((movies + 1))
  elif [ -e "$build/$m.swf" ]; then
    fail "$m.swf is beside the built program but not in the package"
  fi
done
echo "movies in the package: $movies of 9"
[ -e "$root/usr/lib/tarvelo/skor.dat" ] && fail "the package ships a skor.dat"

# --- Desktop entry and AppStream data -----------------------------------------------------------------------------
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
# The entry's actions start the game in full screen, or quiet (without its sounds) for a classroom.
grep -qx 'Actions=fullscreen;quiet;' "$desktop" || fail "desktop entry lists no full-screen and quiet actions"
sed -n '/^\[Desktop Action fullscreen\]/,$p' "$desktop" | grep -qx 'Exec=tarvelo --fullscreen' ||
  fail "the full-screen action does not run tarvelo --fullscreen"
sed -n '/^\[Desktop Action fullscreen\]/,$p' "$desktop" | grep -qx 'Name\[tr\]=Tam ekran' ||
  fail "the full-screen action has no Turkish name"
sed -n '/^\[Desktop Action quiet\]/,$p' "$desktop" | grep -qx 'Exec=tarvelo --no-sounds' ||
  fail "the quiet action does not start tarvelo --no-sounds"
sed -n '/^\[Desktop Action quiet\]/,$p' "$desktop" | grep -qx 'Name\[tr\]=Sessiz' ||
  fail "the quiet action is not named Sessiz"
# No web addresses the project does not have: no home page, no screenshots on a site.
grep -q 'https\?://' "$metainfo" && fail "AppStream data names a web address: $(grep -o 'https\?://[^<]*' "$metainfo")"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "note: desktop-file-validate not installed, desktop entry not validated"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
else
  echo "note: appstreamcli not installed, AppStream data not validated"
fi

# --- lintian ------------------------------------------------------------------------------------------------------
if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
  cat "$work/lintian.log"
  grep -q '^E:' "$work/lintian.log" && fail "lintian reports errors"
  echo "lintian: $(grep -c '^E:' "$work/lintian.log") errors, $(grep -c '^W:' "$work/lintian.log") warnings"
else
  echo "note: lintian not installed, package not checked by it"
fi

# --- The installed program starts to its menu ---------------------------------------------------------------------
# Through the launcher on the PATH, from an unrelated working folder, with a fresh home.
(
  cd "$work/home" || exit 1
  HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
    exec "$root/usr/bin/tarvelo" >"$work/run.out" 2>"$work/run.err"
) &
pid=$!
sleep 2
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  wait "$pid" 2>/dev/null
  echo "installed program was running after 2 s"
else
  wait "$pid"
  fail "installed program ended early with status $?"
fi
# The headless platform's own notes ("This plugin does not support raise()") are not the program's.
grep -v '^This plugin does not support ' "$work/run.err" >"$work/run.err.own"
if [ -s "$work/run.err.own" ] || [ -s "$work/run.out" ]; then
  cat "$work/run.out" "$work/run.err"
  fail "installed program printed something"
fi
[ -e "$root/usr/lib/tarvelo/skor.dat" ] && fail "starting wrote a skor.dat into the program folder"

[ "$failed" = 0 ] && echo "package checks passed"
exit "$failed"
