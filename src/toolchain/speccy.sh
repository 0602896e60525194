#!/bin/sh
# The editor's default emulator: runs the snapshot given as the only argument on a 48K Spectrum in Fuse.
# A 48K ROM of one's own (48.rom in a folder where Fuse looks for ROMs) is used when installed; otherwise
# the free OpenSE BASIC ROM, so that Fuse never stops at its missing-ROM message. Quitting asks nothing.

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
set -- --machine 48 --no-confirm-actions --no-autosave-settings ${rom:+--rom-48 "$rom"} ${1:+--snapshot "$1"}
exec "$fuse" "$@"
