# Shared build settings and the helpers every component uses.

# One warning list for all of our code.
add_library(tarvel_warnings INTERFACE)
target_compile_options(tarvel_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Wno-unused-parameter)
if(TARVEL_INTERNAL_ASSERTS)
  target_compile_definitions(tarvel_warnings INTERFACE TARVEL_INTERNAL_ASSERTS=1)
endif()

if(TARVEL_FUZZ)
  if(TARVEL_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARVEL_FUZZ needs clang and a build of its own (without TARVEL_SANITIZE)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -O1 -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TARVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

# The ThreadSanitizer build compiles whatever it builds with it (it builds
# only the race checks and what they link).
if(TARVEL_TSAN)
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
endif()

# A shared library that holds state existing once per process (class
# identities, exception types, records crossing between core and extensions).
# Every symbol it exports carries the version node TARVEL_<project version>,
# so a module or program built against another version fails to load with the
# loader's "version `TARVEL_x' not found" naming the file, instead of running
# against records whose layout may have changed. VERSION_NODE overrides the
# node (the tests build an old library that way).
function(tarvel_add_shared_library name)
  cmake_parse_arguments(ARG "" "VERSION_NODE" "" ${ARGN})
  if(NOT ARG_VERSION_NODE)
    set(ARG_VERSION_NODE "TARVEL_${PROJECT_VERSION}")
  endif()
  add_library(${name} SHARED ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE tarvel_warnings)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.version")
  file(WRITE ${script} "${ARG_VERSION_NODE} { global: *; };\n")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# A loadable module (core engine, extension, plugin): no "lib" prefix, and
# only the C entry points named in EXPORTS are visible; everything else is
# made local by a linker version script, so two modules never bind to each
# other's copies of the framework.
function(tarvel_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXPORTS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.exports")
  list(JOIN ARG_EXPORTS "; " symbols)
  file(WRITE ${script} "{ global: ${symbols}; local: *; };\n")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${script}")
  # In the fuzz build the sanitizer runtime is linked into the program
  # alone, so a module leaves its symbols for the program to supply.
  if(NOT TARVEL_FUZZ)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
  target_link_libraries(${name} PRIVATE tarvel_warnings)
endfunction()

# A GoogleTest program registered with CTest, one test per case.
function(tarvel_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main tarvel_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
    # One variable per property: a ";" inside the value would split it.
    PROPERTIES ENVIRONMENT "TARVEL_BUILD_DIR=${CMAKE_BINARY_DIR}"
               ENVIRONMENT_MODIFICATION "TARVEL_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}")
endfunction()
