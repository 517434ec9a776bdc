#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The site archive served by nginx with its own recipes (nginx/boramsol.conf, and
# nginx/boramsol-subpath.conf under /boramsol/), on free local ports with a self-made
# certificate in place of Let's Encrypt's, the site installed and updated by the
# archive's update-site.sh: the recipes pass `nginx -t`, HTTP goes to HTTPS, the
# answers carry the site's types, policy (error answers too), caching rules and the
# precompressed copy the browser asks for (brotli first) with Vary; an update, a
# rollback and a second update each swap the site while it answers 200 throughout,
# and leave exactly one previous copy; a bad archive or a broken nginx configuration
# changes nothing. Prints the first visit's bytes through nginx.
#   site_under_nginx.sh ARCHIVE
# nginx and its brotli module are Debian's; when this machine has them not installed,
# their packages are fetched with `apt-get download` and unpacked into
# ~/.cache/boramsol-nginx/ (nothing is installed and no service is started).
set -euo pipefail
archive=$(realpath "$1")
work=$(mktemp -d)
nginx_pid=""
cleanup() {
  if [[ -n $nginx_pid ]]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f $work/logs/error.log ]] && grep -v '\[notice\]' "$work/logs/error.log" | sed 's/^/  nginx: /'; exit 1; }
for tool in curl openssl python3; do command -v $tool >/dev/null || fail "missing $tool"; done

module_name=ngx_http_brotli_static_module.so
nginx=$(command -v nginx || true)
[[ -z $nginx && -x /usr/sbin/nginx ]] && nginx=/usr/sbin/nginx
mime=/etc/nginx/mime.types
module=/usr/lib/nginx/modules/$module_name
if [[ -z $nginx || ! -f $mime || ! -f $module ]]; then
  version=$(apt-cache policy nginx | sed -n 's/^ *Candidate: //p')
  [[ -n $version && $version != "(none)" ]] || fail "no nginx package known to apt"
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/boramsol-nginx/$version"
  if [[ ! -x $cache/usr/sbin/nginx || ! -f $cache/usr/lib/nginx/modules/$module_name ]]; then
    rm -rf "$cache.part" && mkdir -p "$cache.part/debs"
    (cd "$cache.part/debs" && apt-get download -qq nginx nginx-common libnginx-mod-http-brotli-static >/dev/null 2>&1) ||
      fail "apt-get download nginx libnginx-mod-http-brotli-static failed"
    for deb in "$cache.part"/debs/*.deb; do dpkg-deb -x "$deb" "$cache.part"; done
    rm -rf "$cache.part/debs" "$cache" && mv "$cache.part" "$cache"
  fi
  nginx=$cache/usr/sbin/nginx
  mime=$cache/etc/nginx/mime.types
  module=$cache/usr/lib/nginx/modules/$module_name
fi

tar -xzf "$archive" -C "$work"
top=$(ls "$work")
pack="$work/$top"
[[ -d $pack/site && -x $pack/update-site.sh ]] || fail "no site/ or update-site.sh in the archive"
mkdir -p "$work/logs"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=boramsol.example.org \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fail "no certificate"
read -r http https sub < <(python3 -c 'import socket
s = [socket.socket() for _ in range(3)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
srv="$work/srv/boramsol"
site="$srv/site"
# The recipes as a reader follows them: the server's name, the certificate, the folder.
sed -e "s#/etc/letsencrypt/live/boramsol.example.org/fullchain.pem#$work/cert.pem#" \
    -e "s#/etc/letsencrypt/live/boramsol.example.org/privkey.pem#$work/key.pem#" \
    -e "s#/srv/boramsol/site#$site#" \
    -e "s#listen 80;#listen 127.0.0.1:$http;#" -e "s#listen 443 ssl http2;#listen 127.0.0.1:$https ssl http2;#" \
    -e '/listen \[::\]/d' "$pack/nginx/boramsol.conf" >"$work/site.conf"
# The subpath recipe pasted into another site's server block (plain HTTP here).
{ echo "server { listen 127.0.0.1:$sub; root $work/other;"
  sed -e "s#/srv/boramsol/site/#$work/srv2/site/#" "$pack/nginx/boramsol-subpath.conf"
  echo "}"; } >"$work/subpath.conf"
mkdir -p "$work/other"
cat >"$work/nginx.conf" <<CONF
load_module $module;
daemon off;
user root root;
pid $work/nginx.pid;
error_log $work/logs/error.log notice;
events {}
http {
    include $mime;
    default_type application/octet-stream;
    access_log off;
    client_body_temp_path $work/t-body;
    proxy_temp_path $work/t-proxy;
    fastcgi_temp_path $work/t-fastcgi;
    uwsgi_temp_path $work/t-uwsgi;
    scgi_temp_path $work/t-scgi;
    include $work/site.conf;
    include $work/subpath.conf;
}
CONF
export BORAMSOL_NGINX="$nginx -p $work -c $work/nginx.conf"
update() { "$pack/update-site.sh" "$@" >"$work/update.txt" 2>&1 </dev/null; }

# The main site as an older guide left it: a plain folder (the first update turns it
# into the script's link); the subpath's copy installed by the script from nothing
# once nginx runs.
mkdir -p "$srv" && cp -r "$pack/site" "$site"

$nginx -t -q -p "$work" -c "$work/nginx.conf" 2>"$work/t.txt" || fail "nginx -t: $(cat "$work/t.txt")"
$nginx -p "$work" -c "$work/nginx.conf" 2>>"$work/logs/error.log" &
nginx_pid=$!
for _ in $(seq 50); do curl -sk -o /dev/null "https://127.0.0.1:$https/" && break; sleep 0.1; done
update "$archive" "$work/srv2/site" || fail "first install: $(cat "$work/update.txt")"
[[ -L $work/srv2/site && -f $work/srv2/site/index.html ]] || fail "the first install left no link to the site"

# head PATH [CURL OPTION...]: the answer's status line and headers, lower-case names.
head() { curl -sk -D - -o /dev/null "$@" | tr -d '\r' | sed 's/^\([^:]*\):/\L\1:/'; }
has() { grep -qiF -- "$2" <<<"$1" || fail "$3: no '$2' in: $1"; }
hasnt() { ! grep -qi -- "$2" <<<"$1" || fail "$3: '$2' in: $1"; }
policy="content-security-policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'"
hsts="strict-transport-security: max-age=31536000"
u="https://127.0.0.1:$https"
s="http://127.0.0.1:$sub/boramsol"
wasm=$(ls "$site" | grep -E '^boramsol\.[0-9a-f]{12}\.wasm$' | sed -n 1p)
[[ -n $wasm ]] || fail "no hashed wasm in the site"

answer=$(head "http://127.0.0.1:$http/")
has "$answer" "HTTP/1.1 301" "plain HTTP"
has "$answer" "location: https://" "plain HTTP"
# Each kind of file, at the root and under the subpath: its status, type and headers.
for base in "$u" "$s"; do
  answer=$(head "$base/")
  for want in " 200" "content-type: text/html" "$policy" "x-content-type-options: nosniff" "cache-control: no-cache"; do
    has "$answer" "$want" "the page ($base/)"
  done
  answer=$(head "$base/sw.js")
  has "$answer" "$policy" "the service worker ($base)"
  has "$answer" "cache-control: no-cache" "the service worker ($base)"
  answer=$(head "$base/$wasm" -H 'Accept-Encoding: gzip')
  for want in " 200" "content-type: application/wasm" "content-encoding: gzip" "vary: accept-encoding" \
              "cache-control: public, max-age=31536000, immutable" "x-content-type-options: nosniff"; do
    has "$answer" "$want" "the game's code ($base)"
  done
  hasnt "$answer" '^content-security-policy' "the game's code ($base)"
  # Brotli when the browser takes it (whatever the order it names them in), none when it takes nothing.
  for accept in "br" "gzip, deflate, br" "br;q=1.0, gzip;q=0.8"; do
    answer=$(head "$base/page.js" -H "Accept-Encoding: $accept")
    has "$answer" "content-encoding: br" "page.js for '$accept' ($base)"
    has "$answer" "vary: accept-encoding" "page.js for '$accept' ($base)"
  done
  hasnt "$(head "$base/page.js")" '^content-encoding' "page.js asked for with no Accept-Encoding ($base)"
  # The copies arrive as they lie beside the file (brotli) and unpack to it (gzip).
  curl -sk -H "Accept-Encoding: br" "$base/$wasm" | cmp -s - "$site/$wasm.br" || fail "the wasm's brotli copy arrives changed ($base)"
  curl -sk -H "Accept-Encoding: gzip" "$base/$wasm" | gzip -dc | cmp -s - "$site/$wasm" || fail "the wasm arrives changed ($base)"
  manifest=$(ls "$site" | grep -E '\.webmanifest$' | sed -n 1p)
  [[ -z $manifest ]] || has "$(head "$base/$manifest")" "content-type: application/manifest+json" "the manifest ($base)"
  # Error answers carry the headers too.
  answer=$(head "$base/no-such-file.js")
  for want in " 404" "x-content-type-options: nosniff" "cache-control: no-cache"; do has "$answer" "$want" "a missing file ($base)"; done
  has "$(head "$base/no-such-page.html")" "$policy" "a missing page ($base)"
  answer=$(head "$base/icons/")   # a folder without index.html
  for want in " 403" "x-content-type-options: nosniff"; do has "$answer" "$want" "a folder ($base)"; done
done
has "$(head "$u/no-such-file.js")" "$hsts" "a missing file"
has "$(head "$u/$wasm")" "$hsts" "the game's code"
has "$(head "http://127.0.0.1:$sub/boramsol")" "location: http://127.0.0.1:$sub/boramsol/" "the subpath without its slash"

# The first visit: every file the service worker keeps, and sw.js, as a browser with
# and without brotli downloads them.
mapfile -t visit < <(sed -n 's/^ *\["\([^"]*\)",.*/\1/p' "$site/sw.js")
[[ ${#visit[@]} -gt 3 ]] || fail "no file list in sw.js"
visit_bytes() {
  local total=0 f n
  for f in "${visit[@]}" sw.js; do
    n=$(curl -sk -o /dev/null -w '%{size_download}' -H "Accept-Encoding: $1" "$u/$f")
    total=$((total + n))
  done
  echo $(( (total + 512) / 1024 ))
}
with_br=$(visit_bytes "gzip, deflate, br")
gzip_only=$(visit_bytes "gzip, deflate")
[[ $with_br -lt $gzip_only ]] || fail "brotli saves nothing: $with_br KiB against $gzip_only KiB"

# Newer versions: the same site with the version in index.html and sw.js changed.
make_version() {
  local v=$1 dir="$work/v$1/boramsol-site-$1"
  mkdir -p "$dir" && cp -r "$pack/site" "$dir/site"
  echo "<!-- $v -->" >>"$dir/site/index.html"
  echo "// $v" >>"$dir/site/sw.js"
  rm -f "$dir/site/index.html".{br,gz} "$dir/site/sw.js".{br,gz}
  tar -czf "$work/boramsol-site-$v.tar.gz" -C "$work/v$v" "boramsol-site-$v"
}
make_version 0.9.1
make_version 0.9.2
# 0.9.2's code under a name of its own, as a new build's would be.
code=$(ls "$site" | grep -E '^boramsol\.[0-9a-f]{12}\.js$' | sed -n 1p)
renamed=boramsol.0000000c0de2.js
(cd "$work/v0.9.2/boramsol-site-0.9.2/site" && for f in "$code" "$code.br" "$code.gz"; do mv "$f" "${renamed}${f#"$code"}"; done &&
   sed -i "s/$code/$renamed/g" index.html sw.js)
tar -czf "$work/boramsol-site-0.9.2.tar.gz" -C "$work/v0.9.2" boramsol-site-0.9.2
serves() { curl -sk --compressed "$u/" | grep -qF -- "$1"; }
# Asks for the page, sw.js and a style sheet over and over while CMD runs; every
# answer must be 200. Each request on a connection of its own: nginx's reload closes
# idle kept-alive connections, which a browser meets by asking again, and curl
# would count as a failure.
while_asked() {
  local stop="$work/stop" codes="$work/codes.txt" urls=()
  for _ in $(seq 10); do urls+=(-o /dev/null "$u/" -o /dev/null "$u/sw.js" -o /dev/null "$u/page.css"); done
  rm -f "$stop" "$codes"
  ( while [[ ! -e $stop ]]; do curl -sk --http1.1 -H 'Connection: close' -w '%{http_code}\n' "${urls[@]}" >>"$codes"; done ) &
  local loop=$!
  for _ in $(seq 100); do [[ $(wc -l <"$codes" 2>/dev/null || echo 0) -ge 30 ]] && break; sleep 0.05; done
  "$@"; local rc=$?
  sleep 0.3; touch "$stop"; wait "$loop"
  local bad; bad=$(grep -vc '^200$' "$codes" || true)
  [[ $bad -eq 0 ]] || fail "$bad of $(wc -l <"$codes") answers were not 200 during: $* ($(sort "$codes" | uniq -c | sed -n 1,5p | tr '\n' ' '))"
  return $rc
}
copies() { find "$srv" -mindepth 1 -maxdepth 1 -type d -name 'site.*' | wc -l; }
target() { basename "$(readlink "$1")"; }

while_asked update "$work/boramsol-site-0.9.1.tar.gz" "$site" || fail "update: $(cat "$work/update.txt")"
serves "<!-- 0.9.1 -->" || fail "the update does not serve 0.9.1"
[[ -L $site && -L $site.previous && $(copies) -eq 2 ]] || fail "after the update: $(ls -l "$srv")"
[[ $(stat -c %a "$site/") == 755 && $(stat -c %a "$site/index.html") == 644 ]] || fail "the new copy is not readable by nginx"
# (nginx -s reload only sends the signal: the master says so in its log a moment later)
for _ in $(seq 50); do grep -q 'reconfiguring' "$work/logs/error.log" && break; sleep 0.1; done
grep -q 'reconfiguring' "$work/logs/error.log" || fail "nginx was not reloaded"

while_asked update --rollback "$site" || fail "rollback: $(cat "$work/update.txt")"
! serves "<!-- 0.9.1 -->" || fail "the rollback still serves 0.9.1"
[[ $(copies) -eq 2 && $(target "$site.previous") == site.0.9.1.* ]] || fail "after the rollback: $(ls -l "$srv")"

while_asked update "$work/boramsol-site-0.9.2.tar.gz" "$site" || fail "second update: $(cat "$work/update.txt")"
serves "<!-- 0.9.2 -->" || fail "the second update does not serve 0.9.2"
# A page opened just before the swap still finds the code it names; the new code is there.
for f in "$code" "$renamed"; do
  has "$(head "$u/$f" -H 'Accept-Encoding: br')" " 200" "after the second update, $f"
done
[[ $(copies) -eq 2 && $(target "$site") == site.0.9.2.* && $(target "$site.previous") != site.0.9.1.* ]] ||
  fail "after the second update, not one previous copy: $(ls -l "$srv")"
update --rollback "$site" && update --rollback "$site" || fail "rollback twice: $(cat "$work/update.txt")"
serves "<!-- 0.9.2 -->" || fail "two rollbacks do not come back to 0.9.2"

# What must change nothing: archives that are not the site's, a broken nginx
# configuration, a rollback with nothing before it.
printf 'not an archive' >"$work/garbage.tar.gz"
mkdir -p "$work/bad/boramsol-site-1.0/site" && echo x >"$work/bad/boramsol-site-1.0/site/sw.js"
tar -czf "$work/no-index.tar.gz" -C "$work/bad" boramsol-site-1.0
tar -czf "$work/other.tar.gz" -C "$work" other
state=$(ls -l "$srv" | md5sum)
for bad in garbage no-index other missing; do
  ! update "$work/$bad.tar.gz" "$site" || fail "the $bad archive was taken"
  python3 -c 'import sys; sys.exit(not any("\uac00" <= c <= "\ud7a3" for c in open(sys.argv[1], encoding="utf-8").read()))' "$work/update.txt" || fail "no plain Korean word for the $bad archive: $(cat "$work/update.txt")"
done
cp "$work/nginx.conf" "$work/broken.conf" && echo 'http { unknown_thing on; }' >>"$work/broken.conf"
! BORAMSOL_NGINX="$nginx -p $work -c $work/broken.conf" update "$work/boramsol-site-0.9.1.tar.gz" "$site" ||
  fail "an update went on past a failing nginx -t"
grep -q 'nginx -t' "$work/update.txt" || fail "the failing nginx -t is not named: $(cat "$work/update.txt")"
! update --rollback "$work/srv2/site" || fail "a rollback with no previous copy succeeded"
[[ $(ls -l "$srv" | md5sum) == "$state" ]] && serves "<!-- 0.9.2 -->" || fail "a refused update changed the site: $(ls -l "$srv")"
[[ -z $(find "$srv" -maxdepth 1 -name '.*') ]] || fail "refused updates left files: $(ls -la "$srv")"

# A site folder that is a link made by hand to a folder elsewhere: updated twice, that
# folder is never removed, and one rollback returns to it.
mkdir -p "$work/elsewhere" && cp -r "$pack/site" "$work/elsewhere/mine"
mkdir -p "$work/srv3" && ln -s "$work/elsewhere/mine" "$work/srv3/site"
update "$work/boramsol-site-0.9.1.tar.gz" "$work/srv3/site" && update --rollback "$work/srv3/site" ||
  fail "update and rollback of a hand-made link: $(cat "$work/update.txt")"
[[ $(readlink "$work/srv3/site") == "$work/elsewhere/mine" ]] || fail "the rollback did not return to the hand-made folder"
update "$work/boramsol-site-0.9.1.tar.gz" "$work/srv3/site" && update "$work/boramsol-site-0.9.2.tar.gz" "$work/srv3/site" ||
  fail "updates of a hand-made link: $(cat "$work/update.txt")"
[[ -f $work/elsewhere/mine/index.html ]] || fail "an update removed the folder a hand-made link pointed to"

echo "first visit through nginx: $with_br KiB with brotli, $gzip_only KiB with gzip only"
echo "site archive under nginx ($($nginx -v 2>&1 | sed 's/.*nginx\///')): recipes (root and /boramsol/), HTTPS, types, policy, headers on errors, caching, brotli and gzip with Vary, update, rollback and a second update while serving, refused updates, a hand-made link: ok"
