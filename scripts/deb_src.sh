# SPDX-License-Identifier: Apache-2.0
# Helpers for the scripts that build Debian source packages into a cached prefix
# (wasm_deps.sh, windows_deps.sh). Sourced, not run. The caller defines log and die,
# the array `sources` of source packages and the maps `binary_of` (a binary package
# built from each, to read its version from the ordinary package lists) and
# `short_of` (its name in the cache key).

sudo=()
as_root() {   # reason: fills `sudo` when root rights must be asked for
  if [[ $(id -u) -ne 0 && ${#sudo[@]} -eq 0 ]]; then
    command -v sudo >/dev/null 2>&1 || die "run as root (or install sudo) to $1"
    sudo=(sudo)
  fi
}

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

apt_updated=0
apt_update_once() {
  [[ $apt_updated -eq 1 ]] && return
  as_root "update the package lists"
  log "updating the package lists"
  "${sudo[@]}" apt-get update -qq
  apt_updated=1
}

have_deb_src() {
  grep -qsE '^[[:space:]]*Types:.*\bdeb-src\b' /etc/apt/sources.list.d/*.sources ||
    grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list
}

# Adds source entries mirroring the binary ones already configured, whatever host
# they point at.
enable_deb_src() {
  local deb822=/etc/apt/sources.list.d/debian.sources one_line=/etc/apt/sources.list
  if [[ -f $deb822 ]] && grep -qE '^Types:.*\bdeb\b' "$deb822"; then
    as_root "enable Debian's source packages"
    log "enabling source entries (boramsol-deb-src.sources, copied from debian.sources)"
    sed -E 's/^Types:.*/Types: deb-src/' "$deb822" |
      "${sudo[@]}" tee /etc/apt/sources.list.d/boramsol-deb-src.sources >/dev/null
  elif [[ -f $one_line ]] && grep -qE '^[[:space:]]*deb[[:space:]]' "$one_line"; then
    as_root "enable Debian's source packages"
    log "enabling source entries (boramsol-deb-src.list, copied from sources.list)"
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$one_line" |
      "${sudo[@]}" tee /etc/apt/sources.list.d/boramsol-deb-src.list >/dev/null
  else
    die "no Debian package source found to copy; add a deb-src entry by hand"
  fi
}

# The versions of the source packages that apt would fetch today, read from the
# ordinary binary lists, one "binary-package version" line each (a binary-only
# rebuild names its source version in the Source field).
source_versions() {
  apt-cache show --no-all-versions "${binary_of[@]}" 2>/dev/null | awk '
    /^Package: / { pkg = $2 }
    /^Source: / && $3 ~ /^\(/ { src[pkg] = substr($3, 2, length($3) - 2) }
    /^Version: / { ver[pkg] = $2 }
    END { for (p in ver) print p, ((p in src) ? src[p] : ver[p]) }'
}

# Fills the map `version_of` (source package -> version) and adds "_<short>-<version>"
# for each source package to the variable `key`.
declare -A version_of=()
add_source_versions_to_key() {
  local b v s
  local -A binary_version=()
  while read -r b v; do binary_version[$b]=$v; done < <(source_versions)
  for s in "${sources[@]}"; do
    v=${binary_version[${binary_of[$s]}]:-}
    [[ -n $v ]] || die "apt knows no version of ${binary_of[$s]} (source $s)"
    version_of[$s]=$v
    key+="_${short_of[$s]}-$v"
  done
}

# Makes sure apt can fetch every source package at its version: enables the source
# entries and refreshes the lists only when it cannot yet.
sources_known() {
  local s
  for s in "${sources[@]}"; do
    grep -qxF "Version: ${version_of[$s]}" \
      <<<"$(apt-cache showsrc --only-source "$s" 2>/dev/null)" || return 1
  done
}
require_sources() {
  sources_known && return
  have_deb_src || enable_deb_src
  apt_update_once
  sources_known || die "apt cannot find the source packages ${sources[*]} at the versions of the binary lists"
}

# What follows works in the scratch folder `work` (logs, src/) of a build.
run_logged() {   # name, command...: the command's output goes to a log shown on failure
  local name=$1; shift
  if ! "$@" >>"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    die "$name failed: $*"
  fi
}

# source package [licence folder]: downloaded and unpacked to $work/src/<package>;
# with a folder, Debian's copyright file (every licence of the package) goes there.
fetch() {
  local s=$1 licences=${2:-} v=${version_of[$1]}
  (cd "$work/src" && run_logged "$s" apt-get source --download-only -qq "$s=$v")
  local dsc="$work/src/${s}_${v#*:}.dsc"
  [[ -f $dsc ]] || die "$s: no .dsc after the download"
  run_logged "$s" dpkg-source -x "$dsc" "$work/src/$s"
  [[ -z $licences ]] || cp "$work/src/$s/debian/copyright" "$licences/$s.txt"
}

# stage prefix: marks the staged prefix complete and moves it into place in one
# rename, so an interrupted run leaves nothing that looks complete; prints its path.
finish_prefix() {
  local stage=$1 prefix=$2
  printf '%s\n' "$key" >"$stage/.complete"
  [[ -e $prefix && ! -f $prefix/.complete ]] && rm -rf "$prefix"   # left over by hand
  if ! mv -T "$stage" "$prefix" 2>/dev/null; then
    # Another run finished the same prefix first; keep that one.
    [[ -f $prefix/.complete ]] || die "cannot move the new prefix to $prefix"
  fi
  log "done in $((SECONDS - started)) s"
  echo "$prefix"
}
