# `cmake --install build [--prefix DIR]` puts the program, its desktop entry, its icon and its
# help page in their XDG places under the prefix.
include(GNUInstallDirs)

if(TARGET shoulu)
  install(TARGETS shoulu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/shoulu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The sizes the hicolor theme knows, each drawn for its size; the 20-pixel icon is the window's own.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/program_icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME shoulu.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/index.html DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The program looks for its help page where these rules put it, relative to itself, so a
# staged or relocated install finds it too; a program run from the build tree uses the source's.
if(TARGET shoulu_app)
  file(RELATIVE_PATH shoulu_help_from_program ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_DOCDIR}/index.html)
  target_compile_definitions(
    shoulu_app PRIVATE SHOULU_HELP_FROM_PROGRAM="${shoulu_help_from_program}"
                       SHOULU_SOURCE_HELP_PAGE="${PROJECT_SOURCE_DIR}/docs/index.html")
endif()

# The engine files, found the same way: beside the program as installed, else in the source.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/shoulu/engines
        DESTINATION ${CMAKE_INSTALL_DATADIR}/shoulu FILES_MATCHING PATTERN "*.ini")
if(TARGET shoulu_app)
  file(RELATIVE_PATH shoulu_engines_from_program ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_DATADIR}/shoulu/engines)
  target_compile_definitions(
    shoulu_app PRIVATE SHOULU_ENGINES_FROM_PROGRAM="${shoulu_engines_from_program}"
                       SHOULU_SOURCE_ENGINES="${PROJECT_SOURCE_DIR}/share/shoulu/engines")
endif()
