#!/usr/bin/env bash
# Installs what the benchmarks compare against (wrk, nginx, php-fpm, Lua,
# PHP). Kept apart from the main list because neither building nor testing
# needs them.
exec "$(dirname "$0")/install-deps.sh" wrk nginx-light lua5.4 php-cli php-fpm php-sqlite3
