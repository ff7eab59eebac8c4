# Installation under the chosen prefix (GNUInstallDirs):
#   bin/Tarvex, bin/tarvex-render
#   share/doc/Tarvex/TarvexHelp.chm and TarvexHelp.html (the program finds
#     them from its own folder through TARVEX_HELP_INSTALL_RELDIR)
#   share/applications/tarvex.desktop, with Exec naming the installed program
#   share/mime/packages/tarvex.xml, the MIME type of the design files
#     (application/x-tarvex-design, *.tarvex)
#   share/icons/hicolor/<size>/apps/tarvex.{png,svg}

install(TARGETS Tarvex tarvex-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TARVEX_HELP_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/tarvex-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tarvex.xml)

# The icon: an .svg as the scalable one, every .png at the size its PNG
# header states (one per size). TARVEX_ICON_FILES overrides the list.
if(NOT DEFINED TARVEX_ICON_FILES)
  set(TARVEX_ICON_FILES
      ${CMAKE_SOURCE_DIR}/resources/tarvex.png
      ${CMAKE_SOURCE_DIR}/resources/tarvex-32.png)
endif()
set(TARVEX_INSTALLED_ICONS "")
foreach(icon ${TARVEX_ICON_FILES})
  if(icon MATCHES "\\.svg$")
    if(NOT "scalable" IN_LIST TARVEX_INSTALLED_ICONS)
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
              RENAME tarvex.svg)
      list(APPEND TARVEX_INSTALLED_ICONS scalable)
    endif()
  else()
    # PNG: the width and height are the big-endian words at offsets 16 and 20.
    file(READ ${icon} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
      message(WARNING "${icon} is not a PNG file; not installed")
      continue()
    endif()
    string(SUBSTRING "${header}" 32 8 w)
    string(SUBSTRING "${header}" 40 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    if(NOT w EQUAL h)
      message(WARNING "${icon} is not square (${w} x ${h}); not installed")
      continue()
    endif()
    if(NOT "${w}" IN_LIST TARVEX_INSTALLED_ICONS)
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${w}x${w}/apps
              RENAME tarvex.png)
      list(APPEND TARVEX_INSTALLED_ICONS ${w})
    endif()
  endif()
endforeach()
if(NOT TARVEX_INSTALLED_ICONS)
  message(WARNING "no resources/tarvex*.png or tarvex*.svg: the desktop entry has no icon to show")
endif()

# The desktop entry names the installed program by its full path, which is
# known only at install time (cmake --install --prefix may change it).
set(TARVEX_DESKTOP_STAGE ${CMAKE_BINARY_DIR}/install-stage/tarvex.desktop)
install(CODE "
  set(exec \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Tarvex\")
  if(exec MATCHES \" \")
    set(exec \"\\\"\${exec}\\\"\")
  endif()
  file(READ \"${CMAKE_SOURCE_DIR}/resources/tarvex.desktop\" entry)
  string(REPLACE \"@TARVEX_EXEC@\" \"\${exec}\" entry \"\${entry}\")
  file(WRITE \"${TARVEX_DESKTOP_STAGE}\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${TARVEX_DESKTOP_STAGE}\")
")

# The install test: a temporary prefix, the files, the installed program
# started for real (as a user who cannot write its folder) keeping its settings.
add_test(NAME install
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/test-install.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DOCDIR} ${CMAKE_INSTALL_DATADIR})
set_tests_properties(install PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
