#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or bench/ is not laid out as .clang-format says.
# Lists each file that differs; `clang-format -i FILE` lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
mapfile -d '' arquivos < <(find src tests bench \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if relato="$(clang-format --dry-run --Werror "${arquivos[@]}" 2>&1)"; then
    echo "check-format: ${#arquivos[@]} files as .clang-format says"
    exit 0
fi
diferentes="$(grep -oE '^[^:[:space:]]+\.(h|cpp):[0-9]+:[0-9]+: error' <<<"$relato" | cut -d: -f1 | sort -u || true)"
if [ -z "$diferentes" ]; then
    echo "$relato" >&2  # clang-format failed for another reason: show its own text
    exit 1
fi
sed 's/^/check-format: not laid out as .clang-format says: /' <<<"$diferentes" >&2
echo "check-format: $(wc -l <<<"$diferentes") of ${#arquivos[@]} files differ" >&2
exit 1
