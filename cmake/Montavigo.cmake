# Shared build rules: every subsystem folder is one GUI-free static library
# (Qt Core and Gui only) plus, in ui/, a widget library built on top of it.

set(MTV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)

option(MONTAVIGO_PCH "Precompile the Qt headers most of our sources include" ON)

# The precompiled header sets: the Qt headers our sources include most (with
# the standard headers they use beside them), for the core libraries, the
# widget libraries and the tests. The core set holds no widget header, so a
# core library cannot use a widget by accident.
set(MTV_PCH_CORE_HEADERS
    <algorithm> <cmath> <functional> <memory> <optional> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QIODevice> <QList> <QLocale>
    <QMutex> <QObject> <QPoint> <QRect> <QSet> <QSize> <QString> <QStringList> <QThread>
    <QThreadPool> <QVariant>
    <QColor> <QFont> <QImage> <QImageReader> <QPainter> <QPainterPath> <QTransform>)
set(MTV_PCH_WIDGETS_HEADERS ${MTV_PCH_CORE_HEADERS}
    <QAbstractButton> <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QFrame>
    <QLabel> <QListView> <QMenu> <QPushButton> <QSlider> <QSpinBox> <QStackedWidget> <QStyle>
    <QTabWidget> <QWidget>)
set(MTV_PCH_TEST_HEADERS ${MTV_PCH_WIDGETS_HEADERS}
    <QSignalSpy> <QTemporaryDir> <QTest>)

# ccache takes a compile that uses a precompiled header from its cache only
# when it may disregard the header's macros and time stamps: told so here,
# for this build alone, when it is the compiler launcher.
if(MONTAVIGO_PCH)
  foreach(_lang C CXX)
    if(CMAKE_${_lang}_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
      set(CMAKE_${_lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
          ${CMAKE_${_lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()

# mtv_use_pch(<target> core|widgets|test)
# Targets of one compile flag set (the same Qt module definitions among them)
# share one precompiled header, made once by a target of its own,
# mtv_pch_<set>: one per target would cost more than it saves.
function(mtv_use_pch target set)
  if(NOT MONTAVIGO_PCH)
    return()
  endif()
  set(owner mtv_pch_${set})
  if(NOT TARGET ${owner})
    string(TOUPPER ${set} _set)
    set(_source ${CMAKE_BINARY_DIR}/${owner}.cpp)
    file(CONFIGURE OUTPUT ${_source} CONTENT "// Only for the precompiled header.\n")
    add_library(${owner} OBJECT ${_source})
    set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(${owner} PRIVATE ${MTV_WARNINGS})
    if(set STREQUAL "test")
      target_link_libraries(${owner} PRIVATE Qt6::Test Qt6::Widgets)
    elseif(set STREQUAL "widgets")
      target_link_libraries(${owner} PRIVATE Qt6::Widgets)
    else()
      target_link_libraries(${owner} PRIVATE Qt6::Gui)
    endif()
    target_precompile_headers(${owner} PRIVATE ${MTV_PCH_${_set}_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

include(GNUInstallDirs)
# Our plugins' folder in an install, relative to the prefix (the program looks
# for it from its own folder: common/ProgramPlugin.cpp).
set(MTV_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/montavigo)

# mtv_core_library(<target> [DEPENDS <targets>...] [EXCLUDE <files>...])
# Sources: every .cpp/.h directly in the calling folder but the excluded ones
# (which a plugin of the folder builds instead).
function(mtv_core_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_file ${ARG_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
  endforeach()
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${MTV_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui ${ARG_DEPENDS})
  mtv_use_pch(${target} core)
endfunction()

# mtv_ui_library(<target> [DEPENDS <targets>...])
# Sources: every .cpp/.h/.ui/.qrc in the calling folder's ui/ subfolder.
function(mtv_ui_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
  if(NOT _src)
    # A page folder without widgets yet still offers its target to link against.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE Qt6::Widgets ${ARG_DEPENDS})
    return()
  endif()
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${MTV_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPENDS})
  mtv_use_pch(${target} widgets)
endfunction()

# mtv_plugin_properties(<target> [COMPONENT <install component>, default program])
# A plugin of ours (a MODULE loaded on first use): built beside the executables,
# installed where the loader looks (../lib/montavigo/ from the executables),
# exporting only its entry point.
function(mtv_plugin_properties target)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT program)
  endif()
  # Every symbol must be resolved inside the plugin: a call into the program
  # that is not in its host table fails the build, not the first use.
  # Clang's sanitizer runtimes live in the executable, not in shared objects, so
  # the check is left to the normal build there.
  if(NOT MTV_FUZZ AND NOT (MONTAVIGO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
  set_target_properties(${target} PROPERTIES
      PREFIX "lib"
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Not straight below lib/: the package tools would run ldconfig for it.
  install(TARGETS ${target} LIBRARY DESTINATION ${MTV_PLUGIN_INSTALL_DIR} COMPONENT ${ARG_COMPONENT})
endfunction()

# mtv_add_test(<folder> <unit> LIBS <targets>...)
# Builds tests/<folder>/tst_<unit>.cpp into tst_<unit> and registers it with ctest.
# Tests run offscreen with their own data, temp and home folders.
function(mtv_add_test folder unit)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(target tst_${unit})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_${unit}.cpp)
    message(WARNING "test source ${folder}/tst_${unit}.cpp is missing")
    return()
  endif()
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_${unit}.cpp)
  target_compile_options(${target} PRIVATE ${MTV_WARNINGS})
  # Every test sees the widget module, whatever it links: the Qt test headers
  # differ with it, and one precompiled header serves all tests. (Linked only
  # by the tests that use it.)
  target_link_libraries(${target} PRIVATE Qt6::Test Qt6::Widgets ${ARG_LIBS})
  mtv_use_pch(${target} test)
  target_compile_definitions(${target} PRIVATE
      MTV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      MTV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${folder}.${unit} COMMAND ${target})
  set_tests_properties(${folder}.${unit} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
      TIMEOUT 300)
endfunction()
