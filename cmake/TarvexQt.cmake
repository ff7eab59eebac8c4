# The Qt layer: main window, About box, track-row handler, single instance,
# dialogs and printing. Everything exact stays in tarvex_core.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets PrintSupport Network Test)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

file(GLOB TARVEX_UI_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/forms/*.cpp ${CMAKE_SOURCE_DIR}/forms/*.h
     ${CMAKE_SOURCE_DIR}/wheel/ui/*.cpp ${CMAKE_SOURCE_DIR}/wheel/ui/*.h
     ${CMAKE_SOURCE_DIR}/app/SingleInstance.cpp ${CMAKE_SOURCE_DIR}/app/SingleInstance.h
     ${CMAKE_SOURCE_DIR}/resources/*.qrc)
add_library(tarvex_ui STATIC ${TARVEX_UI_SOURCES})
target_include_directories(tarvex_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tarvex_ui PUBLIC tarvex_core Qt6::Widgets Qt6::PrintSupport Qt6::Network)
target_compile_definitions(tarvex_ui PUBLIC
  TARVEX_VERSION="${PROJECT_VERSION}")

# The program.
add_executable(Tarvex app/Tarvex.cpp)
target_link_libraries(Tarvex PRIVATE tarvex_ui)

# Qt Test suites: one executable per file in tests/qt.
file(GLOB TARVEX_QT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/qt/tst_*.cpp)
foreach(src ${TARVEX_QT_TESTS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tarvex_ui Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    TARVEX_EXE="$<TARGET_FILE:Tarvex>" TARVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${name} Tarvex)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endforeach()
include(cmake/TarvexHelp.cmake)
include(cmake/TarvexInstall.cmake)
