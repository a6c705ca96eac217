#!/usr/bin/env bash
# Builds the Debian package montavigo_<version>_<arch>.deb with CPack into the
# repository's top folder: a Release build without tests in build-deb/, with
# Debian's hardening flags, installed under /usr.
#   bash scripts/package.sh            then   sudo apt install ./montavigo_*.deb
# MTV_PACKAGE_BUILD=<folder> builds elsewhere. MTV_PACKAGE_FROM=<build folder>
# packages an existing build as it is (quicker; it keeps that build's type and
# flags, for example build/ of scripts/test.sh, RelWithDebInfo without
# Debian's hardening flags).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MTV_PACKAGE_BUILD:-$root/build-deb}"

bash "$root/scripts/setup.sh"
# dpkg-shlibdeps (from dpkg-dev) works out the package's Depends.
if ! command -v dpkg-shlibdeps >/dev/null; then
  SUDO=""; [ "$(id -u)" != 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
fi

package() {
  cmake --build "$build" -j"$(nproc)"
  rm -f "$build"/montavigo*.deb "$root"/montavigo*.deb
  (cd "$build" && cpack -G DEB)
  cp "$build"/montavigo*.deb "$root/"
  ls "$root"/montavigo*.deb
}

if [ -n "${MTV_PACKAGE_FROM:-}" ]; then
  build="$(cd "$MTV_PACKAGE_FROM" && pwd)"
  package
  exit 0
fi

export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMONTAVIGO_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}"
package
