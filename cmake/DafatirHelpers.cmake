# Shared build settings of every library, program and test of the project.

set(DAFATIR_QT_DEFINES QT_NO_CAST_TO_ASCII QT_RESTRICTED_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER)

function(dafatir_common target)
    target_compile_definitions(${target} PRIVATE ${DAFATIR_QT_DEFINES})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # Lets ccache cache sources compiled with the precompiled headers.
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()

# One precompiled header target serves every engine library; windows get a second one with Widgets.
add_library(dafatir_pch_core STATIC "${CMAKE_SOURCE_DIR}/cmake/pch_stub.cpp")
target_link_libraries(dafatir_pch_core PUBLIC Qt6::Core Qt6::Sql)
dafatir_common(dafatir_pch_core)
target_precompile_headers(dafatir_pch_core PRIVATE
    <QString> <QVariant> <QVector> <QHash> <QDate> <QDateTime> <QObject>
    <functional> <memory> <optional> <vector> <string>)

add_library(dafatir_pch_ui STATIC "${CMAKE_SOURCE_DIR}/cmake/pch_stub.cpp")
target_link_libraries(dafatir_pch_ui PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
dafatir_common(dafatir_pch_ui)
target_precompile_headers(dafatir_pch_ui PRIVATE
    <QString> <QVariant> <QVector> <QHash> <QDate> <QDateTime> <QObject>
    <QWidget> <QLabel> <QPushButton> <QLineEdit> <QLayout> <QMessageBox>
    <functional> <memory> <optional> <vector> <string>)

# dafatir_add_library(name [UI] SOURCES ... LIBS ...)
# An engine library links Qt Core and Sql only; a UI library may link Widgets.
function(dafatir_add_library name)
    cmake_parse_arguments(ARG "UI" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    dafatir_common(${name})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(ARG_UI)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
        target_precompile_headers(${name} REUSE_FROM dafatir_pch_ui)
    else()
        target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql)
        target_precompile_headers(${name} REUSE_FROM dafatir_pch_core)
    endif()
endfunction()

# Tests that print for real share the machine's CUPS queues: they are the tests whose names
# say so (Print, Cups, Kitchen) and run one at a time under one CTest resource lock, while the
# others run in parallel. Every test has a time limit, so that a hang fails at once by name.
set(DAFATIR_PRINTING_TESTS "*Print*:*Cups*:*Kitchen*")
set(DAFATIR_TEST_TIMEOUT 300)

# dafatir_add_test(name [UI] [NOT_IN_CTEST] SOURCES ... LIBS ...)
# Registers a GoogleTest program with CTest. A window test runs on the offscreen platform unless
# QT_QPA_PLATFORM names another (the keyboard walk's run under X11): CTest passes it through.
# NOT_IN_CTEST builds a program that a script of its own runs (the crash hunt).
function(dafatir_add_test name)
    cmake_parse_arguments(ARG "UI;NOT_IN_CTEST" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    dafatir_common(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} dafatir_test_support GTest::gtest GTest::gmock)
    if(ARG_UI)
        target_link_libraries(${name} PRIVATE dafatir_test_main_ui)
        target_precompile_headers(${name} REUSE_FROM dafatir_pch_ui)
    else()
        target_link_libraries(${name} PRIVATE dafatir_test_main_core)
        target_precompile_headers(${name} REUSE_FROM dafatir_pch_core)
    endif()
    if(ARG_NOT_IN_CTEST)
        return()
    endif()
    gtest_discover_tests(${name}
        TEST_FILTER "-${DAFATIR_PRINTING_TESTS}"
        PROPERTIES TIMEOUT ${DAFATIR_TEST_TIMEOUT}
        DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${name}
        TEST_FILTER "${DAFATIR_PRINTING_TESTS}"
        PROPERTIES TIMEOUT ${DAFATIR_TEST_TIMEOUT} RESOURCE_LOCK cups
        DISCOVERY_TIMEOUT 60)
endfunction()
