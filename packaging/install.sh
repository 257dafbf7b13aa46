#!/bin/sh
# Installs or removes what `cmake --install` puts in place, for make install, install-plugins and
# uninstall.
#   packaging/install.sh install BUILD_DIR PREFIX [COMPONENT]
#   packaging/install.sh uninstall PREFIX
# A prefix inside the home folder puts the plug-in bundles where every host looks for a user's
# own (~/.lv2, ~/.vst3); any other prefix puts them in PREFIX/lib/lv2 and PREFIX/lib/vst3. The
# steps that write into a prefix the user cannot write run through sudo. Every installed file is
# listed in PREFIX/share/zerval/install_manifest.txt, which uninstall reads.
set -eu

action=$1
shift

case "$action" in
    install) build=$1 prefix=$2 component=${3:-} ;;
    uninstall) prefix=$1 ;;
    *) echo "usage: $0 install BUILD_DIR PREFIX [COMPONENT] | uninstall PREFIX" >&2; exit 2 ;;
esac

prefix=$(realpath -m "$prefix")
manifest="$prefix/share/zerval/install_manifest.txt"

# sudo only where it is needed: the nearest existing folder of the prefix is not writable.
existing=$prefix
while [ ! -e "$existing" ]; do existing=$(dirname "$existing"); done
sudo=
if [ ! -w "$existing" ] && [ "$(id -u)" != 0 ]; then sudo=sudo; fi

lv2_dir= vst3_dir=
case "$prefix/" in
    "$HOME"/*) lv2_dir=$HOME/.lv2 vst3_dir=$HOME/.vst3 ;;
esac

if [ "$action" = install ]; then
    $sudo env ZERVAL_LV2_DIR="$lv2_dir" ZERVAL_VST3_DIR="$vst3_dir" \
        cmake --install "$build" --prefix "$prefix" --strip ${component:+--component "$component"}

    new="$build/install_manifest${component:+_$component}.txt"
    # Keep what an earlier install of the other component recorded; list the manifest itself.
    list=$(mktemp)
    { [ -f "$manifest" ] && cat "$manifest"; cat "$new"; echo; echo "$manifest"; } | sed '/^$/d' | sort -u >"$list"
    $sudo install -D -m 644 "$list" "$manifest"
    rm -f "$list"
    echo "Installed under $prefix${lv2_dir:+ (plug-ins in $lv2_dir and $vst3_dir)}; files listed in $manifest"
else
    if [ ! -f "$manifest" ]; then
        echo "Nothing to remove: $manifest does not exist (was Zerval installed with PREFIX=$prefix?)" >&2
        exit 1
    fi
    $sudo cmake -DMANIFEST="$manifest" -P "$(dirname "$0")/../cmake/Uninstall.cmake"
fi
