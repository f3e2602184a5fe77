# Shared by the run and test commands: installs what is missing, configures and builds.
set -euo pipefail

MORVANEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MORVANEX_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev
                   fonts-liberation fonts-noto-core fonts-noto-cjk qt6-translations-l10n util-linux e2fsprogs
                   exfatprogs exfat-fuse desktop-file-utils dpkg-dev file
                   lintian appstream man-db groff-base python3 libssl-dev zlib1g-dev
                   libblkid-dev gdisk fdisk dosfstools ntfs-3g xorriso genisoimage
                   pkg-config libfuse3-dev fuse3 gddrescue binutils)

# Installs the Debian packages the build needs, when they are not there yet. As root it
# runs apt-get; otherwise it prints the command to run and stops.
ensure_packages() {
    local missing=()
    local package
    for package in "${MORVANEX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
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
        echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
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
