# Runs after install: rebuilds the MIME, desktop-entry and icon caches of the prefix, so that the file
# manager knows "*.vrx2022" and its icon at once. Skipped for staged installs (DESTDIR), where packaging
# triggers do it.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/share")
find_program(update_mime update-mime-database)
find_program(update_desktop update-desktop-database)
find_program(update_icons gtk-update-icon-cache)
if(update_mime)
  execute_process(COMMAND "${update_mime}" "${share}/mime")
endif()
if(update_desktop)
  execute_process(COMMAND "${update_desktop}" "${share}/applications")
endif()
if(update_icons AND EXISTS "${share}/icons/hicolor/index.theme")
  execute_process(COMMAND "${update_icons}" --quiet --force "${share}/icons/hicolor")
endif()
