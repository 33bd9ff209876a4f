# Installing (GNU install directories) and the Debian package.
#
#   bin/phonarix                          launcher: seeds the user's data folder, starts the program there
#   bin/pxm, share/man/man1/pxm.1         the module tool and its manual
#   libexec/phonarix/phonarix             the program itself (it reads files/ relative to its working folder)
#   share/phonarix/files/*.pxm            the sample documents the launcher copies into the user's folder
#   share/applications, share/metainfo    the menu entry and the AppStream description
#   share/icons/hicolor/<N>x<N>/apps      the icon, drawn at each size by skingen
#
# The launcher finds the program and the documents relative to itself, so an install under any prefix (or a
# DESTDIR) works as it stands.
include(GNUInstallDirs)

set(PHONARIX_APP_ID example.phonarix.Phonarix)
set(PHONARIX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(PHONARIX_PROGRAM_INSTALLDIR "${CMAKE_INSTALL_LIBEXECDIR}/phonarix")
set(PHONARIX_SHARED_FILES_INSTALLDIR "${CMAKE_INSTALL_DATADIR}/phonarix/files")

foreach(dir CMAKE_INSTALL_BINDIR PHONARIX_PROGRAM_INSTALLDIR PHONARIX_SHARED_FILES_INSTALLDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the install prefix for the launcher to find its files")
  endif()
endforeach()

if(TARGET pxm)
  install(TARGETS pxm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/pxm.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(NOT TARGET phonarix)
  return()
endif()

install(TARGETS phonarix RUNTIME DESTINATION ${PHONARIX_PROGRAM_INSTALLDIR})

file(RELATIVE_PATH PHONARIX_PROGRAM_FROM_LAUNCHER "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${PHONARIX_PROGRAM_INSTALLDIR}/phonarix")
file(RELATIVE_PATH PHONARIX_FILES_FROM_LAUNCHER "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${PHONARIX_SHARED_FILES_INSTALLDIR}")
configure_file(${PROJECT_SOURCE_DIR}/desktop/phonarix.in ${CMAKE_BINARY_DIR}/desktop/phonarix @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/desktop/phonarix DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PHONARIX_CONTENT_MODULES} DESTINATION ${PHONARIX_SHARED_FILES_INSTALLDIR})

install(FILES ${PROJECT_SOURCE_DIR}/desktop/${PHONARIX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${PHONARIX_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/desktop/${PHONARIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${PHONARIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icons "")
foreach(size IN LISTS PHONARIX_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}/phonarix.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}
    COMMAND skingen --icon ${size} ${icon}
    DEPENDS skingen
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(phonarix_icons ALL DEPENDS ${icons})

# The Debian package: its dependencies come from the libraries the binaries link (dpkg-shlibdeps), so the list
# follows the build. Qt's platform and print plugins ship in the same Debian packages as the libraries. The fonts
# the program asks for by other names are data, which no library check can find: recommended by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME phonarix)
set(CPACK_PACKAGE_VENDOR "The Phonarix developers")
set(CPACK_PACKAGE_CONTACT "The Phonarix developers <phonarix@phonarix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reference for owners of older Sony Ericsson phones")
set(CPACK_PACKAGE_DESCRIPTION
    "Cables, programs, answers to common questions and community links in one window, with documents kept in the\nuser's own data folder and brought up to date from an update server. Russian interface.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://phonarix.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The updater opens libcurl on its first request rather than linking it, so the library scan cannot see it; it
# refuses a libcurl older than 7.85 (curl_library.h).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core, fonts-comic-neue, libnotify-bin")
include(CPack)
