#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages Tavrick needs to build, test and run; installs nothing
# when all of them are present already.
set -euo pipefail

packages=(
    cmake ninja-build g++ git make pkg-config
    qt6-base-dev qt6-declarative-dev
    qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models
    qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates
    qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-dialogs
    qml6-module-qt-labs-folderlistmodel qml6-module-qtcore qml6-module-qttest
    qml6-module-qt-labs-platform qml6-module-qt-labs-settings
    qt6-tools-dev qt6-l10n-tools
    libqt6svg6
    desktop-file-utils appstream
)
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
