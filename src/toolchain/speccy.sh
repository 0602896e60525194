#!/bin/sh
# The editor's default emulator: runs the snapshot (.sna) or tape (.tap) given as the only argument on a
# 48K Spectrum in Fuse. A 48K ROM of one's own (48.rom in a folder where Fuse looks for ROMs) is used when
# installed; otherwise the free OpenSE BASIC ROM, so that Fuse never stops at its missing-ROM message.
# Quitting asks nothing.
#
# A tape is loaded with LOAD "". Fuse's own auto-load does that for the original ROM only; with the free
# ROM, load-tape.sna beside this script starts BASIC with LOAD "" typed and Enter pressed, the tape in.

fuse=""
for candidate in fuse-sdl fuse; do
    if command -v "$candidate" >/dev/null 2>&1; then
        fuse=$(command -v "$candidate")
        break
    fi
done
if [ -z "$fuse" ]; then
    echo "Speccy: the Fuse emulator is not installed (Debian package fuse-emulator-sdl)." >&2
    exit 127
fi

rom=""
own_rom=""
for folder in "${HOME:-/nonexistent}/.spectrum-roms" /usr/local/share/spectrum-roms /usr/share/spectrum-roms; do
    if [ -f "$folder/48.rom" ]; then
        own_rom="$folder/48.rom"
        break
    fi
done
if [ -z "$own_rom" ]; then
    for folder in /usr/local/share/spectrum-roms /usr/share/spectrum-roms; do
        if [ -f "$folder/opense.rom" ]; then
            rom="$folder/opense.rom"
            break
        fi
    done
fi

# Settings changed here are the launcher's, not the user's: they are not written back to ~/.fuserc.
file="$1"
set -- --machine 48 --no-confirm-actions --no-autosave-settings ${rom:+--rom-48 "$rom"}
case "$file" in
    "") ;;
    *.tap | *.TAP)
        if [ -n "$rom" ]; then
            set -- "$@" --no-auto-load --snapshot "$(dirname "$0")/load-tape.sna" --tape "$file"
        else
            set -- "$@" --auto-load --tape "$file"
        fi
        ;;
    *) set -- "$@" --snapshot "$file" ;;
esac
exec "$fuse" "$@"
