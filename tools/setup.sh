#!/usr/bin/env bash
# Installs the Debian packages (and the few sources) one job needs. Usage: tools/setup.sh [group...]
#   desktop  build and run the testbed and the command-line program (tools/run.sh)
#   test     desktop, plus GoogleTest, the Python module's build and tests, and the X tools the drawing tests use
#            (tools/test.sh)
#   clang    desktop, plus clang-14 and its runtimes: ThreadSanitizer, the fuzzers, the second compiler's hashes
#   web      the web page: Emscripten, node, and the sources of Dear ImGui and JsonCpp in .deps/imgui and
#            .deps/jsoncpp (tools/web.sh)
#   webtest  web, plus GoogleTest's sources, Chromium and the browser test's npm packages (tools/test_wasm.sh)
#   bench    desktop, plus Google Benchmark and Chipmunk2D, packaged and as source (tools/bench.sh)
#   all      every group above (the default; what CI uses on a fresh machine)
# Safe to run again: what is already there is skipped.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

desktop_packages=(
    build-essential g++ cmake ninja-build pkg-config git
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libimgui-dev libstb-dev
    libjsoncpp-dev libxxhash-dev
)
test_packages=(
    googletest libgtest-dev libgmock-dev
    xvfb xauth xfonts-base xdotool imagemagick x11-utils
    python3 pybind11-dev python3-dev python3-pytest python3-numpy python3-matplotlib
    python3-pip python3-setuptools python3-wheel python3-venv python3-mypy python3-distributed python3-tqdm
)
clang_packages=(clang-14 libclang-rt-14-dev)
web_packages=(build-essential cmake ninja-build python3 emscripten nodejs dpkg-dev libxxhash-dev)
webtest_packages=(googletest chromium)
bench_packages=(libbenchmark-dev libchipmunk-dev dpkg-dev python3 python3-numpy)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(all)

packages=()
want_imgui_source=0
want_jsoncpp_source=0
want_npm=0
want_deb_src=0
add_group() {
    case "$1" in
        desktop) packages+=("${desktop_packages[@]}") ;;
        test) add_group desktop; packages+=("${test_packages[@]}") ;;
        clang) add_group desktop; packages+=("${clang_packages[@]}") ;;
        web) packages+=("${web_packages[@]}"); want_imgui_source=1; want_jsoncpp_source=1; want_deb_src=1 ;;
        webtest) add_group web; packages+=("${webtest_packages[@]}"); want_npm=1 ;;
        bench) add_group desktop; packages+=("${bench_packages[@]}"); want_deb_src=1 ;;
        all) for g in test clang webtest bench; do add_group "$g"; done ;;
        *)
            echo "setup: unknown group '$1' (desktop, test, clang, web, webtest, bench or all)" >&2
            exit 2
            ;;
    esac
}
for g in "${groups[@]}"; do
    add_group "$g"
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup (${groups[*]}): all packages present"
else
    echo "setup (${groups[*]}): installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Three things come from Debian's source packages: Dear ImGui and JsonCpp for the web page (their binary packages
# hold only native libraries) and Chipmunk2D for the benchmark's release peer (tools/bench.sh). Both need a deb-src entry for
# the same archive as the binary packages.
if [ "$want_deb_src" -eq 1 ]; then
    sources=/etc/apt/sources.list.d/qorvath-src.sources
    if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
        echo "setup: adding a deb-src entry ($sources)"
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
            "${sudo_cmd[@]}" tee "$sources" > /dev/null
        "${sudo_cmd[@]}" apt-get update -q
    fi
fi

# unpack_source PACKAGE FOLDER: a Debian source package unpacked into .deps/FOLDER, replacing what was there.
unpack_source() {
    local scratch
    scratch="$(mktemp -d)"
    (cd "$scratch" && apt-get source -q "$1")
    mkdir -p "$root/.deps"
    rm -rf "$root/.deps/$2"
    mv "$scratch"/"$1"-*/ "$root/.deps/$2"
    rm -rf "$scratch"
}

# Dear ImGui's sources, unpacked into .deps/imgui.
if [ "$want_imgui_source" -eq 1 ] && [ ! -f "$root/.deps/imgui/imgui.cpp" ]; then
    unpack_source imgui imgui
fi

# JsonCpp's sources (source package libjsoncpp), unpacked into .deps/jsoncpp, for the web page's serializer.
if [ "$want_jsoncpp_source" -eq 1 ] && [ ! -f "$root/.deps/jsoncpp/src/lib_json/json_value.cpp" ]; then
    unpack_source libjsoncpp jsoncpp
fi

if [ "$want_npm" -eq 1 ]; then
    # npm comes with some node builds; Debian's own node needs its npm package.
    if ! command -v npm > /dev/null; then
        "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
    fi
    # The browser test's npm packages, pinned by the lockfile, into web/test/node_modules.
    if [ ! -d "$root/web/test/node_modules/puppeteer-core" ]; then
        (cd "$root/web/test" && npm ci --no-audit --no-fund)
    fi
fi
