#!/usr/bin/env bash
# installed_server_test.sh BUILD_DIR install|deb
# Installs the build into a fresh folder, with `cmake --install` or by
# unpacking the Debian package, and serves the installed start page from
# there with the installed configuration (only its port changed).
set -euo pipefail
build=$1
mode=$2
work=$(mktemp -d /tmp/tarvel-install-XXXXXX)
pid=
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
  install)
    cmake --install "$build" --prefix "$work/prefix" >/dev/null
    root=$work/prefix
    ;;
  deb)
    cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >/dev/null
    deb=$(ls "$work"/package/*.deb)
    dpkg-deb -x "$deb" "$work/fs"
    dpkg-deb -e "$deb" "$work/control"
    root=$work/fs/opt/tarvel
    grep -q "adduser --system" "$work/control/postinst" || fail "postinst makes no system user"
    grep -qx "/opt/tarvel/conf/httpd.conf" "$work/control/conffiles" || fail "the configuration is no conffile"
    ;;
  *) fail "unknown mode $mode" ;;
esac

for path in bin/tarvel lib/tarvel/TarvelCore.so lib/tarvel/trvs.so conf/httpd.conf htdocs/index.html \
            lib/systemd/system/tarvel.service share/doc/tarvel/configuration.md share/tarvel/logrotate/tarvel; do
  [[ -e $root/$path ]] || fail "$path is not installed"
done
[[ -d $root/logs ]] || fail "logs/ is not installed"
grep -q "^Type=notify$" "$root/lib/systemd/system/tarvel.service" || fail "the unit is not Type=notify"

"$root/bin/tarvel" --test-config >"$work/check" || { cat "$work/check"; fail "the installed configuration does not pass"; }

# Port 0 takes any free port; the error log says which.
sed -i 's/^Port=8080$/Port=0/' "$root/conf/httpd.conf"
"$root/bin/tarvel" --console >"$work/console" 2>&1 &
pid=$!
url=
for _ in $(seq 100); do
  url=$(grep -o 'Listening on http://[0-9.:]*/' "$root/logs/error.log" 2>/dev/null | sed 's/Listening on //') || true
  [[ -n $url ]] && break
  sleep 0.1
done
[[ -n $url ]] || { cat "$work/console" "$root/logs/error.log" 2>/dev/null; fail "the installed server did not start"; }
curl -fsS "$url" | grep -q "<h1>Tarvel is running</h1>" || fail "the start page is not served"
kill -TERM "$pid"
wait "$pid" || fail "the server did not stop cleanly"
pid=
grep -q '"GET / HTTP/1.1" 200' "$root/logs/access.log" || fail "no access log line"
echo "served $url from $root"
