#!/bin/sh
# Draws the program's background pictures (ImageMagick with Pango for the Arabic text).
# Run from this folder; it rewrites splash.jpg, launcher.jpg, menu.jpg and personnel.jpg.
set -e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

text() { # text FILE FONT SIZE COLOUR TEXT [OPACITY]
    convert -background none \
        pango:"<span font=\"$2 $3\" foreground=\"$4\" fgalpha=\"${6:-100%}\">$5</span>" "$1"
}

# Splash: dark teal, soft circles, the program's name and what it does.
convert -size 478x400 -define gradient:angle=135 gradient:'#0b4f6c-#01161e' "$tmp/base.png"
convert -size 478x400 xc:none \
    -fill 'rgba(255,255,255,0.07)' -draw 'circle 400,60 400,220' \
    -fill 'rgba(255,255,255,0.05)' -draw 'circle 60,360 60,230' \
    -fill 'rgba(32,191,181,0.18)' -draw 'circle 430,330 430,395' \
    -stroke 'rgba(255,255,255,0.12)' -strokewidth 2 -fill none -draw 'circle 90,90 90,150' \
    "$tmp/shapes.png"
text "$tmp/title.png" 'Noto Kufi Arabic Bold' 54 '#ffffff' 'الدفاتر'
text "$tmp/sub.png" 'Noto Naskh Arabic' 16 '#cfe9ef' 'المحاسبة و المخزون و الفواتير و شؤون الموظفين'
convert "$tmp/base.png" "$tmp/shapes.png" -composite \
    "$tmp/title.png" -gravity center -geometry +0-50 -composite \
    "$tmp/sub.png" -gravity center -geometry +0+55 -composite \
    -fill 'rgba(255,255,255,0.45)' -draw 'rectangle 159,222 319,223' \
    -quality 82 splash.jpg

# Window backgrounds: a light gradient, soft bands and the name as a watermark.
# background FILE FROM TO ACCENT
background() {
    convert -size 800x578 -define gradient:angle=160 gradient:"$2-$3" "$tmp/bg.png"
    convert -size 800x578 xc:none \
        -fill "$4" -draw 'polygon 0,578 0,430 800,250 800,400' \
        -fill 'rgba(255,255,255,0.25)' -draw 'polygon 0,578 0,500 800,340 800,578' \
        -fill 'rgba(255,255,255,0.18)' -draw 'circle 690,120 690,260' \
        -stroke 'rgba(255,255,255,0.35)' -strokewidth 2 -fill none -draw 'circle 120,150 120,215' \
        "$tmp/bands.png"
    text "$tmp/mark.png" 'Noto Kufi Arabic Bold' 44 '#ffffff' 'الدفاتر' '60%'
    convert "$tmp/bg.png" "$tmp/bands.png" -composite \
        "$tmp/mark.png" -gravity southwest -geometry +40+30 -composite \
        -quality 80 "$1"
}
background launcher.jpg '#dfeef4' '#9cc3d5' 'rgba(11,79,108,0.18)'
background menu.jpg '#e4f2ea' '#9fcbb2' 'rgba(20,100,60,0.16)'
background personnel.jpg '#f6efe2' '#d8bf94' 'rgba(120,80,20,0.15)'
