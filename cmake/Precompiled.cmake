# Precompiled headers. Most sources include the same Qt and standard
# headers, and parsing them took most of each compile (a test's <QtTest>
# alone is all of QtCore). Each kind of target gets one precompiled set,
# built once by a holder target and reused by every target of that kind:
#   core          Qt Core and Network (platform_base, contract, server, ...)
#   gui           core's headers, with Qt GUI linked and no widget module
#                 (core_base and the logic libraries)
#   widgets       core plus the widget modules (platform_ui and above)
#   test          core plus QtTest (the tests of the widget-free libraries)
#   test_gui      gui plus QtTest (the tests of the logic libraries)
#   test_widgets  widgets plus QtTest
# GCC takes a precompiled header only where every macro defined when it
# was built is defined alike: a holder links only the Qt modules of its
# kind, so its macros are the Qt modules' own, and a target adds to them
# only macros the headers never mention (<target>_EXPORTS and the like).
# -Winvalid-pch (turned into an error by PRANA_WERROR) says when a target
# was given the wrong kind.
#
# Only system headers belong here: a project header in the set would
# rebuild every target of the kind whenever it changed.
set(PRANA_PCH_HEADERS_core
  <algorithm> <array> <atomic> <chrono> <cmath> <cstring> <functional> <limits>
  <memory> <mutex> <optional> <stdexcept> <utility> <vector>
  <QByteArray> <QCoreApplication> <QCryptographicHash> <QDate> <QDateTime> <QDir>
  <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QMutex> <QObject>
  <QRegularExpression> <QSet> <QString> <QStringList> <QTime> <QVariant> <QVector>)
set(PRANA_PCH_HEADERS_gui ${PRANA_PCH_HEADERS_core})
set(PRANA_PCH_HEADERS_widgets ${PRANA_PCH_HEADERS_core}
  <QApplication> <QCheckBox> <QComboBox> <QDateEdit> <QDateTimeEdit> <QDialog>
  <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QKeyEvent> <QLabel>
  <QLineEdit> <QMenu> <QPainter> <QPlainTextEdit> <QPushButton> <QRadioButton>
  <QSpinBox> <QStackedWidget> <QTabWidget> <QTableView> <QTimeEdit> <QTimer>
  <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(PRANA_PCH_HEADERS_test ${PRANA_PCH_HEADERS_core} <QTemporaryDir> <QtTest>)
set(PRANA_PCH_HEADERS_test_gui ${PRANA_PCH_HEADERS_gui} <QTemporaryDir> <QtTest>)
set(PRANA_PCH_HEADERS_test_widgets ${PRANA_PCH_HEADERS_widgets} <QTemporaryDir> <QtTest>)

set(PRANA_PCH_QT_core Qt6::Core Qt6::Network)
set(PRANA_PCH_QT_gui ${PRANA_PCH_QT_core} Qt6::Gui)
set(PRANA_PCH_QT_widgets ${PRANA_PCH_QT_core} Qt6::Gui Qt6::Widgets Qt6::PrintSupport
  Qt6::Multimedia Qt6::MultimediaWidgets Qt6::Charts)
set(PRANA_PCH_QT_test ${PRANA_PCH_QT_core} Qt6::Test)
set(PRANA_PCH_QT_test_gui ${PRANA_PCH_QT_gui} Qt6::Test)
set(PRANA_PCH_QT_test_widgets ${PRANA_PCH_QT_widgets} Qt6::Test)

# The compiler cache takes a compile that uses a precompiled header only
# when it is sloppy about macros and time macros, and with
# -fpch-preprocess; the header itself is cached like any output, so a
# second clone gets the same bytes back and every compile that uses it
# hits too.
if(CCACHE_PROGRAM AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

# prana_pch(<target> <kind>): <target> compiles with the precompiled set of
# <kind>. A test-kind holder lives in the tests' folder: QtTest defines
# macros from the folder of the target that links it.
function(prana_pch target kind)
  set(holder prana_pch_${kind})
  if(NOT TARGET ${holder})
    set(src ${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// Builds the precompiled headers its kind of target reuses.\n")
    add_library(${holder} OBJECT EXCLUDE_FROM_ALL ${src})
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${holder} PRIVATE ${PRANA_PCH_QT_${kind}})
    target_precompile_headers(${holder} PRIVATE ${PRANA_PCH_HEADERS_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
  set_property(TARGET ${target} PROPERTY PRANA_PCH_KIND ${kind})
endfunction()

# prana_pch_for(<target> program|test <libraries...>): the kind that fits
# a program or a test linking <libraries>: a widget kind when one of them
# is of a widget kind, else a gui kind when one of them is of a gui kind.
function(prana_pch_for target role)
  set(level core)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      get_target_property(lib_kind ${lib} PRANA_PCH_KIND)
      if(lib_kind MATCHES "widgets")
        set(level widgets)
      elseif(lib_kind MATCHES "gui" AND NOT level STREQUAL "widgets")
        set(level gui)
      endif()
    endif()
  endforeach()
  if(role STREQUAL "test")
    if(level STREQUAL "core")
      set(kind test)
    else()
      set(kind test_${level})
    endif()
  else()
    set(kind ${level})
  endif()
  prana_pch(${target} ${kind})
endfunction()
