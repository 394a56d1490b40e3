# The Debian package (-DSONATRIX_DEB=ON), built by scripts/build-deb.sh with
# CPack's DEB generator from a Release tree configured with the prefix /usr.
# Dependencies come from dpkg-shlibdeps; the copyright file, the changelog
# and the man page are installed in the forms Debian's policy asks for.
include(GNUInstallDirs)

set(deb_staging ${CMAKE_BINARY_DIR}/deb-staging)
file(MAKE_DIRECTORY ${deb_staging})

# The changelog and man pages compressed reproducibly (gzip -n: no name, no time).
string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${deb_staging}/changelog
"sonatrix (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * Package built from the Sonatrix source tree.\n\n -- Sonatrix developers <sonatrix@example.org>  ${deb_date}\n")
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed ${deb_staging}/changelog.gz)
add_custom_command(OUTPUT ${deb_staging}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -n -9 -c ${deb_staging}/changelog > ${deb_staging}/changelog.gz
  DEPENDS ${deb_staging}/changelog VERBATIM)
foreach(page ${SONATRIX_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${deb_staging}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -n -9 -c ${page} > ${deb_staging}/${name}.gz
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed ${deb_staging}/${name}.gz)
  install(FILES ${deb_staging}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(sonatrix_deb_docs ALL DEPENDS ${compressed})

install(FILES ${PROJECT_SOURCE_DIR}/share/doc/copyright ${deb_staging}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sonatrix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonatrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Sonatrix developers <sonatrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio CD burner and ripper with a virtual recorder")
# The extended description; CPack puts the summary before it and indents it.
set(CPACK_PACKAGE_DESCRIPTION
"Sonatrix burns audio CDs from MP3, FLAC, Ogg Vorbis, Opus, AIFF and WAVE
files in one Disc-At-Once pass, optionally with CD-TEXT, normalisation or
as a simulation, and imports audio CDs named through CD-TEXT, CDDB or
MusicBrainz. It plays tracks in a mini player, keeps layouts as M3U/PLS
playlists and erases CD-RW media. Its virtual recorder writes and reads
disc images, so it works without an optical drive.
.
The package holds the desktop program sonatrix and the command line
sonatrix-cli.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://sonatrix.example.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
include(CPack)
