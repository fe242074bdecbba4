# The standard headers nearly every source file includes; with LEXMERE_PCH
# they are precompiled once for the whole build instead of parsed in every
# file.
set(LEXMERE_PCH_HEADERS <algorithm> <cstdio> <cstring> <functional> <map> <memory> <optional> <string>
    <string_view> <vector>)
if(LEXMERE_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  # ccache caches a file compiled with a precompiled header only when told
  # to ignore the header's time stamp and the macros of its build.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# One precompiled header for every library and program, and one with
# GoogleTest's header for the test programs: the flags of all targets of a
# build agree, so each target reuses these instead of precompiling the same
# headers again (a precompiled header the compiler cannot use for a target
# only costs time: -Winvalid-pch names it). -pthread, which defines a macro
# the headers test, is given to every target for that reason (all but the
# script core have it already through glib).
if(LEXMERE_PCH)
  add_compile_options(-pthread)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lexmere_pch.cpp CONTENT "// Anchors the shared precompiled headers.\n")
  function(lexmere_pch_target name)
    set(headers ${LEXMERE_PCH_HEADERS} ${ARGN})
    list(TRANSFORM headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
    add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/lexmere_pch.cpp)
    target_precompile_headers(${name} PRIVATE ${headers})
  endfunction()
  lexmere_pch_target(lexmere_pch)
  lexmere_pch_target(lexmere_pch_gtest <gtest/gtest.h>)
  target_link_libraries(lexmere_pch_gtest PRIVATE GTest::gtest)
endif()

# lexmere_precompile(target [<gtest/gtest.h>])
function(lexmere_precompile target)
  if(LEXMERE_PCH)
    if(ARGN)
      target_precompile_headers(${target} REUSE_FROM lexmere_pch_gtest)
    else()
      target_precompile_headers(${target} REUSE_FROM lexmere_pch)
    endif()
  endif()
endfunction()

# lexmere_library(name DIR dir [DEPS ...])
# A static library made of every .cpp/.c file directly inside DIR (not its
# subfolders: a gui/ subfolder is a library of its own).
function(lexmere_library name)
  cmake_parse_arguments(L "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp ${L_DIR}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  lexmere_precompile(${name})
endfunction()

# lexmere_test(name DIR dir DEPS ...)
# One GoogleTest program of every .cpp in DIR, registered as one CTest test
# that runs in the fixtures folder's parent so tests find tests/fixtures.
function(lexmere_test name)
  cmake_parse_arguments(L "" "DIR" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # Test files are compiled one by one even in a unity build: their
  # file-local fixtures and helpers share names freely, and a fault found by
  # a test must not hide in how its files were batched.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${L_DEPS} GTest::gtest GTest::gtest_main)
  lexmere_precompile(${name} <gtest/gtest.h>)
  # Helpers every test program may use (tests/support).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    LEXMERE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LEXMERE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    LEXMERE_LXRUN="${CMAKE_BINARY_DIR}/lxrun")
  add_test(NAME ${name} COMMAND ${name})
  if(L_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${L_LABELS}")
  endif()
  # GUI tests type real keys and move the focus on the one display the
  # suite shares: two at once would take each other's keys.
  if("gui" IN_LIST L_LABELS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
  endif()
endfunction()

# lexmere_compile_alone(file...)
# Leaves files out of the unity build's batches: each is compiled on its own,
# because a file-local name of it (a helper in an unnamed namespace, a macro
# of a system header) clashes with one of another file of the same target.
# Paths count from the calling CMakeLists.txt's folder.
function(lexmere_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
