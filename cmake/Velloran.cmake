# Shared build settings and helpers for every module.

set(VL_WARNINGS -Wall -Wextra -Wno-unused-parameter -Woverloaded-virtual)
# GCC 12 at -O3 takes the standard library's own "text" + std::string for an overlapping copy (its bug
# 105651), a false positive inside the library's header wherever that idiom is used.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VL_WARNINGS -Wno-restrict)
endif()
if(VL_WERROR)
  list(APPEND VL_WARNINGS -Werror)
endif()

# Shared libraries make the many test binaries cheap to link; the program itself stays static.
if(VL_SHARED_LIBS)
  set(VL_LIBRARY_TYPE SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  set(VL_LIBRARY_TYPE STATIC)
endif()

# The install's layout. The programs go to the GNU bin folder; their data (resources, the engine's
# server script, the place list and the world map) to VL_INSTALL_DATADIR; our shared libraries, and the
# modules loaded only when needed (such as the display backend), to VL_INSTALL_LIBDIR, through
# vl_install_library. The programs find both folders from their own path (foundation::InstallFolders
# and the launcher's engine lookup, compiled with VL_INSTALL_DEFINITIONS), so that an install can be
# moved.
include(GNUInstallDirs)
set(VL_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/velloran")
set(VL_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/velloran")
file(RELATIVE_PATH VL_DATADIR_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/velloran")
file(RELATIVE_PATH VL_LIBDIR_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/velloran")
set(VL_INSTALL_DEFINITIONS
  VL_DATADIR_FROM_BINDIR="${VL_DATADIR_FROM_BINDIR}" VL_LIBDIR_FROM_BINDIR="${VL_LIBDIR_FROM_BINDIR}")

# vl_install_library(TARGET)
# Installs one of our shared libraries into VL_INSTALL_LIBDIR, where it finds the others.
function(vl_install_library target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION ${VL_INSTALL_LIBDIR})
endfunction()

# vl_install_program(TARGET)
# Installs a program into the bin folder; built with shared libraries, it finds ours in VL_INSTALL_LIBDIR.
function(vl_install_program target)
  if(VL_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${VL_LIBDIR_FROM_BINDIR}")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The sanitizers' metadata gives each shared library about a million relative relocations; packed, the
# loader reads kilobytes instead of tens of megabytes of them at every program start.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" VL_LINKER_PACKS_RELOCATIONS)
if(VL_LINKER_PACKS_RELOCATIONS)
  add_link_options("LINKER:-z,pack-relative-relocs")
endif()

if(VL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# vl_light_sanitizers(TARGET [NONE])
# Test code is compiled with the sanitizers' cheap checks only: under UBSan at -O0 the dynamic-type,
# null and alignment checks double a test file's compile time, and what they guard is the product's
# code, which keeps every check. NONE leaves the target uninstrumented (it is still linked with the
# runtime that the instrumented libraries need): for code that only drives another process, such as the
# screen tests, and for the benchmarks, which CI only builds.
function(vl_light_sanitizers target)
  if(VL_SANITIZE)
    if("NONE" IN_LIST ARGN)
      target_compile_options(${target} PRIVATE -fno-sanitize=all)
    else()
      target_compile_options(${target} PRIVATE -fno-sanitize=vptr,alignment,null)
    endif()
  endif()
endfunction()

if(VL_FUZZ)
  # Every library is instrumented for coverage; only the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Parsing the standard library, the JSON library and GoogleTest is a third of a unit's compile time. With
# VL_PCH they are precompiled once for each kind of target whose flags a precompiled header must match
# (the libraries; the tests with the light sanitizers; the uninstrumented screen tests) and every target
# of that kind reuses it. One header per target cost more than it saved when targets had many units.
set(VL_PCH_HEADERS
  <algorithm> <any> <array> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <variant> <vector>
  <nlohmann/json.hpp>)

# vl_pch_hosts()
# Makes the targets that build the shared precompiled headers; called once, after GoogleTest is found.
function(vl_pch_hosts)
  if(NOT VL_PCH)
    return()
  endif()
  # GTK's and Pango's packages compile with -pthread, whose _REENTRANT every user of a header must agree
  # on; every target is threaded anyway.
  add_compile_options(-pthread)
  set(dir "${PROJECT_BINARY_DIR}/pch")
  # Written only when it changes, so that a configure again rebuilds nothing.
  file(CONFIGURE OUTPUT "${dir}/library.cpp" CONTENT "void vl_pch_host() {}\n")
  add_library(vl_pch_library ${VL_LIBRARY_TYPE} "${dir}/library.cpp")
  # A shared library's <target>_EXPORTS would have to be defined in every library that reuses it.
  set_target_properties(vl_pch_library PROPERTIES DEFINE_SYMBOL "")
  target_compile_options(vl_pch_library PRIVATE ${VL_WARNINGS})
  target_link_libraries(vl_pch_library PRIVATE nlohmann_json::nlohmann_json)
  vl_unity(vl_pch_library)
  target_precompile_headers(vl_pch_library PRIVATE ${VL_PCH_HEADERS})
  if(NOT VL_TESTS)
    return()
  endif()
  # Executables, so that they are compiled position-independent exactly as the test binaries are.
  file(CONFIGURE OUTPUT "${dir}/test.cpp" CONTENT "int main() { return 0; }\n")
  foreach(kind IN ITEMS test screen)
    add_executable(vl_pch_${kind} "${dir}/test.cpp")
    target_compile_options(vl_pch_${kind} PRIVATE ${VL_WARNINGS})
    target_link_libraries(vl_pch_${kind} PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
    vl_unity(vl_pch_${kind})
  endforeach()
  vl_light_sanitizers(vl_pch_test)
  vl_light_sanitizers(vl_pch_screen NONE)
  target_precompile_headers(vl_pch_test PRIVATE ${VL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  target_precompile_headers(vl_pch_screen PRIVATE ${VL_PCH_HEADERS} <gtest/gtest.h>)
endfunction()

# vl_reuse_pch(TARGET KIND)
# KIND is library, test or screen; the target's sanitizer and position-independence flags must be those
# of that kind (GCC refuses a header made with others, and -Werror makes that an error).
function(vl_reuse_pch target kind)
  if(VL_PCH)
    target_precompile_headers(${target} REUSE_FROM vl_pch_${kind})
  endif()
endfunction()

# Unity builds: a target compiles its files in batches of VL_UNITY_BATCH (one unit includes the batch's
# .cpp files; 0 puts all of a target's files in one unit, as CI does), so that the standard library, GoogleTest and the platform's headers are parsed, and their
# inline code generated, once a batch instead of once a file: a cold build takes less than half the CPU.
# The price is that the files of one target share a unit, and the rule every file keeps is in the
# comment above vl_glob_tests. A collision fails the build as a "redefinition of" or "is ambiguous" error
# whose include trail starts at .../Unity/unity_N_cxx.cxx; configure with -DVL_UNITY=OFF to build file by
# file. GCC's subobject-linkage warning is meant for headers and takes every file of a batch for one, so
# it is off in these targets.
function(vl_unity target)
  if(VL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VL_UNITY_BATCH})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# vl_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [NO_INSTALL])
# A module library whose public headers are included as <module/Header.h> from platform/ or VelloranForPhotos/.
# Built shared, it is installed with the programs, unless it serves the tests only (NO_INSTALL).
function(vl_library name)
  cmake_parse_arguments(ARG "NO_INSTALL" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} ${VL_LIBRARY_TYPE} ${ARG_SOURCES})
  if(VL_SHARED_LIBS AND NOT ARG_NO_INSTALL)
    vl_install_library(${name})
  endif()
  target_compile_options(${name} PRIVATE ${VL_WARNINGS})
  target_include_directories(${name} PUBLIC
    ${PROJECT_SOURCE_DIR}/platform
    ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vl_unity(${name})
  vl_reuse_pch(${name} library)
endfunction()

# vl_test(NAME SOURCES ... [DEPS ...] [TIMEOUT seconds] [LABELS ...] [UNINSTRUMENTED] [ENTRY_PREFIX prefix])
# One GoogleTest binary, registered with CTest as one test. Each test run gets fresh
# settings and data folders so no test sees another's files. UNINSTRUMENTED: see vl_light_sanitizers.
# ENTRY_PREFIX registers the binary once for each source file instead, as <prefix>_<file's stem>, running
# that file's suites in a process of their own: the files compile together, and still run side by side.
function(vl_test name)
  cmake_parse_arguments(ARG "UNINSTRUMENTED" "TIMEOUT;ENTRY_PREFIX" "SOURCES;DEPS;LABELS" ${ARGN})
  # The limit catches a hang; the engine's integration suites take minutes under the sanitizers on a
  # loaded two-core machine.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  vl_unity(${name})
  if(ARG_UNINSTRUMENTED)
    vl_light_sanitizers(${name} NONE)
    vl_reuse_pch(${name} screen)
  else()
    vl_light_sanitizers(${name})
    vl_reuse_pch(${name} test)
  endif()
  target_compile_definitions(${name} PRIVATE
    VL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VL_TEST_TMP="${PROJECT_BINARY_DIR}/test-tmp")
  if(NOT ARG_ENTRY_PREFIX)
    vl_test_entry(${name} ${name} "${ARG_TIMEOUT}" "${ARG_LABELS}")
    return()
  endif()
  set(owners)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(stem "${source}" NAME_WE)
    # A TEST, TEST_F or TEST_P line starts with its suite's name; a parameterised suite runs as
    # <instantiation>/<suite>.
    file(STRINGS "${source}" lines REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
    set(filter)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
      if(DEFINED owner_${suite} AND NOT owner_${suite} STREQUAL stem)
        message(FATAL_ERROR "${name}: suite ${suite} is in ${owner_${suite}} and ${stem}; each file's entry runs its own")
      endif()
      if(NOT DEFINED owner_${suite})
        set(owner_${suite} ${stem})
        list(APPEND filter "${suite}.*" "*/${suite}.*")
      endif()
    endforeach()
    # A test whose suite is not on its first line would run in no entry.
    file(STRINGS "${source}" anywhere REGEX "TEST(_F|_P)?\\(")
    list(LENGTH lines found)
    list(LENGTH anywhere written)
    if(NOT filter OR NOT found EQUAL written)
      message(FATAL_ERROR "${source}: ${written} tests written, ${found} begin a line as TEST(Suite, ...")
    endif()
    list(JOIN filter ":" filter)
    vl_test_entry(${ARG_ENTRY_PREFIX}_${stem} ${name} "${ARG_TIMEOUT}" "${ARG_LABELS}" "--gtest_filter=${filter}")
  endforeach()
endfunction()

# vl_test_entry(TEST BINARY TIMEOUT LABELS [ARGUMENTS ...])
function(vl_test_entry test binary timeout labels)
  add_test(NAME ${test} COMMAND ${binary} --gtest_brief=1 ${ARGN})
  # Maps in tests draw a small stand-in world: decoding the real one under the sanitizers costs seconds.
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout}
    ENVIRONMENT "VL_RESOURCES_DIR=${PROJECT_SOURCE_DIR}/VelloranForPhotos/resources;VL_NATURAL_EARTH=${PROJECT_SOURCE_DIR}/tests/platform/mapkit/data/naturalearth;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  # No test but the screen tests (which start their own X server) may open a window on a desktop.
  set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  if(labels)
    set_tests_properties(${test} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# vl_fuzz(NAME SOURCES ... DEPS ...)
function(vl_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# vl_glob_library(NAME DIR [DEPS ...] [PRIVATE_DEPS ...] [NO_INSTALL])
# A library made of every .cpp below DIR, so that a new file needs no edit here.
function(vl_glob_library name dir)
  cmake_parse_arguments(ARG "NO_INSTALL" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  set(install)
  if(ARG_NO_INSTALL)
    set(install NO_INSTALL)
  endif()
  vl_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS} ${install})
endfunction()

# vl_glob_tests(PREFIX DIR [DEPS ...] [SUPPORT ...] [TIMEOUT s] [LABELS ...] [NO_RECURSE] [UNINSTRUMENTED]
#               [ENTRY_PER_FILE] [SEPARATE file ...])
# One test binary (PREFIX_tests) of every *Tests.cpp below DIR, linked with SUPPORT sources. Test files
# of one binary share a process, and with VL_UNITY a compilation unit with up to VL_UNITY_BATCH other files
# of the binary (which ones moves as files are added). So every test file (and every library file, the
# same way) keeps to this:
# - file-level helpers (functions, types, constants, aliases) live in an anonymous namespace, under names
#   no other file of the binary uses: a second `freshFolder` or `Kind` is an error, or worse, an overload
#   that another file's call silently picks;
# - no `using namespace` at file scope in a new file: a directive there (or in the anonymous namespace,
#   which every file of the unit shares) reaches the files after it; put it in a function, or in a named
#   namespace of the file's own that holds its tests;
# - suite and fixture names are unique in the binary, as before.
# tools/unity_clashes.py compiles each target as one unit and lists what breaks these rules; CI runs it
# after the build on the targets a change touches.
# A file named in SEPARATE needs a process of its own (PREFIX_<stem>), for state that lives once a process.
# ENTRY_PER_FILE gives every file such a process (PREFIX_<stem>) from the one binary (see vl_test).
function(vl_glob_tests prefix dir)
  cmake_parse_arguments(ARG "NO_RECURSE;UNINSTRUMENTED;ENTRY_PER_FILE" "TIMEOUT" "DEPS;SUPPORT;SEPARATE;LABELS" ${ARGN})
  if(ARG_NO_RECURSE)
    file(GLOB tests CONFIGURE_DEPENDS "${dir}/*Tests.cpp")
  else()
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/*Tests.cpp")
  endif()
  set(args)
  if(ARG_TIMEOUT)
    set(args TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_UNINSTRUMENTED)
    list(APPEND args UNINSTRUMENTED)
  endif()
  if(ARG_LABELS)
    list(APPEND args LABELS ${ARG_LABELS})
  endif()
  foreach(name IN LISTS ARG_SEPARATE)
    list(REMOVE_ITEM tests "${dir}/${name}")
    get_filename_component(stem "${name}" NAME_WE)
    vl_test(${prefix}_${stem} SOURCES "${dir}/${name}" ${ARG_SUPPORT} DEPS ${ARG_DEPS} ${args})
  endforeach()
  if(tests AND ARG_ENTRY_PER_FILE)
    # The support files hold no tests of their own.
    vl_test(${prefix}_tests SOURCES ${tests} DEPS ${ARG_DEPS} ${args} ENTRY_PREFIX ${prefix})
    if(ARG_SUPPORT)
      target_sources(${prefix}_tests PRIVATE ${ARG_SUPPORT})
    endif()
  elseif(tests)
    vl_test(${prefix}_tests SOURCES ${tests} ${ARG_SUPPORT} DEPS ${ARG_DEPS} ${args})
  endif()
endfunction()
