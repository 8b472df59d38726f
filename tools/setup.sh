# Shared by ./play and ./check: installs the missing Debian packages and
# configures a build directory.

# libpng-dev: the captured frames; imagemagick: the tests read them back with
# it; zlib1g-dev and console-setup-linux: mkdata's gzip reading and the
# console fonts of the sample data; python3: the random-play test; xvfb,
# openbox and xdotool: the window host's play test (a virtual desktop with a
# window manager, and a player's keys and mouse on it).
ZUL_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
  imagemagick zlib1g-dev console-setup-linux python3 xvfb openbox xdotool)

zul_install_packages() {
  local missing=()
  for p in "${ZUL_PACKAGES[@]}" ccache; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    # Some packages (the keyboard configuration behind the console fonts)
    # would ask questions; take their defaults.
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "Missing packages. Run: sudo apt-get install -y ${missing[*]}" >&2
    # ccache is optional; everything else is needed.
    for p in "${missing[@]}"; do [ "$p" = ccache ] || exit 1; done
  fi
}

# zul_configure DIR BUILD_TYPE [cmake args...]
zul_configure() {
  local dir=$1 type=$2
  shift 2
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@"
  else
    cmake -S . -B "$dir" "$@" >/dev/null
  fi
}
