# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the run and test commands: installs what is missing, configures and builds.
set -euo pipefail

MORVANEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# What building and running the program needs (the run command installs these).
MORVANEX_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev
                   fonts-liberation fonts-noto-core fonts-noto-cjk qt6-translations-l10n
                   libssl-dev zlib1g-dev libblkid-dev pkg-config)
# What the tests need beside those (the test command installs both): the system's tools
# that make the images and check the package, and a display server with a small window
# manager for the tests of how windows stack.
MORVANEX_TEST_PACKAGES=(util-linux e2fsprogs exfatprogs exfat-fuse desktop-file-utils dpkg-dev file
                        lintian appstream man-db groff-base python3 xvfb xauth openbox
                        libfuse3-dev fuse3 gddrescue binutils
                        gdisk fdisk dosfstools ntfs-3g xorriso genisoimage)

# ensure_packages [NAME...]: installs the Debian packages of the arrays named (by default
# MORVANEX_PACKAGES) that are not there yet. As root it runs apt-get; otherwise it prints
# the command to run as root (and its sudo form where sudo is installed) and stops.
ensure_packages() {
    local lists=("$@")
    [ "${#lists[@]}" -gt 0 ] || lists=(MORVANEX_PACKAGES)
    local missing=()
    local list package
    for list in "${lists[@]}"; do
        local -n packages="$list"
        for package in "${packages[@]}"; do
            if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
                missing+=("$package")
            fi
        done
        unset -n packages
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "Morvanex needs these Debian packages: ${missing[*]}" >&2
        echo "Install them as root:  apt-get install ${missing[*]}" >&2
        if command -v sudo >/dev/null 2>&1; then
            echo "or with sudo:  sudo apt-get install ${missing[*]}" >&2
        fi
        echo "then run this command again." >&2
        exit 1
    fi
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$MORVANEX_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}
