#!/usr/bin/env bash
# The Debian package, end to end: built from the build folder, checked by
# lintian, appstreamcli and desktop-file-validate, installed into a throwaway
# root, started by two users who are not root, upgraded and removed.
# Everything happens under one temporary folder: the machine stays as it was.
# usage: check-package.sh BUILD_DIR [CPACK]
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=${2:-cpack}

say() { echo "package-check: $*"; }
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }

for tool in dpkg-deb lintian appstreamcli desktop-file-validate identify Xvfb xwininfo setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

tmp=$(mktemp -d /tmp/varnok-package.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  # Anything still running a program of the throwaway root was started here.
  for p in /proc/[0-9]*; do
    case $(readlink "$p/exe" 2>/dev/null) in "$tmp"/*) kill -KILL "${p#/proc/}" 2>/dev/null || true ;; esac
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
# The test users must reach their homes and the installed programs.
chmod 755 "$tmp"

# --- Build -------------------------------------------------------------------
"$cpack" -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/out/varnok_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no varnok_<version>_amd64.deb made"
version=$(dpkg-deb -f "$deb" Version)
say "built $(basename "$deb")"

# --- Its metadata ------------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
for p in firebird3.0-server-core libqt6svg6 libqt6widgets6; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
if grep -Eq '(^|, )([a-z0-9.+-]*-dev|build-essential|cmake|ninja-build|ccache|gcc|g\+\+|qt6-base-dev-tools)( |,|$)' <<<"$depends"; then
  fail "Depends names a build tool: $depends"
fi
lintian_args=(--fail-on error)
[ "$(id -u)" -eq 0 ] && lintian_args+=(--allow-root)
lintian "${lintian_args[@]}" "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log"; fail "lintian"; }
grep -q '^E:' "$tmp/lintian.log" && { cat "$tmp/lintian.log"; fail "lintian errors"; }

# --- Installed into a throwaway root -----------------------------------------
root=$tmp/root
if [ "$(id -u)" -eq 0 ]; then
  # The host satisfies every dependency (checked without installing anything).
  dpkg --dry-run -i "$deb" >"$tmp/dry.log" 2>&1 || { cat "$tmp/dry.log"; fail "dependencies not satisfied"; }
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
  touch "$root/var/lib/dpkg/status"
  dpkgr() { dpkg --root="$root" --force-depends --force-script-chrootless "$@" >>"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg $*"; }; }
  dpkgr -i "$deb"
else
  # Without root dpkg cannot own files: the package's content is unpacked.
  dpkg-deb -x "$deb" "$root"
fi
usr=$root/usr
for f in bin/varnok bin/varnok-cli share/varnok/libriempty.fdb.private share/varnok/firebird.conf \
         share/applications/varnok.desktop share/metainfo/varnok.metainfo.xml \
         share/icons/hicolor/scalable/apps/varnok.svg share/icons/hicolor/48x48/apps/varnok.png \
         share/icons/hicolor/256x256/apps/varnok.png share/man/man1/varnok-cli.1.gz; do
  [ -e "$usr/$f" ] || fail "/usr/$f missing"
done
desktop-file-validate "$usr/share/applications/varnok.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/varnok.metainfo.xml" >"$tmp/appstream.log" 2>&1 ||
  { cat "$tmp/appstream.log"; fail "appstreamcli validate"; }
for s in 48 256; do
  [ "$(identify -format '%wx%h' "$usr/share/icons/hicolor/${s}x${s}/apps/varnok.png")" = "${s}x${s}" ] ||
    fail "icon ${s}x${s} has the wrong size"
done
snapshot() { find "$usr" -printf '%p %s %m %U %T@\n' | sort; }
snapshot >"$tmp/usr.before"

# --- Two users who are not root ----------------------------------------------
# Sets $run to the command line that runs a program as user UID with HOME.
# setpriv and env replace themselves with the program, so $! of a background
# run is the program's pid.
user_command() { # UID HOME
  run=(env -i HOME="$2" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$2/run"
       ${DISPLAY_FOR_USER:+DISPLAY=$DISPLAY_FOR_USER})
  [ "$(id -u)" -ne 0 ] || run=(setpriv --reuid="$1" --regid="$1" --clear-groups "${run[@]}")
}
as_user() { # UID HOME COMMAND...
  user_command "$1" "$2"
  shift 2
  "${run[@]}" "$@"
}
# The same in the background, its pid in $started.
start_as_user() { # UID HOME OUT ERR COMMAND...
  user_command "$1" "$2"
  local out=$3 err=$4
  shift 4
  "${run[@]}" "$@" >"$out" 2>"$err" &
  started=$!
  pids+=("$started")
}
# As root: two unused ids, each with an own home. Otherwise the caller, twice.
make_home() { # UID HOME
  mkdir -p "$2/run"
  chmod 700 "$2/run"
  [ "$(id -u)" -eq 0 ] && chown -R "$1:$1" "$2"
  return 0
}
uid_a=65501
uid_b=65502
[ "$(id -u)" -eq 0 ] || { uid_a=$(id -u); uid_b=$(id -u); }
home_a=$tmp/home-a
home_b=$tmp/home-b
make_home "$uid_a" "$home_a"
make_home "$uid_b" "$home_b"

out=$(as_user "$uid_a" "$home_a" "$usr/bin/varnok-cli" --version) || fail "varnok-cli --version"
[ "$out" = "varnok-cli $version" ] || fail "varnok-cli --version answered '$out', not 'varnok-cli $version'"
say "$out"

# User A starts the program on a display of their own.
start_as_user "$uid_a" "$home_a" "$tmp/display" "$tmp/xvfb.log" Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp
xvfb_pid=$started
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.2; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY_FOR_USER=":$(cat "$tmp/display")"
start_as_user "$uid_a" "$home_a" "$tmp/varnok.out" "$tmp/varnok.log" "$usr/bin/varnok"
varnok_pid=$started
shown=""
for _ in $(seq 120); do
  if xwininfo -display "$DISPLAY_FOR_USER" -root -children 2>/dev/null | grep -q '"Varnok"'; then
    shown=1
    break
  fi
  kill -0 "$varnok_pid" 2>/dev/null || break
  sleep 0.5
done
# A message that follows the main window has a moment to show.
[ -z "$shown" ] || sleep 2
# The same user's command opens the catalogue while the program holds it: the
# engine's lock files are shared.
cli_a=0
[ -z "$shown" ] || as_user "$uid_a" "$home_a" "$usr/bin/varnok-cli" upgrade >"$tmp/cli-a.log" 2>&1 || cli_a=$?
windows=$(xwininfo -display "$DISPLAY_FOR_USER" -root -children 2>/dev/null | grep '"' || true)
# Closing asks whether to make a backup: the program is stopped instead.
kill -KILL "$varnok_pid" "$xvfb_pid" 2>/dev/null || true
wait "$varnok_pid" "$xvfb_pid" 2>/dev/null || true
unset DISPLAY_FOR_USER
[ -n "$shown" ] || { cat "$tmp/varnok.out" "$tmp/varnok.log"; echo "$windows"; fail "varnok did not show its main window"; }
# Only the main window: an error box would stand beside it.
! grep -qi '"errore\|"openDB\|"attenzione' <<<"$windows" || { echo "$windows"; fail "varnok showed a message at start"; }
[ "$cli_a" -eq 0 ] || { cat "$tmp/cli-a.log"; fail "varnok-cli could not open the catalogue the program holds"; }
data_a=$home_a/.local/share/varnok
[ -f "$data_a/libri.fdb" ] || fail "no catalogue in $data_a"
[ "$(stat -c '%u %a' "$data_a/libri.fdb")" = "$uid_a 600" ] || fail "the catalogue is not the user's own"
[ -d "$home_a/run/varnok/firebird-lock" ] || fail "the engine's lock folder is not in XDG_RUNTIME_DIR"
say "varnok started for user A on $data_a/libri.fdb"

# User B gets a catalogue of their own.
as_user "$uid_b" "$home_b" "$usr/bin/varnok-cli" upgrade >"$tmp/cli-b.log" 2>&1 ||
  { cat "$tmp/cli-b.log"; fail "varnok-cli upgrade for user B"; }
[ -f "$home_b/.local/share/varnok/libri.fdb" ] || fail "no catalogue for user B"
[ "$(stat -c %u "$home_b/.local/share/varnok/libri.fdb")" = "$uid_b" ] || fail "user B's catalogue is not theirs"
[ -d "$home_b/.config/varnok" ] || fail "no settings folder for user B"

snapshot >"$tmp/usr.after"
diff "$tmp/usr.before" "$tmp/usr.after" >&2 || fail "the program wrote under /usr"
if find "$root" -newer "$tmp/usr.before" ! -type d | grep -v "^$root/var/lib/dpkg" | grep -q .; then
  find "$root" -newer "$tmp/usr.before" ! -type d >&2
  fail "files changed in the installed tree"
fi

# --- Upgrade and removal keep each user's files -------------------------------
if [ "$(id -u)" -eq 0 ]; then
  (cd "$tmp" && find home-a home-b -type f ! -path '*/run/*' -exec md5sum {} + | sort) >"$tmp/homes.before"
  dpkgr -i "$deb"
  dpkgr -r varnok
  [ ! -e "$usr/bin/varnok" ] || fail "varnok still installed after removal"
  (cd "$tmp" && find home-a home-b -type f ! -path '*/run/*' -exec md5sum {} + | sort) >"$tmp/homes.after"
  diff "$tmp/homes.before" "$tmp/homes.after" >&2 || fail "reinstalling or removing changed a user's files"
fi
say "ok"
