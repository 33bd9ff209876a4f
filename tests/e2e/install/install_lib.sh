# Shared by the install checks: failing and skipping, and an install of the build into a temporary prefix.
# Source it after `set -euo pipefail`.

# Under CI a missing tool is a setup fault: fail rather than skip.
skip() {
  if [ -n "${CI:-}" ]; then echo "FAIL (CI): $*" >&2; exit 1; fi
  echo "SKIP: $*" >&2
  exit 77
}
fail() { echo "FAIL: $*" >&2; exit 1; }

need() { # need TOOL PACKAGE
  command -v "$1" >/dev/null || skip "$1 is missing (package $2)"
}

work=$(mktemp -d /tmp/phonarix-install.XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

# install_build BUILD_DIR PREFIX: the build's install rules into PREFIX, quietly.
install_build() {
  cmake --install "$1" --prefix "$2" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
}
