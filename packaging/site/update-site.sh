#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# 보람솔 웹 사이트를 새 버전으로 바꾸거나(설치 포함) 바로 전 버전으로 되돌립니다.
# Puts a new site archive in place (or installs it the first time), or goes back to
# the copy before it. Runs as root with no terminal (sudo, cron, a remote shell):
#
#   sudo sh update-site.sh boramsol-site-VERSION.tar.gz /srv/boramsol/site
#   sudo sh update-site.sh --rollback /srv/boramsol/site
#
# SITE_FOLDER (nginx's root) is a symbolic link to a folder beside it named for the
# version, e.g. /srv/boramsol/site -> site.0.1.0.20270103142900. The new copy is
# unpacked beside it (everything else first, then sw.js, then index.html) and the link
# is swapped with one rename, so the site answers throughout and a browser never
# meets a new sw.js beside old files; the game's code that the old copy names goes
# along, for pages opened just before. Exactly one previous copy stays beside it
# (site.previous links to it) for --rollback, which swaps the two back. nginx's
# configuration is checked with `nginx -t` before anything changes and nginx is
# reloaded after. A site folder that is still a plain folder (put there by hand) is
# turned into the link on the first update.
#
# BORAMSOL_NGINX, when set, is the nginx command to check and reload with (default
# `nginx`, reloaded by systemd when it runs nginx; a stopped nginx is only named).
# Exit status 0 only when the copy asked for is in place; a failure before the swap
# leaves the site as it was, and one after it (the reload) says so.
set -eu
umask 022

say() { printf '%s\n' "$*"; }
die() { printf 'update-site: %s\n' "$*" >&2; exit 1; }

usage="사용법 (usage): update-site.sh NEW_ARCHIVE SITE_FOLDER | update-site.sh --rollback SITE_FOLDER"
rollback=0
case ${1:-} in
  --rollback) [ $# -eq 2 ] || die "$usage"; rollback=1; site=$2 ;;
  -h|--help) sed -n '3,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  -*|'') die "$usage" ;;
  *) [ $# -eq 2 ] || die "$usage"; archive=$1; site=$2 ;;
esac
case $site in
  /*) ;;
  *) site=$(pwd)/$site ;;
esac
site=${site%/}
[ -n "$site" ] && [ "$site" != / ] || die "사이트 폴더가 잘못되었습니다 (bad SITE_FOLDER): $2"
base=$(dirname "$site")
name=$(basename "$site")
previous="$site.previous"

nginx_cmd=${BORAMSOL_NGINX:-nginx}
nginx_present() { command -v "${nginx_cmd%% *}" >/dev/null 2>&1; }
check_nginx() {
  nginx_present || { say "nginx가 없어 설정 검사를 건너뜁니다 (no nginx found; not checked)."; return 0; }
  # shellcheck disable=SC2086  # the command is words on purpose
  $nginx_cmd -t -q 2>"$work/nginx-t.txt" ||
    die "nginx 설정에 오류가 있어 아무것도 바꾸지 않았습니다 (nginx -t failed; nothing changed): $(cat "$work/nginx-t.txt")"
}
reload_nginx() {
  nginx_present || return 0
  if [ -z "${BORAMSOL_NGINX:-}" ] && [ -d /run/systemd/system ] && command -v systemctl >/dev/null 2>&1; then
    if ! systemctl is-active --quiet nginx 2>/dev/null; then
      say "nginx가 꺼져 있습니다. 켜려면: sudo systemctl start nginx (nginx is not running; the site is in place)"
      return 0
    fi
    systemctl reload nginx || die "사이트는 바뀌었지만 nginx를 다시 읽히지 못했습니다 (site swapped, nginx reload failed)"
  else
    # shellcheck disable=SC2086
    $nginx_cmd -s reload 2>"$work/nginx-s.txt" ||
      die "사이트는 바뀌었지만 nginx를 다시 읽히지 못했습니다 (site swapped, nginx reload failed): $(cat "$work/nginx-s.txt")"
  fi
}

# link_as TARGET PATH: PATH becomes a link to TARGET (a name beside it) in one rename.
link_as() {
  ln -s "$1" "$base/.$name.link.$$"
  mv -T "$base/.$name.link.$$" "$2" || { rm -f "$base/.$name.link.$$"; return 1; }
}
# target_of LINK: what LINK points to, as written (a name beside it when this script made
# it; a link made by hand may point elsewhere, and what it points to is never removed).
target_of() { [ -L "$1" ] && readlink "$1"; }
# beside NAME: the folder NAME points to from the site's folder.
beside() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$base/$1" ;; esac; }

mkdir -p "$base" || die "$base 폴더를 만들 수 없습니다 (cannot create $base)"
work=$(mktemp -d "$base/.$name.unpack.XXXXXX") || die "$base 에 쓸 수 없습니다 (cannot write to $base)"
trap 'rm -rf "$work"' EXIT

# A plain folder left by an earlier, hand-made install is put aside with a link in its
# place: in one exchange where the system has renameat2 (through Python's ctypes), the
# link pointing at the folder's new place in the work folder until the new version
# replaces it; else in two renames (the only moment the site is briefly missing).
# Sets adopted to where the folder now is.
adopted=""
adopt_plain_folder() {
  [ -d "$site" ] && [ ! -L "$site" ] || return 0
  ln -s "$(basename "$work")/plain" "$work/plain"
  if command -v python3 >/dev/null 2>&1 && python3 - "$work/plain" "$site" <<'PY' 2>/dev/null
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
if libc.renameat2(AT_FDCWD, sys.argv[1].encode(), AT_FDCWD, sys.argv[2].encode(), RENAME_EXCHANGE) != 0:
    sys.exit(os.strerror(ctypes.get_errno()))
PY
  then
    adopted="$work/plain"
  else
    rm -f "$work/plain"
    adopted="$base/$name.kept.$(date -u +%Y%m%d%H%M%S)"
    mv -T "$site" "$adopted" && ln -s "$(basename "$adopted")" "$site"
  fi
  [ -L "$site" ] || die "$site 를 바꾸지 못했습니다 (could not turn $site into a link)"
}

if [ $rollback -eq 1 ]; then
  before=$(target_of "$previous") || die "되돌릴 이전 버전이 없습니다 (no previous copy: $previous)"
  [ -d "$(beside "$before")" ] || die "이전 버전 폴더가 없습니다 (the previous copy is gone: $(beside "$before"))"
  now=$(target_of "$site") || die "$site 가 이 스크립트로 설치되지 않았습니다 (not a link made by this script)"
  check_nginx
  link_as "$before" "$site" || die "되돌리지 못했습니다; 사이트는 그대로입니다 (rollback failed; site unchanged)"
  link_as "$now" "$previous" || die "되돌렸지만 $previous 를 고치지 못했습니다"
  reload_nginx
  say "이전 버전으로 되돌렸습니다 (rolled back): $site -> $before (그다음 버전은 $previous 에 남겨 둠)"
  exit 0
fi

# ---- An update (or the first install).
[ -f "$archive" ] || die "새 버전 파일이 없습니다 (no such archive): $archive"
# The archive is checked before anything is unpacked: one folder boramsol-site-VERSION/
# with site/index.html and site/sw.js, no links, nothing outside that folder.
tar -tvzf "$archive" >"$work/list.txt" 2>"$work/tar.txt" ||
  die "새 버전 파일이 망가졌거나 tar.gz 가 아닙니다 (not a readable .tar.gz): $(head -c 300 "$work/tar.txt")"
! grep -q '^[lhcbp]' "$work/list.txt" || die "새 버전 파일에 링크나 특수 파일이 있습니다 (links in the archive)"
tar -tzf "$archive" >"$work/names.txt"
top=$(sed -n 1p "$work/names.txt" | cut -d/ -f1)
case $top in
  boramsol-site-?*) ;;
  *) die "보람솔 사이트 파일이 아닙니다 (not a Boramsol site archive): $archive" ;;
esac
version=${top#boramsol-site-}
if grep -v "^$top\(/\|\$\)" "$work/names.txt" | grep -q . || grep -q '\(^\|/\)\.\.\(/\|$\)' "$work/names.txt"; then
  die "새 버전 파일에 다른 폴더가 섞여 있습니다 (the archive holds more than $top/)"
fi
for f in index.html sw.js; do
  grep -qx "$top/site/$f" "$work/names.txt" || die "새 버전에 site/$f 가 없습니다 (no site/$f in the archive)"
done
check_nginx

# Unpacked in the order the site needs: everything else, then sw.js, then index.html.
tar -xzf "$archive" -C "$work" --no-same-owner --exclude="$top/site/sw.js" --exclude="$top/site/index.html" \
    "$top/site" 2>"$work/tar.txt" &&
  tar -xzf "$archive" -C "$work" --no-same-owner "$top/site/sw.js" 2>>"$work/tar.txt" &&
  tar -xzf "$archive" -C "$work" --no-same-owner "$top/site/index.html" 2>>"$work/tar.txt" ||
  die "새 버전을 풀지 못했습니다; 사이트는 그대로입니다 (unpack failed, disk full?): $(head -c 300 "$work/tar.txt")"
# The game's code that the copy in use names (its hashed .js and .wasm, with their
# .br and .gz) goes along, so that a page opened just before the swap still finds it.
if [ -f "$site/sw.js" ]; then
  grep -ho 'boramsol\.[0-9a-f]\{12\}\.\(js\|wasm\)' "$site/sw.js" "$site/index.html" 2>/dev/null | sort -u >"$work/code.txt" || true
  while read -r code; do
    for f in "$code" "$code.br" "$code.gz"; do
      if [ -f "$site/$f" ] && [ ! -e "$work/$top/site/$f" ]; then
        cp -p "$site/$f" "$work/$top/site/$f" || die "새 버전을 준비하지 못했습니다; 사이트는 그대로입니다 (copy failed, disk full?)"
      fi
    done
  done <"$work/code.txt"
fi
chmod -R u+rwX,go+rX,go-w "$work/$top/site"
new="$name.$version.$(date -u +%Y%m%d%H%M%S)"
[ ! -e "$base/$new" ] || new="$new.$$"
mv -T "$work/$top/site" "$base/$new"
chmod 755 "$base/$new"

adopt_plain_folder
old=$(target_of "$site" || true)
dropped=$(target_of "$previous" || true)
link_as "$new" "$site" || { rm -rf "${base:?}/$new"; die "사이트를 바꾸지 못했습니다; 그대로입니다 (swap failed; site unchanged)"; }
if [ "$adopted" = "$work/plain" ]; then
  old="$name.kept.$(date -u +%Y%m%d%H%M%S)"
  mv -T "$adopted" "$base/$old"
fi
if [ -n "$old" ]; then
  link_as "$old" "$previous" || say "경고: $previous 를 고치지 못했습니다 (could not update $previous)"
fi
# Exactly one previous copy: the one before it goes, and so do copies that earlier,
# interrupted runs left.
for dir in "$base/$name".*; do
  [ -d "$dir" ] && [ ! -L "$dir" ] || continue
  d=$(basename "$dir")
  [ "$d" = "$new" ] || [ "$d" = "$old" ] && continue
  case $d in
    "$name".*.[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*) rm -rf "${base:?}/$d" ;;
  esac
done
case $dropped in */*) dropped="" ;; esac   # only a copy this script made beside the site goes
[ -n "$dropped" ] && [ -d "$base/$dropped" ] && [ "$dropped" != "$old" ] && [ "$dropped" != "$new" ] &&
  rm -rf "${base:?}/$dropped"
rm -f "$base/.$name.link".* 2>/dev/null || true
reload_nginx
if [ -n "$old" ]; then
  say "새 버전 $version 으로 바꾸었습니다 (updated): $site -> $new (이전 버전: $previous -> $old)"
else
  say "보람솔 $version 을 설치했습니다 (installed): $site -> $new"
fi
