# Shared build settings and helpers for every module.

set(VL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(VL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VL_FUZZ)
  # Every library is instrumented for coverage; only the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vl_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A module library whose public headers are included as <module/Header.h> from platform/ or VelloranForPhotos/.
function(vl_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VL_WARNINGS})
  target_include_directories(${name} PUBLIC
    ${PROJECT_SOURCE_DIR}/platform
    ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vl_test(NAME SOURCES ... [DEPS ...] [TIMEOUT seconds] [LABELS ...])
# One GoogleTest binary, registered with CTest as one test. Each test run gets fresh
# settings and data folders so no test sees another's files.
function(vl_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VL_TEST_TMP="${PROJECT_BINARY_DIR}/test-tmp")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "VL_RESOURCES_DIR=${PROJECT_SOURCE_DIR}/VelloranForPhotos/resources;ASAN_OPTIONS=detect_leaks=0:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# vl_fuzz(NAME SOURCES ... DEPS ...)
function(vl_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# vl_glob_library(NAME DIR [DEPS ...] [PRIVATE_DEPS ...])
# A library made of every .cpp below DIR, so that a new file needs no edit here.
function(vl_glob_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  vl_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# vl_glob_tests(PREFIX DIR [DEPS ...] [SUPPORT ...] [TIMEOUT s])
# One test binary per *Tests.cpp below DIR (named PREFIX_<stem>), each linked with SUPPORT sources,
# so that a broken test file blocks only itself.
function(vl_glob_tests prefix dir)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;SUPPORT" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/*Tests.cpp")
  foreach(test IN LISTS tests)
    get_filename_component(stem "${test}" NAME_WE)
    set(args)
    if(ARG_TIMEOUT)
      set(args TIMEOUT ${ARG_TIMEOUT})
    endif()
    vl_test(${prefix}_${stem} SOURCES ${test} ${ARG_SUPPORT} DEPS ${ARG_DEPS} ${args})
  endforeach()
endfunction()
