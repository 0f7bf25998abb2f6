# shellcheck shell=bash
# The checks of an installed tree, one place each, sourced by tools/check-install (what
# `cmake --install` of a build delivers) and tools/check-packages (the packages and the staged
# installs they are compared with). A finding goes to the caller's function `fail MESSAGE`, which
# counts it; the checks themselves always return normally. WHERE names the install in messages.

# check_unit_starts WHERE UNIT PROGRAM: the systemd unit file UNIT starts PROGRAM, by the
# absolute path it has in that install, after the check of the instance's settings beside it
# (PROGRAM-check), which is the only command it runs before.
check_unit_starts() {
  local where=$1 unit=$2 program=$3
  grep -qxF "ExecStart=$program" "$unit" ||
    fail "$where: $(basename "$unit") does not start $program: $(grep '^ExecStart=' "$unit")"
  [[ $(grep '^ExecStartPre=' "$unit") == "ExecStartPre=$program-check" ]] ||
    fail "$where: $(basename "$(dirname "$unit")")/$(basename "$unit") does not check its" \
      "settings with $program-check first:" \
      "$(grep '^ExecStartPre=' "$unit" | paste -sd ' ')"
}

# unit_values UNIT SECTION KEY: every value that the unit file UNIT assigns to KEY in SECTION, one a
# line, in order.
unit_values() {
  awk -v section="[$2]" -v key="$3" '
    /^\[/ { inside = ($0 == section); next }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$1"
}

# check_unit_settings WHERE UNIT SCOPE: the unit file UNIT, of the system's or a user's service
# manager (SCOPE system or user), has the settings the service guide's promises rest on, each
# given once (a list, such as ExecStartPre=, with exactly these entries, in this order): the
# committer is started again after a crash, its log reaches the journal, it gets no new
# privileges, and it starts with the settings of its instance, from boot or from the user's log-in
# (or lingering). The check before the start is check_unit_starts'.
check_unit_settings() {
  local where=$1 unit=$2 scope=$3 line section key expected actual
  local settings=(
    "Service Type exec"
    "Service Restart on-failure"
    "Service RestartSec 10s"
    "Service StandardOutput journal"
    "Service StandardError journal"
    "Service NoNewPrivileges yes"
  )
  if [[ $scope == system ]]; then
    settings+=(
      "Service EnvironmentFile /etc/scancommit/%i.env"
      "Service User scancommit"
      "Install WantedBy multi-user.target"
    )
  else
    settings+=(
      "Unit AssertFileNotEmpty %E/scancommit/%i.env"
      "Service EnvironmentFile %E/scancommit/%i.env"
      "Install WantedBy default.target"
    )
  fi
  for line in "${settings[@]}"; do
    read -r section key expected <<<"$line"
    actual=$(unit_values "$unit" "$section" "$key" | paste -sd '|')
    [[ $actual == "$expected" ]] ||
      fail "$where: $(basename "$unit") ($scope) sets $section/$key to '$actual', not '$expected'"
  done
}

# check_example_env WHERE FILE ROOT NAMED...: the example settings FILE are comments only (no
# instance reads them, and they must set nothing by being copied whole), and they name each of
# NAMED, the places of themselves and of the guide as they are once installed, which exist below
# ROOT (the install's own root, or "" when NAMED are the paths in the tree itself).
check_example_env() {
  local where=$1 file=$2 root=$3 named
  shift 3
  if grep -q '^[^#]' "$file"; then
    fail "$where: example.env has active lines"
  fi
  for named in "$@"; do
    grep -qF "$named" "$file" || fail "$where: example.env does not name $named"
    [[ -f $root$named ]] || fail "$where: example.env names $named, which it does not hold"
  done
}

# check_system_docs WHERE PREFIX SYSTEM: the documents installed below PREFIX (the install's
# prefix, which holds share/) are those of SYSTEM (linux or windows): every guide of docs/ but the
# development guide and those named after the other system, and the manual page on Linux only.
check_system_docs() {
  local where=$1 prefix=$2 system=$3 other doc expected=() installed
  [[ $system == linux ]] && other=windows || other=linux
  for doc in docs/*.md; do
    [[ $doc == docs/development.md || $doc == docs/$other* ]] || expected+=("${doc#docs/}")
  done
  installed=$(find "$prefix/share/doc/scancommit/docs" -maxdepth 1 -name '*.md' -printf '%f\n' \
    2>/dev/null | LC_ALL=C sort)
  [[ $installed == "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ]] ||
    fail "$where: the guides installed are '$(tr '\n' ' ' <<<"$installed")', not '${expected[*]}'"
  if [[ $system == linux && ! -f $prefix/share/man/man1/scancommit.1 &&
    ! -f $prefix/share/man/man1/scancommit.1.gz ]]; then
    fail "$where: no manual page"
  elif [[ $system == windows && -e $prefix/share/man ]]; then
    fail "$where: the manual page is installed on Windows: $(find "$prefix/share/man" -type f)"
  fi
}

# The anchors of the headings of the Markdown file $1, as GitHub and most viewers name them:
# lower case, without punctuation, blanks turned into "-".
heading_anchors() {
  sed -n 's/^#\{1,6\} \{1,\}//p' "$1" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# check_links WHERE ROOT: every relative link (and image) of every Markdown document below ROOT
# names a file below ROOT and, with an anchor, a heading of that file.
check_links() {
  local where=$1 root=$2 document target file anchor path links=0
  while IFS= read -r -d '' document; do
    while IFS= read -r target; do
      case $target in http://* | https://* | mailto:*) continue ;; esac
      links=$((links + 1))
      file=${target%%#*} anchor=
      [[ $target == *'#'* ]] && anchor=${target#*#}
      path=$document
      [[ -n $file ]] && path=$(realpath -m "$(dirname "$document")/$file")
      if [[ $path != "$root"/* || ! -f $path ]]; then
        fail "$where: ${document#"$root"/} links to $target, which is not installed there"
      elif [[ -n $anchor ]] && ! heading_anchors "$path" | grep -xF -- "$anchor" >/dev/null; then
        fail "$where: ${document#"$root"/} links to $target, which has no such heading"
      fi
    done < <(grep -o '\]([^)]*)' "$document" | sed 's/^](//; s/)$//')
  done < <(find "$root" -name '*.md' -print0)
  echo "${0##*/}: $where: $links links checked"
}
