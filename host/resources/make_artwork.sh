#!/bin/sh
# Draws the host's artwork with ImageMagick. The PNG files it writes are kept
# in the repository, so building needs none of this; run it again after
# changing a drawing. Usage: host/resources/make_artwork.sh
set -eu
cd "$(dirname "$0")"
bold=DejaVu-Sans-Bold
plain=DejaVu-Sans
navy='#16325c'
teal='#1f7a8c'
amber='#f2a541'

# An open arc as short line segments (ImageMagick closes its own arcs):
# arc cx cy r from-degrees to-degrees, angles clockwise from the right.
arc() {
  awk -v cx="$1" -v cy="$2" -v r="$3" -v a0="$4" -v a1="$5" 'BEGIN {
    pi = atan2(0, -1)
    for (a = a0; a < a1; a += 4) {
      b = (a + 4 < a1) ? a + 4 : a1
      printf "line %.1f,%.1f %.1f,%.1f ", cx + r * cos(a * pi / 180), cy + r * sin(a * pi / 180),
        cx + r * cos(b * pi / 180), cy + r * sin(b * pi / 180)
    }
  }'
}

# The program icon: a rounded tile with a "T" and an amber signal arc.
convert \( -size 64x64 gradient:"$teal"-"$navy" -alpha set \) \
  \( -size 64x64 xc:none -fill white -draw 'roundrectangle 1,1 62,62 12,12' \) \
  -compose DstIn -composite -compose Over \
  -fill none -stroke "$amber" -strokewidth 4 -draw "$(arc 46 18 12 270 360)" \
  -stroke none -fill white -font "$bold" -pointsize 46 -gravity center -annotate +0+3 'T' \
  icon.png

# Menu images, 32 x 32: a coloured disc with a white sign.
disc() { # file colour draw-commands...
  file=$1 colour=$2
  shift 2
  convert -size 32x32 xc:none -fill "$colour" -draw 'circle 16,16 16,1' \
    -fill white -stroke white "$@" "$file"
}
disc menu_start.png '#2e9e4f' -strokewidth 0 -draw 'polygon 12,9 12,23 24,16'
disc menu_stop.png '#c8393b' -strokewidth 0 -draw 'rectangle 10,10 21,21'
disc menu_about.png "$teal" -strokewidth 0 -draw 'circle 16,9 16,7' -draw 'rectangle 14,13 18,25'
disc menu_exit.png '#5d6470' -fill none -strokewidth 3 -draw "$(arc 16 16 8 -50 230)" -draw 'line 16,5 16,15'

# The splash picture, 400 x 200.
convert -size 400x200 gradient:"$teal"-"$navy" \
  -fill none -stroke "$amber" -strokewidth 6 -draw "$(arc 330 150 40 240 330)" \
  -stroke '#ffffffa0' -strokewidth 4 -draw "$(arc 330 150 70 240 330)" \
  -stroke '#ffffff50' -strokewidth 3 -draw "$(arc 330 150 100 240 330)" \
  -stroke none -fill "$amber" -draw 'circle 330,150 330,140' \
  -stroke none -fill white -font "$bold" -pointsize 64 -gravity west -annotate +32-18 'TARVEL' \
  -fill '#dce8f0' -font "$plain" -pointsize 22 -annotate +36+36 'Application Server' \
  -fill "$amber" -draw 'rectangle 36,150 176,154' \
  splash.png

# The logo across the top of the about box, 400 x 72.
convert -size 400x72 gradient:"$teal"-"$navy" -rotate -90 -resize 400x72\! \
  -fill none -stroke "$amber" -strokewidth 4 -draw "$(arc 360 60 22 240 330)" \
  -stroke '#ffffff80' -strokewidth 3 -draw "$(arc 360 60 40 240 330)" \
  -stroke none -fill "$amber" -draw 'circle 360,60 360,54' \
  -stroke '#ffffff50' -strokewidth 2 -draw "$(arc 360 60 58 240 330)" \
  -stroke none -fill "$amber" -draw 'rectangle 20,56 120,59' \
  logo.png
