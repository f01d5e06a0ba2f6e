# The Windows executable's version and icon resources (the installer and the
# portable zip are made by scripts/package-windows.sh).
enable_language(RC)
set(ZENTREL_VERSION_MINOR ${PROJECT_VERSION_MINOR})
if(ZENTREL_VERSION_MINOR STREQUAL "")
  set(ZENTREL_VERSION_MINOR 0)
endif()
set(ZENTREL_WINDOWS_ICON ${CMAKE_CURRENT_LIST_DIR}/zentrel.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zentrel.rc.in ${CMAKE_BINARY_DIR}/zentrel.rc @ONLY)
target_sources(zentrel PRIVATE ${CMAKE_BINARY_DIR}/zentrel.rc)
