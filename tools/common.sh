# Shared by the tools scripts: paths and the build step.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${REPORTS_BUILD_DIR:-$root/build}"
build_asan="${REPORTS_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="$(nproc)"

# configure_build <dir> [cmake options...]
configure_build() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}
