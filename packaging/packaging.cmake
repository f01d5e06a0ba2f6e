# The installed layout and the Debian package (scripts/package.sh).
# The program finds its resources at ../share/zentrel from its own folder, so
# the executable and the resources go to bin and share/zentrel of one prefix.

install(TARGETS zentrel RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/static ${CMAKE_SOURCE_DIR}/templates ${CMAKE_SOURCE_DIR}/overlays DESTINATION share/zentrel)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zentrel.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/zentrel)

# Menu icons in the sizes of the hicolor theme, made from the window icon.
find_program(ZENTREL_CONVERT convert REQUIRED)  # ImageMagick
set(zentrel_icon_sizes 16 24 32 48)
set(zentrel_icons)
foreach(size IN LISTS zentrel_icon_sizes)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/zentrel.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    # No time stamps in the files, so each build makes the same bytes.
    COMMAND ${ZENTREL_CONVERT} ${CMAKE_SOURCE_DIR}/static/qorvi.ico[0] -resize ${size}x${size} -strip
            -define png:exclude-chunks=date,time ${icon}
    DEPENDS ${CMAKE_SOURCE_DIR}/static/qorvi.ico
    VERBATIM)
  list(APPEND zentrel_icons ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

set(ZENTREL_PACKAGE_MAINTAINER "Zentrel developers <zentrel@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

# A native package's changelog; the date honours SOURCE_DATE_EPOCH.
string(TIMESTAMP zentrel_changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)

# Debian wants these compressed at the highest level, without a time stamp.
set(zentrel_compressed_docs)
function(zentrel_compressed_doc source target destination)
  add_custom_command(OUTPUT ${target}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${target}
    DEPENDS ${source}
    VERBATIM)
  install(FILES ${target} DESTINATION ${destination})
  set(zentrel_compressed_docs ${zentrel_compressed_docs} ${target} PARENT_SCOPE)
endfunction()
zentrel_compressed_doc(${CMAKE_CURRENT_LIST_DIR}/zentrel.1 ${CMAKE_BINARY_DIR}/doc/zentrel.1.gz share/man/man1)
zentrel_compressed_doc(${CMAKE_BINARY_DIR}/doc/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz share/doc/zentrel)

add_custom_target(zentrel_package_files ALL DEPENDS ${zentrel_icons} ${zentrel_compressed_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "results side of a small esports tournament on air")
set(CPACK_PACKAGE_DESCRIPTION "\
One operator records who won each game, in the window or from any phone
or browser on the local network (web controller on port 8000). After
every change Zentrel rewrites a folder of stream labels, small text and
image files that broadcasting software such as OBS Studio shows on
screen. Tournaments are built by hand, saved and loaded as JSON, or
imported from Challonge and FACEIT.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZENTREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # zentrel_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/zentrel/zentrel")
# Depends comes from the libraries the executable links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
