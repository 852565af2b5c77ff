#!/usr/bin/env bash
# Installs every Debian package Qorvath needs to build, test, benchmark and run the testbed.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
    build-essential g++ cmake ninja-build pkg-config git
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libimgui-dev libstb-dev
    libjsoncpp-dev libxxhash-dev
    xvfb xauth xfonts-base xdotool imagemagick x11-utils
    libchipmunk-dev
    clang-14 libclang-rt-14-dev python3
    pybind11-dev python3-dev python3-pytest python3-numpy python3-matplotlib
    python3-pip python3-setuptools python3-wheel python3-venv python3-mypy python3-distributed python3-tqdm
    emscripten nodejs chromium dpkg-dev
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

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
else
    echo "setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Two things come from Debian's source packages: Dear ImGui for the web page (the binary package holds only a
# native library) and Chipmunk2D for the benchmark's release peer (tools/bench.sh). Both need a deb-src entry for
# the same archive as the binary packages.
sources=/etc/apt/sources.list.d/qorvath-src.sources
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "setup: adding a deb-src entry ($sources)"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
        "${sudo_cmd[@]}" tee "$sources" > /dev/null
    "${sudo_cmd[@]}" apt-get update -q
fi

# Dear ImGui's sources, unpacked into .deps/imgui.
if [ ! -f "$root/.deps/imgui/imgui.cpp" ]; then
    scratch="$(mktemp -d)"
    (cd "$scratch" && apt-get source -q imgui)
    mkdir -p "$root/.deps"
    rm -rf "$root/.deps/imgui"
    mv "$scratch"/imgui-*/ "$root/.deps/imgui"
    rm -rf "$scratch"
fi

# npm comes with some node builds; Debian's own node needs its npm package.
if ! command -v npm > /dev/null; then
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
fi

# The browser test's npm packages, pinned by the lockfile, into web/test/node_modules.
if [ ! -d "$root/web/test/node_modules/puppeteer-core" ]; then
    (cd "$root/web/test" && npm ci --no-audit --no-fund)
fi
