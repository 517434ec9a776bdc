#!/usr/bin/env bash
# The site archive served by nginx with its own recipe (nginx/boramsol.conf), on
# free local ports with a self-made certificate in place of Let's Encrypt's: the
# recipe passes `nginx -t`, HTTP goes to HTTPS, and the answers carry the site's
# types, policy, caching rules and precompressed copies.
#   site_under_nginx.sh ARCHIVE
# nginx is Debian's; when this machine has none installed, its packages are fetched
# with `apt-get download` and unpacked into ~/.cache/boramsol-nginx/ (nothing is
# installed and no service is started).
set -euo pipefail
archive=$(realpath "$1")
work=$(mktemp -d)
nginx_pid=""
cleanup() {
  if [[ -n $nginx_pid ]]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f $work/logs/error.log ]] && sed 's/^/  nginx: /' "$work/logs/error.log"; exit 1; }
for tool in curl openssl python3; do command -v $tool >/dev/null || fail "missing $tool"; done

nginx=$(command -v nginx || true)
[[ -z $nginx && -x /usr/sbin/nginx ]] && nginx=/usr/sbin/nginx
mime=/etc/nginx/mime.types
if [[ -z $nginx || ! -f $mime ]]; then
  version=$(apt-cache policy nginx | sed -n 's/^ *Candidate: //p')
  [[ -n $version && $version != "(none)" ]] || fail "no nginx package known to apt"
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/boramsol-nginx/$version"
  if [[ ! -x $cache/usr/sbin/nginx ]]; then
    rm -rf "$cache.part" && mkdir -p "$cache.part/debs"
    (cd "$cache.part/debs" && apt-get download -qq nginx nginx-common >/dev/null 2>&1) || fail "apt-get download nginx failed"
    for deb in "$cache.part"/debs/*.deb; do dpkg-deb -x "$deb" "$cache.part"; done
    rm -rf "$cache.part/debs" "$cache" && mv "$cache.part" "$cache"
  fi
  nginx=$cache/usr/sbin/nginx
  mime=$cache/etc/nginx/mime.types
fi

tar -xzf "$archive" -C "$work"
top=$(ls "$work")
site="$work/$top/site"
[[ -d $site ]] || fail "no site/ in the archive"
mkdir -p "$work/logs"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=boramsol.example.org \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fail "no certificate"
read -r http https < <(python3 -c 'import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
# The recipe as a reader follows it: the server's name, the certificate, the folder.
sed -e "s#/etc/letsencrypt/live/boramsol.example.org/fullchain.pem#$work/cert.pem#" \
    -e "s#/etc/letsencrypt/live/boramsol.example.org/privkey.pem#$work/key.pem#" \
    -e "s#/srv/boramsol/site#$site#" \
    -e "s#listen 80;#listen 127.0.0.1:$http;#" -e "s#listen 443 ssl http2;#listen 127.0.0.1:$https ssl http2;#" \
    -e '/listen \[::\]/d' "$work/$top/nginx/boramsol.conf" >"$work/site.conf"
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
pid $work/nginx.pid;
error_log $work/logs/error.log;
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
}
CONF
"$nginx" -t -q -p "$work" -c "$work/nginx.conf" 2>"$work/t.txt" || fail "nginx -t: $(cat "$work/t.txt")"
"$nginx" -p "$work" -c "$work/nginx.conf" 2>>"$work/logs/error.log" &
nginx_pid=$!
for _ in $(seq 50); do curl -sk -o /dev/null "https://127.0.0.1:$https/" && break; sleep 0.1; done

# head PATH [CURL OPTION...]: the answer's status line and headers, lower-case names.
head() { curl -sk -D - -o /dev/null "$@" | tr -d '\r' | sed 's/^\([^:]*\):/\L\1:/'; }
has() { grep -qiF -- "$2" <<<"$1" || fail "$3: no '$2' in: $1"; }
policy="content-security-policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'"
u="https://127.0.0.1:$https"

answer=$(head "http://127.0.0.1:$http/")
has "$answer" "HTTP/1.1 301" "plain HTTP"
has "$answer" "location: https://" "plain HTTP"
answer=$(head "$u/")
for want in "HTTP/2 200" "content-type: text/html" "$policy" "x-content-type-options: nosniff" "cache-control: no-cache"; do
  has "$answer" "$want" "the page"
done
answer=$(head "$u/sw.js")
has "$answer" "$policy" "the service worker"
has "$answer" "cache-control: no-cache" "the service worker"
wasm=$(ls "$site" | grep -E '^boramsol\.[0-9a-f]{12}\.wasm$' | sed -n 1p)
[[ -n $wasm ]] || fail "no hashed wasm in the site"
answer=$(head "$u/$wasm" -H 'Accept-Encoding: gzip')
for want in "HTTP/2 200" "content-type: application/wasm" "content-encoding: gzip" \
            "cache-control: public, max-age=31536000, immutable" "x-content-type-options: nosniff"; do
  has "$answer" "$want" "the game's code"
done
! grep -qi '^content-security-policy' <<<"$answer" || fail "the code carries a policy of its own"
[[ $(curl -sk --compressed "$u/$wasm" | cmp - "$site/$wasm" && echo same) == same ]] || fail "the wasm arrives changed"
manifest=$(ls "$site" | grep -E '\.webmanifest$' | sed -n 1p)
if [[ -n $manifest ]]; then
  has "$(head "$u/$manifest")" "content-type: application/manifest+json" "the manifest"
fi
has "$(head "$u/no-such-file.js")" "HTTP/2 404" "a missing file"
echo "site archive under nginx ($("$nginx" -v 2>&1 | sed 's/.*nginx\///')): recipe, HTTPS, types, policy, caching and gzip copies: ok"
