# vl_lazy_link(TARGET GROUP LIBRARY SYMBOLS_FILE)
# Links TARGET to the functions SYMBOLS_FILE lists (one a line; # starts a comment) through stubs that
# load LIBRARY (a name as -l takes it) at the first call of any of them, instead of with the program.
# A program that never calls them (printing a table draws nothing) never maps or relocates the library
# and what it needs. The stubs are hidden in TARGET, so that a library loaded later that needs the
# same functions (GTK needs Cairo) binds to the library itself. The functions are looked up in LIBRARY
# and what it loads, so one group can stand for a library and its dependencies. Off (VL_LAZY_LINKING,
# or a processor the stubs are not written for), TARGET links the libraries as usual.
option(VL_LAZY_LINKING "Load the drawing and raw libraries at their first use" ON)

function(vl_lazy_link target group library symbols)
  set(libraries ${ARGN})
  set(stubbed OFF)
  if(VL_LAZY_LINKING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(stubbed ON)
  endif()
  if(NOT stubbed)
    target_link_libraries(${target} PRIVATE ${library} ${libraries})
    return()
  endif()
  find_library(VL_LAZY_${group}_PATH NAMES ${library} REQUIRED)
  execute_process(COMMAND objdump -p "${VL_LAZY_${group}_PATH}" OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dump}")
  if(NOT found)
    message(FATAL_ERROR "${VL_LAZY_${group}_PATH} names no SONAME")
  endif()
  set(soname "${CMAKE_MATCH_1}")

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${symbols}")
  file(STRINGS "${symbols}" lines)
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${symbols}: \"${line}\" is no function name")
    endif()
    list(APPEND names "${line}")
  endforeach()
  list(LENGTH names count)

  set(p "vl_lazy_${group}")
  set(quoted)
  set(stubs)
  set(thunks)
  set(slots)
  set(index 0)
  foreach(name IN LISTS names)
    math(EXPR offset "${index} * 8")
    string(APPEND quoted "    \"${name}\",\n")
    string(APPEND stubs "    \".p2align 4\\n.globl ${name}\\n.hidden ${name}\\n.type ${name},@function\\n\"\n"
                        "    \"${name}: jmp *${p}_slots+${offset}(%rip)\\n.size ${name},.-${name}\\n\"\n")
    string(APPEND thunks "    \"${p}_thunk_${index}: pushq $${index}\\n jmp ${p}_common\\n\"\n")
    string(APPEND slots "    \".quad ${p}_thunk_${index}\\n\"\n")
    math(EXPR index "${index} + 1")
  endforeach()

  set(out "${CMAKE_CURRENT_BINARY_DIR}/lazy_${group}.cpp")
  set(content "// Made by cmake/LazyLinking.cmake from ${symbols}: do not edit.
#include \"graphics/LazyLibrary_p.h\"

static const char* const ${p}_names[] = {
${quoted}};
extern \"C\" void* ${p}_slots[] __attribute__((visibility(\"hidden\")));
static struct VlLazyLibrary ${p}_library = {\"${soname}\", ${p}_names, ${p}_slots, ${count}, 0};

extern \"C\" __attribute__((visibility(\"hidden\"), used)) void* ${p}_bind(unsigned long index) {
    return vl_lazy_bind(&${p}_library, index);
}

// Each stub jumps through its slot; a slot starts at a thunk that binds every slot of the library and
// then goes on to the function asked for, with the caller's argument registers as they were.
__asm__(
    \".text\\n\"
${stubs}${thunks}
    \".p2align 4\\n${p}_common:\\n\"
    \" pushq %rdi\\n pushq %rsi\\n pushq %rdx\\n pushq %rcx\\n pushq %r8\\n pushq %r9\\n pushq %rax\\n\"
    \" subq $136, %rsp\\n\"
    \" movdqu %xmm0, 0(%rsp)\\n movdqu %xmm1, 16(%rsp)\\n movdqu %xmm2, 32(%rsp)\\n movdqu %xmm3, 48(%rsp)\\n\"
    \" movdqu %xmm4, 64(%rsp)\\n movdqu %xmm5, 80(%rsp)\\n movdqu %xmm6, 96(%rsp)\\n movdqu %xmm7, 112(%rsp)\\n\"
    \" movq 192(%rsp), %rdi\\n\"
    \" call ${p}_bind@PLT\\n\"
    \" movq %rax, %r11\\n\"
    \" movdqu 0(%rsp), %xmm0\\n movdqu 16(%rsp), %xmm1\\n movdqu 32(%rsp), %xmm2\\n movdqu 48(%rsp), %xmm3\\n\"
    \" movdqu 64(%rsp), %xmm4\\n movdqu 80(%rsp), %xmm5\\n movdqu 96(%rsp), %xmm6\\n movdqu 112(%rsp), %xmm7\\n\"
    \" addq $136, %rsp\\n\"
    \" popq %rax\\n popq %r9\\n popq %r8\\n popq %rcx\\n popq %rdx\\n popq %rsi\\n popq %rdi\\n\"
    \" addq $8, %rsp\\n\"
    \" jmp *%r11\\n\"
    \".data\\n.p2align 3\\n.globl ${p}_slots\\n.hidden ${p}_slots\\n${p}_slots:\\n\"
${slots}    \".text\\n\");
")
  # Written only when it changed, so that a new configure run rebuilds nothing.
  file(WRITE "${out}.new" "${content}")
  configure_file("${out}.new" "${out}" COPYONLY)
  set_source_files_properties("${out}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${target} PRIVATE "${out}")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
