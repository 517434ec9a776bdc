# Helpers for scripts that fetch Debian source packages. Sourced, not run.
# Expects log, die and as_root (which fills the array `sudo`) from the caller.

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
