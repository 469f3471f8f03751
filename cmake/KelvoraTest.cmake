# kelvora_add_test(NAME [UI] SOURCES a.cpp b.cpp ... [LIBS extra] [RESOURCE_LOCK name])
# One GoogleTest program per unit. Core tests run under a QGuiApplication, UI tests (flag UI)
# under a QApplication; both on the offscreen platform, so no test ever needs a display.
# RESOURCE_LOCK keeps the program's cases from running beside any other case holding the same
# lock (ctest -j runs cases in parallel), e.g. cases that print through the one test queue.
#
# Parsing GoogleTest's and Qt's headers is most of the time a test's source takes to compile, so
# every test program uses one precompiled header of them: one for the core tests, one for the UI
# tests of each folder. GCC takes a precompiled header only where the macros it looks at are
# defined the same, and Qt Test defines the folder of the test (QT_TESTCASE_SOURCEDIR), hence one
# per folder; every UI test links Qt Test, so that all of a folder have the same definitions.
# A header that cannot be used fails the build (-Winvalid-pch with -Werror) instead of quietly
# costing the time again.
set(KELVORA_TEST_PCH_CORE <gtest/gtest.h> <QByteArray> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
  <QGuiApplication> <QImage> <QPainter> <QProcess> <QString> <QStringList> <QTemporaryDir>
  <QTimer> <algorithm> <cmath> <cstring> <functional> <memory> <string> <vector>)
set(KELVORA_TEST_PCH_UI ${KELVORA_TEST_PCH_CORE} <QApplication> <QCheckBox> <QComboBox> <QDialog>
  <QLabel> <QLineEdit> <QPushButton> <QRadioButton> <QSignalSpy> <QTest> <QToolButton> <QWidget>)

# The target (an object library of an empty source) whose precompiled header the core tests and
# their support libraries reuse.
function(kelvora_test_pch_core)
  if(NOT TARGET kelvora_test_pch_core)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kelvora_pch.cpp CONTENT "")
    add_library(kelvora_test_pch_core OBJECT ${PROJECT_BINARY_DIR}/kelvora_pch.cpp)
    target_link_libraries(kelvora_test_pch_core PRIVATE Qt6::Gui GTest::gtest)
    target_precompile_headers(kelvora_test_pch_core PRIVATE ${KELVORA_TEST_PCH_CORE})
  endif()
endfunction()

# Target NAME reuses the precompiled header for its kind of test (UI or core) in this folder.
function(kelvora_use_test_pch name ui)
  kelvora_test_pch_core()
  if(NOT ui)
    target_precompile_headers(${name} REUSE_FROM kelvora_test_pch_core)
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "kelvora_test_pch_ui_${folder}" pch)
  if(NOT TARGET ${pch})
    add_library(${pch} OBJECT ${PROJECT_BINARY_DIR}/kelvora_pch.cpp)
    target_link_libraries(${pch} PRIVATE Qt6::Widgets Qt6::PrintSupport Qt6::Test GTest::gtest)
    target_precompile_headers(${pch} PRIVATE ${KELVORA_TEST_PCH_UI})
  endif()
  target_precompile_headers(${name} REUSE_FROM ${pch})
endfunction()

function(kelvora_add_test name)
  cmake_parse_arguments(T "UI" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_UI)
    target_link_libraries(${name} PRIVATE kelvora_testmain_ui kelvora_ui Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE kelvora_testmain_core)
  endif()
  kelvora_use_test_pch(${name} "${T_UI}")
  # Its moc file is empty unless a header of the test declares a QObject: loading the
  # precompiled header would cost it a second, as much as most of the test's own sources.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${name} PRIVATE kelvora_testsupport GTest::gtest GTest::gmock ${T_LIBS})
  target_compile_definitions(${name} PRIVATE KELVORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # One environment entry only: a list would not survive test discovery. The sanitizer options
  # come from scripts/test.sh.
  set(lock)
  if(T_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock})
endfunction()
