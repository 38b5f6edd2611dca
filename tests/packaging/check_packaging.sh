#!/usr/bin/env bash
# check_packaging.sh desktop-entry <file.desktop>
# check_packaging.sh metainfo <file.metainfo.xml> <project version>
# check_packaging.sh deb <CPackConfig.cmake> <scratch folder> <project version>
# Exits 77 (ctest's skip) when the tool a check needs is not installed.
set -euo pipefail

skip() {
    echo "SKIP: $1 is not installed"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

check_desktop_entry() {
    command -v desktop-file-validate >/dev/null || skip desktop-file-validate
    local report
    report=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate: $report"
    # It exits 0 on warnings; a warning is a fault too.
    [[ -z $report ]] || fail "desktop-file-validate: $report"
}

check_metainfo() {
    local file=$1 version=$2 newest
    # The newest release comes first and must be the version CMake builds.
    newest=$(grep -o '<release version="[^"]*"' "$file" | head -n1 | cut -d'"' -f2)
    [[ $newest == "$version" ]] ||
        fail "the newest release in $file is '$newest', the project version is $version"
    command -v appstreamcli >/dev/null || skip appstreamcli
    appstreamcli validate --no-net "$file" || fail "appstreamcli rejects $file"
}

check_deb() {
    local config=$1 scratch=$2 version=$3
    command -v dpkg-deb >/dev/null || skip dpkg-deb
    command -v cpack >/dev/null || skip cpack
    rm -rf "$scratch"
    cpack --config "$config" -G DEB -B "$scratch" >"$scratch.log" 2>&1 ||
        fail "cpack failed: $(cat "$scratch.log")"
    local debs=("$scratch"/*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb in $scratch"
    local deb=${debs[0]}

    [[ $(dpkg-deb -f "$deb" Package) == tavrick ]] || fail "package name"
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version is not $version"
    [[ $(dpkg-deb -f "$deb" Maintainer) == "The Tavrick developers" ]] || fail "maintainer"
    [[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] ||
        fail "architecture"

    local depends package
    depends=$(dpkg-deb -f "$deb" Depends)
    for package in git libqt6quick6 libqt6network6 libqt6svg6 qml6-module-qtquick-controls \
        qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel; do
        [[ ", $depends, " == *", $package, "* ]] || fail "Depends lacks $package: $depends"
    done
    # A misspelt name would make the package uninstallable; the build machine has them all.
    for package in ${depends//,/ }; do
        dpkg-query -W "$package" >/dev/null 2>&1 ||
            fail "Depends names $package, which dpkg does not know here"
    done

    local files expected
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}' | sort)
    expected=$(sort <<'LIST'
-rw-r--r-- ./usr/share/applications/tavrick.desktop
-rw-r--r-- ./usr/share/doc/tavrick/copyright
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/tavrick.svg
-rw-r--r-- ./usr/share/metainfo/io.github.tavrick.Tavrick.metainfo.xml
-rwxr-xr-x ./usr/bin/git-tavrick
-rwxr-xr-x ./usr/bin/tavrick
-rwxr-xr-x ./usr/bin/tavrick-message-editor
LIST
)
    [[ $files == "$expected" ]] || fail "package contents:
$files
expected:
$expected"
}

mode=$1
shift
case $mode in
desktop-entry) check_desktop_entry "$@" ;;
metainfo) check_metainfo "$@" ;;
deb) check_deb "$@" ;;
*) fail "unknown check $mode" ;;
esac
echo "PASS: $mode"
