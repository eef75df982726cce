#!/bin/sh
# The architecture page names real places and names: every path it puts in backticks (a
# folder, a file, or a file's stem such as `pipeline/DepthTip`, or a family such as
# `system/Module_*`) exists, every single name in backticks (`CCameraSession`, `g_cam`) is a word
# of the sources or the build, and every product folder (given as arguments) is on the page. A
# renamed or moved file, class or function fails here until the page follows.
# Usage: architecture_names.sh SOURCE_ROOT FOLDER...
root=$1
shift
page=$root/docs/architecture.md
status=0
names=$(grep -o '`[^`]*/[^`]*`' "$page" | tr -d '`' | sort -u)
for name in $names; do
    case $name in
        *'<'* | /) continue ;;  # a placeholder (`platform/<name>/`), the path separator
    esac
    # A stem or a family stands for the files it begins.
    found=$(ls -d "$root/$name" "$root/$name".* "$root/$name"_* 2>/dev/null | head -n 1)
    case $name in
        *'*') found=$(ls -d "$root"/$name 2>/dev/null | head -n 1) ;;
    esac
    if [ -z "$found" ]; then
        echo "docs/architecture.md names $name, which does not exist" >&2
        status=1
    fi
done
words=$(grep -o '`[A-Za-z_][A-Za-z0-9_]*`' "$page" | tr -d '`' | sort -u)
for word in $words; do
    if ! (cd "$root" && grep -rqw -- "$word" "$@" tests bench fuzz cmake CMakeLists.txt); then
        echo "docs/architecture.md names $word, which no source or build file has" >&2
        status=1
    fi
done
for folder in "$@"; do
    if ! grep -q "\`$folder/" "$page"; then
        echo "docs/architecture.md does not name the product folder $folder/" >&2
        status=1
    fi
done
exit $status
