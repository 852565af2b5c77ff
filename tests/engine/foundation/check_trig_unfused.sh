#!/usr/bin/env bash
# The engine's sine, cosine and arctangent must never have a product fused with an addition, even when a build asks
# for contraction: compiled for a CPU with FMA and -ffp-contract=fast, the unit must hold no FMA instruction, while
# a plain a * b + c under the same flags does (so the check can see one).
set -euo pipefail
compiler=$1 source_dir=$2 work=$3
mkdir -p "$work"
flags=(-std=c++17 -O3 -march=haswell -ffp-contract=fast -I"$source_dir" -c)
"$compiler" "${flags[@]}" "$source_dir/engine/foundation/qxTrig.cpp" -o "$work/qxTrig.o"
printf 'double f(double a, double b, double c) { return a * b + c; }\n' > "$work/control.cpp"
"$compiler" "${flags[@]}" "$work/control.cpp" -o "$work/control.o"
fma='vf(n)?m(add|sub)'
if ! objdump -d "$work/control.o" | grep -Eq "$fma"; then
    echo "control: $compiler did not contract a * b + c; the check cannot tell"
    exit 1
fi
if objdump -d "$work/qxTrig.o" | grep -E "$fma"; then
    echo "qxTrig.cpp was compiled with fused multiply-adds"
    exit 1
fi
echo "qxTrig.cpp: no fused multiply-add with $compiler"
