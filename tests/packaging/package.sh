#!/usr/bin/env bash
# The Debian package, made from the build the tests already ran (no second
# build) and looked at from outside, as a user's system would see it.
#   package.sh build BUILD_DIR PACKAGE_DIR SOURCE_DIR VERSION
#     cpack makes the package into PACKAGE_DIR; its control fields and its
#     file list are checked (every file the install rules name, nothing more).
#   package.sh lintian|metadata|mime-type|unpacked PACKAGE_DIR [SOURCE_DIR]
#     lintian: no error. metadata: desktop-file-validate and appstreamcli
#     report no error, and the release is the program's --version (the
#     metadata's template in SOURCE_DIR follows the project's version). mime-type: update-mime-database on a copy gives 3DMF
#     files their type, by name and by content. unpacked: the program
#     unpacked into a temporary root (dpkg -x, not installed) runs against
#     the system's libraries, and finds its help pages there; the opener it
#     starts does not inherit the platform the program chose for itself.
set -euo pipefail
mode=$1
id=io.github.voxtrope.Voxtrope

# $work, and an X server of its own for the program (startXServer).
source "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
fail() { echo "$*" >&2; exit 1; }

package() {
  local found=("$1"/voxtrope_*.deb)
  [[ -f ${found[0]} ]] || fail "No package in $1: Package.Build makes it"
  echo "${found[0]}"
}
unpack() {
  dpkg-deb -x "$(package "$1")" "$work/root"
}

case $mode in
build)
  build=$2 out=$3 source=$4 version=$5
  rm -rf "$out"
  mkdir -p "$out"
  # Strips and packs what the build made; the install rules add nothing
  # that needs building (cpack's own build step finds nothing to do).
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack failed"; }
  rm -rf "$out/_CPack_Packages"
  deb=$(package "$out")
  [[ ${deb##*/} == "voxtrope_${version}_amd64.deb" || ${deb##*/} == voxtrope_${version}_*.deb ]] ||
    fail "The package is named ${deb##*/}"

  field() { dpkg-deb --field "$deb" "$1"; }
  [[ $(field Package) == voxtrope ]] || fail "Package: $(field Package)"
  [[ $(field Version) == "$version" ]] || fail "Version: $(field Version), the project's is $version"
  [[ $(field Section) == graphics ]] || fail "Section: $(field Section)"
  [[ -n $(field Description) ]] || fail "No description"
  # Found by dpkg-shlibdeps from the libraries the program links, with
  # the minimal versions they need where the library tells them; FFmpeg's,
  # loaded when the first movie is made, are named by the build.
  depends=$(field Depends)
  for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libavutil57 libswscale6 libavcodec59 libavformat59; do
    [[ $depends =~ (^|, )$library\ \(\>= ]] || fail "Depends lacks $library with its version: $depends"
  done
  [[ $depends =~ (^|, )libxcb1(,|$| ) ]] || fail "Depends lacks libxcb1: $depends"
  for plugin in qt6-qpa-plugins qt6-image-formats-plugins; do
    [[ $depends == *"$plugin"* ]] || fail "Depends lacks $plugin: $depends"
  done

  # Every file, as the install rules name them; a file missing or one more
  # is a fault.
  {
    echo ./usr/bin/voxtrope
    echo ./usr/share/applications/$id.desktop
    echo ./usr/share/metainfo/$id.metainfo.xml
    echo ./usr/share/mime/packages/$id.xml
    echo ./usr/share/man/man1/voxtrope.1.gz
    echo ./usr/share/doc/voxtrope/copyright
    echo ./usr/share/doc/voxtrope/changelog.gz
    for size in 16 32 48 64 128 256 512; do echo ./usr/share/icons/hicolor/${size}x$size/apps/$id.png; done
    echo ./usr/share/icons/hicolor/scalable/apps/$id.svg
    echo ./usr/share/voxtrope/help.pdf
    for page in "$source"/resources/help/*.htm; do echo "./usr/share/voxtrope/HTMLHelp/${page##*/}"; done
    for icon in greenpic bluepic twoframe dDepthGlasses embosspic stereopic dropshadowpic DCube Misc Rotate \
      deform aniflag dtext bwcutpic DGelButton DCube6; do
      echo ./usr/share/voxtrope/HTMLHelp/images/$icon.png
    done
    for sample in "$source"/resources/samples/*; do echo "./usr/share/voxtrope/Samples/${sample##*/}"; done
  } | sort >"$work/expected"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort >"$work/packed"
  if ! diff -u "$work/expected" "$work/packed" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "The package's files differ from the install rules' (- missing, + unexpected)"
  fi
  # The manual page names the places this package installs to: every
  # absolute path of its FILES section is a file of the package or a folder
  # that holds some.
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/voxtrope.1.gz | gunzip >"$work/voxtrope.1"
  named=$(sed -n '/^\.SH FILES/,/^\.SH /s|^\.I \(/[^ ]*\)$|\1|p' "$work/voxtrope.1")
  [[ -n $named ]] || fail "The manual page's FILES section names no path"
  for path in $named; do
    awk -v path=".$path" '$0 == path || index($0, path "/") == 1 { found = 1 } END { exit !found }' "$work/packed" ||
      fail "The manual page names $path, which the package does not install"
  done
  # Root owns everything; directories and the program 755, other files 644.
  if dpkg-deb --contents "$deb" | awk '$2 != "root/root" ||
      ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
      ($1 ~ /^-/ && $6 != "./usr/bin/voxtrope" && $1 != "-rw-r--r--")' | grep .; then
    fail "Files above with the wrong owner or mode"
  fi
  # No maintainer script and no configuration file: removing the package
  # removes every file it brought (dpkg's triggers renew the desktop's caches).
  controls=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '/$' | sort | tr '\n' ' ')
  [[ $controls == "./control ./md5sums " ]] || fail "The package's control files: $controls"
  echo "Packed $(wc -l <"$work/packed") files: ${deb##*/}; Depends: $depends"
  ;;
lintian)
  deb=$(package "$2")
  # Errors fail; warnings are shown.
  lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "$deb"
  echo "lintian: no error"
  ;;
metadata)
  unpack "$2"
  desktop-file-validate "$work/root/usr/share/applications/$id.desktop"
  appstreamcli validate --no-net --no-color "$work/root/usr/share/metainfo/$id.metainfo.xml"
  # The entry's icon and program are in the package.
  grep -qx "Icon=$id" "$work/root/usr/share/applications/$id.desktop" || fail "The entry's icon is not $id"
  grep -qx 'Exec=voxtrope %F' "$work/root/usr/share/applications/$id.desktop" || fail "The entry's Exec"
  # The newest release a software centre shows is the program's version.
  release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$work/root/usr/share/metainfo/$id.metainfo.xml" | head -n1)
  version=$(timeout 60 "$work/root/usr/bin/voxtrope" --version)
  [[ $version == "Voxtrope $release" ]] || fail "The metadata's release is $release; the program says: $version"
  # And the metadata's template takes whatever version the project has.
  source=${3:?"package.sh metadata PACKAGE_DIR SOURCE_DIR"}
  cat >"$work/release.cmake" <<EOF
set(PROJECT_VERSION 97.5.3)
set(VOX_RELEASE_DATE 2031-01-02)
configure_file("$source/packaging/$id.metainfo.xml.in" "$work/release.xml" @ONLY)
EOF
  cmake -P "$work/release.cmake"
  grep -q '<release version="97.5.3" date="2031-01-02"/>' "$work/release.xml" ||
    fail "The metadata's release does not follow the project's version: $(grep '<release ' "$work/release.xml")"
  echo "desktop-file-validate and appstreamcli validate: no error"
  ;;
mime-type)
  unpack "$2"
  # The system's types and the package's, in a database of the test's own.
  mkdir -p "$work/share/mime/packages" "$work/home"
  cp /usr/share/mime/packages/freedesktop.org.xml "$work/root/usr/share/mime/packages/$id.xml" \
    "$work/share/mime/packages/"
  update-mime-database "$work/share/mime"
  printf '3DMetafile ( 1 6 Normal tableofcontents0> )\n' >"$work/Model"
  printf 'anything\n' >"$work/cube.3dmf"
  printf 'anything\n' >"$work/CUBE.3DM"
  printf 'Some notes\n' >"$work/notes"
  typeOf() {
    env XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$work/share" \
      gio info --attributes=standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
  }
  status=0
  for file in Model cube.3dmf CUBE.3DM notes; do
    expected=model/x-3dmf
    [[ $file == notes ]] && expected=text/plain
    got=$(typeOf "$work/$file")
    [[ $got == "$expected" ]] || { echo "$file: $got, not $expected" >&2; status=1; }
  done
  # Without the package's definition the same files are no 3DMF: the check
  # reads the database it built.
  rm "$work/share/mime/packages/$id.xml"
  update-mime-database "$work/share/mime"
  [[ $(typeOf "$work/cube.3dmf") != model/x-3dmf ]] || { echo "3DMF known without the package" >&2; status=1; }
  ((status == 0)) && echo "3DMF files have their type, by name and by content"
  exit $status
  ;;
unpacked)
  unpack "$2"
  program=$work/root/usr/bin/voxtrope
  # The system's libraries, none of the build tree's.
  if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then fail "The program keeps a library path"; fi
  ldd "$program" >"$work/ldd"
  if grep -E 'not found|/work/|build' "$work/ldd"; then fail "Libraries above are not the system's"; fi
  version=$(timeout 60 "$program" --version)
  [[ $version == "Voxtrope "[0-9]* ]] || fail "--version printed: $version"
  echo "$version"

  # Its help: on an X server, a click on the palette's help icon hands the
  # system a page of the unpacked share folder (a stand-in xdg-open notes it,
  # and the environment it was started with).
  mkdir "$work/bin"
  printf '#!/bin/sh\nenv >"%s/opener-environment"\necho "$1" >>"%s/opened"\n' "$work" "$work" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  startXServer
  # Started as from a desktop, with no platform asked for: the program runs
  # on X by its own choice.
  env -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" "$program" >"$work/program.log" 2>&1 &
  pids+=($!)
  waitFor 60 "the palette" paletteShown
  # The help icon (Window1Layout2D.cpp) sits 26 pixels above the palette's
  # bottom edge, 21 from its left.
  height=$(xwininfo -id "$palette" | sed -n 's/^ *Height: *//p')
  xdotool mousemove --window "$palette" 21 $((height - 26)) click 1
  helpOpened() { [[ -s $work/opened ]]; }
  waitFor 30 "the help page" helpOpened
  page=$(head -n1 "$work/opened")
  [[ $page == "file://$work/root/usr/share/voxtrope/HTMLHelp/"*.htm && -f ${page#file://} ]] ||
    fail "The help icon opened $page"
  echo "The help icon opened ${page#file://$work/root}"
  # The platform the program chose is its own: what it starts chooses for
  # itself.
  if grep '^QT_QPA_PLATFORM=' "$work/opener-environment"; then
    fail "The help's opener was started with the program's platform, above"
  fi
  grep -qx "DISPLAY=$DISPLAY" "$work/opener-environment" || fail "The opener's environment lacks DISPLAY=$DISPLAY"
  ;;
*)
  fail "usage: package.sh build|lintian|metadata|mime-type|unpacked ..."
  ;;
esac
