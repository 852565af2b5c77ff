#!/usr/bin/env bash
# Installs every Debian package Qorvath needs to build, test, benchmark and run the testbed.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
    build-essential g++ cmake ninja-build pkg-config git
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libimgui-dev libstb-dev
    libjsoncpp-dev
    xvfb xauth xfonts-base xdotool imagemagick x11-utils
    libchipmunk-dev
    clang-14 libclang-rt-14-dev python3
    pybind11-dev python3-dev python3-pytest python3-numpy python3-matplotlib
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
