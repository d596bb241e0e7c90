# Sourced by scripts/setup.sh: the package sources that this host's apt
# already uses. The sources that setup adds take their address and key from
# the host's own entry for the release: a host behind a mirror or a proxy
# reaches them as it reaches the rest.

# The package sources this host's apt already uses, in apt's order, as "type
# address suite entry codename" lines (the entry is file:number, a stanza of
# a .sources file or a line of a .list file; the codename is the one its
# Release file gives, once apt has fetched it).
host_sources() {
  local out
  if ! out=$(apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(SOURCESENTRY) $(CODENAME)' 2>&1); then
    echo "setup: apt-get indextargets failed: $out" >&2
    return 1
  fi
  # (Each entry is listed once per index it has; the first listing keeps its place.)
  awk '!seen[$1 " " $2 " " $3]++' <<<"$out"
}
# The host's first 'deb' entry for the release as "suite address entry",
# whether it names the release by its codename or as "stable" (whose Release
# file, once fetched, gives the codename); nothing when there is none.
release_entry() { # codename
  local sources
  sources=$(host_sources) || return 1
  awk -v r="$1" '$1 == "deb" && ($3 == r || ($3 == "stable" && ($5 == r || $5 == ""))) { print $3, $2, $4; exit }' <<<"$sources"
}
has_source() { # type suite
  local sources
  sources=$(host_sources) || return 1
  awk -v t="$1" -v r="$2" '$1 == t && $3 == r { found = 1 } END { exit !found }' <<<"$sources"
}
# The key that an entry names (Signed-By), if any.
signed_by_of() { # file:number
  local file=${1%:*} n=${1##*:}
  case "$file" in
    *.sources) awk -v n="$n" 'BEGIN { s = 1 } /^[ \t]*#/ { next } /^[ \t]*$/ { if (seen) { s++; seen = 0 } next }
                 { seen = 1 } s == n && tolower($1) == "signed-by:" && NF == 2 { print $2; exit }' "$file" ;;
    *) sed -n "${n}p" "$file" | sed -n 's/.*\[[^]]*signed-by=\([^] ]*\).*/\1/p' ;;
  esac
}
