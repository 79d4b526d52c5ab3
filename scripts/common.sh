# What the scripts share. Source it; do not run it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TRELNA_JOBS:-$(nproc)}

install_packages() {
    local package missing=() as_root=()
    for package in $(grep -v '^#' "$root/packages.txt"); do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}"
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    install_packages
    [[ -f $root/build/$preset/build.ninja ]] || cmake -S "$root" --preset "$preset" --log-level=WARNING
    cmake --build "$root/build/$preset" --parallel "$jobs" --target "${@:-all}"
}

# format OPTION...: runs clang-format over every source.
format() {
    find "$root"/{src,tests,tools} \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 -P "$jobs" -n 32 clang-format "$@"
}
