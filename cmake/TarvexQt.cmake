# The Qt layer: main window, About box, track-row handler, single instance,
# dialogs and printing. Everything exact stays in tarvex_core.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets PrintSupport Network Test)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

# A new source file gets a line of its own; moc finds the header beside it.
set(TARVEX_FORMS_SOURCES
    forms/Dialogs.cpp
    forms/Fonts.cpp
    forms/PrintOptionsTab.cpp
    forms/ReportDialog.cpp
    forms/TRadioGroup.cpp
    forms/TThumbImage.cpp
    forms/frmAbout.cpp
    forms/frmMain.cpp
    forms/frmMainDesign.cpp
    forms/frmMainEntries.cpp
    forms/frmMainEvents.cpp
    forms/frmMainOutput.cpp
    forms/frmMainPreview.cpp
    forms/frmMainReport.cpp
    forms/uUIHandler.cpp
    forms/uUIHandlerValidate.cpp)
set(TARVEX_APP_SOURCES
    app/SingleInstance.cpp)
set(TARVEX_RESOURCES
    resources/icon.qrc
    resources/samples.qrc)
add_library(tarvex_ui STATIC
            ${TARVEX_FORMS_SOURCES} ${TARVEX_APP_SOURCES} ${TARVEX_RESOURCES})
tarvex_warnings(tarvex_ui)
target_include_directories(tarvex_ui PUBLIC ${CMAKE_SOURCE_DIR})
find_package(Fontconfig REQUIRED)  # finds the Tahoma-compatible font
target_link_libraries(tarvex_ui PUBLIC tarvex_core tarvex_vector Qt6::Widgets Qt6::PrintSupport Qt6::Network)
target_link_libraries(tarvex_ui PRIVATE Fontconfig::Fontconfig)
target_compile_definitions(tarvex_ui PUBLIC
  TARVEX_VERSION="${PROJECT_VERSION}")

# The program.
add_executable(Tarvex app/Tarvex.cpp)
target_link_libraries(Tarvex PRIVATE tarvex_ui)
tarvex_warnings(Tarvex)

# Qt Test suites: one executable per suite, tests/qt/<name>.cpp.
set(TARVEX_QT_TESTS
    tst_about
    tst_cups
    tst_design
    tst_dialogs
    tst_events
    tst_export
    tst_flags
    tst_layout
    tst_preview
    tst_print
    tst_report
    tst_save
    tst_settings
    tst_singleinstance
    tst_trackrows
    tst_validation)
foreach(name ${TARVEX_QT_TESTS})
  add_executable(${name} tests/qt/${name}.cpp)
  target_link_libraries(${name} PRIVATE tarvex_ui Qt6::Test)
  tarvex_warnings(${name})
  target_compile_definitions(${name} PRIVATE
    TARVEX_EXE="$<TARGET_FILE:Tarvex>" TARVEX_RENDER_EXE="$<TARGET_FILE:tarvex-render>"
    TARVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${name} Tarvex tarvex-render)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endforeach()
include(cmake/TarvexHelp.cmake)
include(cmake/TarvexInstall.cmake)

# Benchmark of printing to PDF and of the stretch (bench/print.sh).
add_executable(print-bench bench/qt/print-bench.cpp)
target_link_libraries(print-bench PRIVATE tarvex_ui)
tarvex_warnings(print-bench)

# Benchmark of saving and opening the largest design (bench/qt/design-bench.cpp).
add_executable(design-bench bench/qt/design-bench.cpp)
target_link_libraries(design-bench PRIVATE tarvex_ui)
tarvex_warnings(design-bench)
