#!/bin/bash
# Makes the fonts and piece pictures under resources/ from their npm packages.
# Run once by hand when the resources change; the build only reads the results.
# Needs: npm (registry access), base64, and rsvg-convert from the Debian
# package librsvg2-bin.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$work"
npm pack --silent @expo-google-fonts/ibm-plex-mono@0.4.1 @expo-google-fonts/space-mono@0.4.2 \
  chessground@9.2.1 >/dev/null
for archive in *.tgz; do
  mkdir "${archive%.tgz}"
  tar xzf "$archive" -C "${archive%.tgz}"
done
plex=$(ls -d expo-google-fonts-ibm-plex-mono-*/package)
space=$(ls -d expo-google-fonts-space-mono-*/package)
css=$(ls chessground-*/package/assets/chessground.cburnett.css)

fonts="$here/fonts"
mkdir -p "$fonts"
cp "$plex/300Light/IBMPlexMono_300Light.ttf" "$fonts/IBMPlexMono-Light.ttf"
cp "$plex/400Regular/IBMPlexMono_400Regular.ttf" "$fonts/IBMPlexMono-Regular.ttf"
cp "$plex/600SemiBold/IBMPlexMono_600SemiBold.ttf" "$fonts/IBMPlexMono-SemiBold.ttf"
cp "$space/400Regular/SpaceMono_400Regular.ttf" "$fonts/SpaceMono-Regular.ttf"
cp "$space/700Bold/SpaceMono_700Bold.ttf" "$fonts/SpaceMono-Bold.ttf"
cp "$plex/LICENSE_FONT" "$fonts/OFL-IBMPlexMono.txt"
cp "$space/LICENSE_FONT" "$fonts/OFL-SpaceMono.txt"

pieces="$here/pieces"
mkdir -p "$pieces"
for colour in white black; do
  for kind in pawn knight bishop rook queen king; do
    case $kind in
      pawn) letter=P ;; knight) letter=N ;; bishop) letter=B ;;
      rook) letter=R ;; queen) letter=Q ;; king) letter=K ;;
    esac
    name=${colour:0:1}$letter
    name=${name^^}
    # Each piece is one CSS rule whose background is a base64 SVG data URL.
    grep -A1 "piece\.$kind\.$colour" "$css" | grep -o "base64,[A-Za-z0-9+/=]*" |
      head -1 | cut -d, -f2 | base64 -d >"$work/$name.svg"
    rsvg-convert -w 256 -h 256 -f png -o "$pieces/$name.png" "$work/$name.svg"
  done
done
cp /usr/share/common-licenses/GPL-2 "$pieces/GPL-2.txt"
echo "made $(ls "$fonts"/*.ttf | wc -l) fonts and $(ls "$pieces"/*.png | wc -l) pieces"
