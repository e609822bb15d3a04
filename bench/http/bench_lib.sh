# Shared pieces of the HTTP benchmark scripts; source it after setting
#   bench_name   the script's name, for messages
#   connections  wrk connections
#   seconds      seconds per measured run
# It makes a work folder ($work) and stops every process whose id the
# script appends to $pids when the script ends. Loopback only.

say() { echo "$bench_name: $*"; }

work=$(mktemp -d)
pids=()
bench_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  [[ -n "${BENCH_KEEP:-}" ]] || rm -rf "$work"
}
trap bench_cleanup EXIT

# Skips the benchmark (exit 0) when one of the named commands is missing.
require_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || [[ -x /usr/sbin/$tool ]] || { say "skipped, $tool is not installed"; exit 0; }
  done
}

# A loopback port that nothing listens on.
free_port() {
  # Below the range the kernel picks clients' local ports from: a port
  # found free there could be taken by wrk's next connection before the
  # server binds it.
  local port low
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  for _ in $(seq 50); do
    port=$((10000 + RANDOM % (low - 10000)))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  say "no free port found"; exit 1
}

# The work folder's conf, htdocs and logs folders, and in htdocs the 2 KB
# file.html that the static benchmarks ask for.
make_static_site() {
  mkdir -p "$work/conf" "$work/htdocs" "$work/logs"
  head -c 2048 /dev/zero | tr '\0' 'x' > "$work/htdocs/file.html"
}

# The start of a [Server] section: loopback PORT, htdocs, no access log.
static_server_section() {
  printf '[Server]\nListen=127.0.0.1\nPort=%s\nDocumentRoot=htdocs\nErrorLog=logs/error.log\nAccessLog=\n' "$1"
}

# Waits until the URL answers at all (any status).
wait_for() {
  for _ in $(seq 100); do curl -s -o /dev/null "$1" && return; sleep 0.1; done
  say "server at $1 did not answer"; exit 1
}

# Requests per second of one wrk run after a one-second warm-up; fails when
# any answer was not 2xx, since measuring errors fast proves nothing. It is
# called in $( ), so what went wrong goes to standard error: run it through
# add_measured, which stops the benchmark then.
measure() {
  local out
  wrk -t2 -c"$connections" -d1s "$1" >/dev/null
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" "$1")
  if grep -q "Non-2xx" <<<"$out"; then say "errors while measuring $1:" >&2; echo "$out" >&2; exit 1; fi
  awk '/^Requests\/sec:/ { print $2 }' <<<"$out"
}

# Appends what a measuring command prints (requests/s) to the array named
# ARRAY, stopping the benchmark when the command failed.
#   add_measured ARRAY COMMAND [ARGUMENTS...]
add_measured() {
  local -n into=$1
  local value
  value=$("${@:2}") && [[ -n "$value" ]] || { say "stopped: $2 ${*:3} failed"; exit 1; }
  into+=("$value")
}

# The user line of an nginx configuration. As root, nginx's workers would
# drop to an account that cannot read the private work folder and answer
# 403: they keep the caller's account.
nginx_user_line() {
  if [[ $(id -u) -eq 0 ]]; then echo "user root;"; fi
}

# nginx's temporary folders, all inside the work folder DIR (an http-block
# fragment): nginx otherwise writes below /var/lib/nginx, which an
# unprivileged run may not reach.
nginx_temp_paths() {
  local kind
  for kind in client_body proxy fastcgi uwsgi scgi; do
    echo "  ${kind}_temp_path $1/$kind;"
  done
}

# "requests/s p99-milliseconds" of one wrk run after a one-second warm-up,
# failing on any answer that was not 2xx, as measure does. Extra arguments
# go to wrk (a header, say).
measure_with_p99() {
  local url=$1 out
  shift
  wrk -t2 -c"$connections" -d1s "$@" "$url" >/dev/null
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency "$@" "$url")
  if grep -q "Non-2xx" <<<"$out"; then say "errors while measuring $url:" >&2; echo "$out" >&2; exit 1; fi
  awk '/^Requests\/sec:/ { rps = $2 }
       $1 == "99%" { v = $2; ms = v + 0
                     if (v ~ /us$/) ms /= 1000; else if (v ~ /[^m]s$/) ms *= 1000 }
       END { print rps, ms }' <<<"$out"
}

# Fails unless BUILD holds the server and the script page library; sets
# $tarvel to the server program.
require_script_server() {
  tarvel="$1/bin/tarvel"
  for f in "$tarvel" "$1/lib/tarvel/TarvelCore.so" "$1/lib/tarvel/trvs.so"; do
    [[ -e "$f" ]] || { say "$f is not built" >&2; exit 1; }
  done
}

# Starts $tarvel on a new site folder $work/NAME listening on PORT, with
# script pages routed to trvs, the page file PAGE as htdocs/AS, and the
# configuration lines CONF after [Extensions].
start_script_site() {
  local site="$work/$1" port=$2 page=$3 as=$4 conf=$5
  mkdir -p "$site/conf" "$site/htdocs" "$site/logs"
  cp "$page" "$site/htdocs/$as"
  printf '[Server]\nListen=127.0.0.1\nPort=%s\nDocumentRoot=htdocs\nErrorLog=logs/error.log\nAccessLog=\n' \
    "$port" >"$site/conf/httpd.conf"
  printf '[Extensions]\n.trvs=trvs\n%s\n' "$conf" >>"$site/conf/httpd.conf"
  "$tarvel" --console --root "$site" 2>>"$site/logs/tarvel.out" &
  pids+=($!)
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Sets $php_fpm to the php-fpm program, failing when there is none. Debian
# names it after the PHP version (php-fpm8.2).
require_php_fpm() {
  php_fpm=$(command -v php-fpm 2>/dev/null || { ls /usr/sbin/php-fpm[0-9]* 2>/dev/null || true; } | sort -V | tail -n 1)
  [[ -n "$php_fpm" ]] || { say "php-fpm is not installed (scripts/install-bench-deps.sh installs it)"; exit 1; }
}

# Starts php-fpm with a static pool of $children workers (its pool section
# NAME, with the lines POOL_LINES added) and nginx on PORT in front of it,
# serving .php pages from DOCROOT; their configurations go to CONF_DIR,
# sockets and logs to $work/logs. No access log, one worker per core:
# nginx as a site would run it.
#   start_php_site CONF_DIR DOCROOT PORT NAME POOL_LINES
start_php_site() {
  local conf=$1 docroot=$2 port=$3 name=$4 pool_lines=$5
  mkdir -p "$conf" "$work/logs"
  cat >"$conf/php-fpm.conf" <<CONF
[global]
pid = $work/logs/php-fpm.pid
error_log = $work/logs/php-fpm.log
daemonize = no
[$name]
user = $(id -un)
listen = $work/logs/php-fpm.sock
; nginx workers may run as another user than the master.
listen.mode = 0666
pm = static
pm.max_children = $children
$pool_lines
CONF
  cat >"$conf/nginx.conf" <<CONF
$(nginx_user_line)
worker_processes auto;
daemon off;
pid $work/logs/nginx.pid;
error_log $work/logs/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
$(nginx_temp_paths "$work/logs")
  upstream php { server unix:$work/logs/php-fpm.sock; keepalive 16; }
  server {
    listen 127.0.0.1:$port;
    root $docroot;
    location ~ \.php\$ {
      include /etc/nginx/fastcgi_params;
      fastcgi_param SCRIPT_FILENAME \$document_root\$fastcgi_script_name;
      fastcgi_keep_conn on;
      fastcgi_pass php;
    }
  }
}
CONF
  # php-fpm refuses to run as root unless told it may.
  local as_root=()
  [[ $(id -u) -ne 0 ]] || as_root=(--allow-to-run-as-root)
  "$php_fpm" --fpm-config "$conf/php-fpm.conf" --nodaemonize "${as_root[@]}" 2>>"$work/logs/php-fpm.out" &
  pids+=($!)
  for _ in $(seq 100); do [[ -S "$work/logs/php-fpm.sock" ]] && break; sleep 0.1; done
  [[ -S "$work/logs/php-fpm.sock" ]] || { say "php-fpm did not start"; cat "$work/logs/php-fpm.log" >&2; exit 1; }
  "$(command -v nginx || echo /usr/sbin/nginx)" -c "$conf/nginx.conf" -e "$work/logs/nginx-error.log" &
  pids+=($!)
}
