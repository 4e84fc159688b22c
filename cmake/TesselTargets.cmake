# Helpers shared by every module's CMakeLists.txt.
#
# A module's code is compiled once into an OBJECT library (<name>_objects). The
# deliverable links those objects into its shared library or program, and the
# module's tests link the same objects directly, so tests reach internal code
# that the deliverable's hidden visibility keeps out of its export table.

# tessel_module_sources(<var> <dir>...): the C and C++ sources of the given
# folders and their subfolders, except tests/ folders.
function(tessel_module_sources var)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# tessel_art(<set> <var>): the folder into which tools/skinart draws the
# pictures of the set <set> (<build>/art/<set>), in <var>. The target
# art_<set> draws them, again whenever skinart changes.
function(tessel_art set var)
  set(folder ${CMAKE_BINARY_DIR}/art/${set})
  if(NOT TARGET art_${set})
    add_custom_command(OUTPUT ${folder}.stamp
      COMMAND skinart --set ${set} --out ${folder} --stamp ${folder}.stamp
      DEPENDS skinart
      COMMENT "Drawing the pictures of the set ${set}"
      VERBATIM)
    add_custom_target(art_${set} DEPENDS ${folder}.stamp)
  endif()
  set(${var} ${folder} PARENT_SCOPE)
endfunction()

# tessel_resource_container(<name> MANIFEST <resources.txt> OUTPUT <file> [SOURCE <file.cpp>]
#                           [ART <set>])
# Compiles a manifest with tools/rescomp into a resource container file (a
# data module when loaded alone) and, with SOURCE, the C++ source that embeds
# it in a module. The target <name> builds the container; the manifest, the
# art it names and rescomp itself are its dependencies. ART: the manifest's
# files are looked for in the folder of the set of pictures that skinart
# draws (tessel_art) when the manifest's folder lacks them; the pictures are
# drawn first. A faulty manifest fails the build with its file and line.
function(tessel_resource_container name)
  cmake_parse_arguments(A "" "MANIFEST;OUTPUT;SOURCE;ART" "" ${ARGN})
  set(outputs ${A_OUTPUT})
  set(source_args)
  if(A_SOURCE)
    list(APPEND outputs ${A_SOURCE})
    set(source_args --source ${A_SOURCE})
  endif()
  set(art_args)
  set(art_depends)
  if(A_ART)
    tessel_art(${A_ART} art_folder)
    set(art_args --art ${art_folder})
    set(art_depends art_${A_ART})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND rescomp ${A_MANIFEST} ${A_OUTPUT} ${source_args} ${art_args} --depfile ${A_OUTPUT}.d
    DEPENDS rescomp ${A_MANIFEST} ${art_depends}
    DEPFILE ${A_OUTPUT}.d
    COMMENT "Compiling the resources ${A_MANIFEST}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${outputs})
endfunction()

# tessel_resources(<target> <folder> [ART <set>])
# Embeds the resources of <folder>/resources.txt in the target's module
# record: the module then has them (FindResourceW with its handle). ART: the
# manifest also names pictures of skinart's set (tessel_resource_container).
function(tessel_resources target folder)
  cmake_parse_arguments(A "" "ART" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(art_args)
  if(A_ART)
    set(art_args ART ${A_ART})
  endif()
  tessel_resource_container(${target}_resource_container
    MANIFEST ${folder}/resources.txt OUTPUT ${out}.tres SOURCE ${out}.cpp ${art_args})
  target_sources(${target} PRIVATE ${out}.cpp)
endfunction()

# tessel_module_record(<target> [SYSTEM] [RESOURCES <folder> [ART <set>]])
# Every module the project builds (library, program, test program) carries a
# module record, registered when the module loads: its resources (from the
# folder's resources.txt) and its import table, whose slots the platform
# layer's headers make the module's calls of the patchable system functions
# go through. SYSTEM marks one of the layer's system modules (kernel, gdi,
# user), which call each other directly and have no import table. The record
# is compiled once for each of the two kinds and linked into every module
# (each module gets its own copy of its data); the resources reach it through
# weak symbols that only a module with resources defines.
set(TESSEL_MODULE_RECORD_SOURCE ${CMAKE_SOURCE_DIR}/platform/record/module_record.cpp)
function(tessel_module_record target)
  cmake_parse_arguments(A "SYSTEM" "RESOURCES;ART" "" ${ARGN})
  if(A_SYSTEM)
    set(record tessel_system_module_record)
  else()
    set(record tessel_module_record)
  endif()
  if(NOT TARGET ${record})
    add_library(${record} OBJECT ${TESSEL_MODULE_RECORD_SOURCE})
    target_include_directories(${record} PRIVATE ${CMAKE_SOURCE_DIR}/platform/include)
    if(A_SYSTEM)
      target_compile_definitions(${record} PRIVATE TESSEL_SYSTEM_MODULE)
    endif()
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${record}>)
  if(NOT A_SYSTEM)
    target_link_libraries(${target} PRIVATE tessel_platform)
  endif()
  if(A_RESOURCES)
    set(art_args)
    if(A_ART)
      set(art_args ART ${A_ART})
    endif()
    tessel_resources(${target} ${A_RESOURCES} ${art_args})
  endif()
endfunction()

# tessel_module(<name> SOURCES <files>... INCLUDES <dirs>... [LIBS <libs>...]
#               [PRIVATE_LIBS <libs>...] [SYSTEM])
# <name>_objects: the module's compiled code. <name>_headers: what a user of
# the module needs (include folders and the libraries its headers pull in).
# LIBS travel with the headers; PRIVATE_LIBS are linked only where the
# module's objects are (its shared library and its tests). SYSTEM compiles
# one of the layer's system modules (see tessel_module_record).
#
# The objects are built in batches of eight files (a unity build), which
# halves the module code's compile time because headers are parsed once per
# batch. So names at file scope (anonymous namespaces, statics, using
# directives) must not collide within a folder's files: give file-local
# helpers names of their own or share them through a header. SEPARATE names
# files compiled on their own (those that cannot share a batch).
function(tessel_module name)
  cmake_parse_arguments(A "SYSTEM" "" "SOURCES;INCLUDES;LIBS;PRIVATE_LIBS;SEPARATE" ${ARGN})
  add_library(${name}_headers INTERFACE)
  target_include_directories(${name}_headers INTERFACE ${A_INCLUDES})
  target_link_libraries(${name}_headers INTERFACE ${A_LIBS})
  if(NOT A_SOURCES)
    # A module whose code has not been written yet still yields its library.
    set(A_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${A_SOURCES} "// module ${name} has no sources yet\n")
  endif()
  add_library(${name}_objects OBJECT ${A_SOURCES})
  target_link_libraries(${name}_objects PUBLIC ${name}_headers ${A_PRIVATE_LIBS})
  set_target_properties(${name}_objects PROPERTIES TESSEL_PRIVATE_LIBS "${A_PRIVATE_LIBS}" UNITY_BUILD ON
                                                   UNITY_BUILD_BATCH_SIZE 8)
  if(A_SEPARATE)
    set_source_files_properties(${A_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(A_SYSTEM)
    target_compile_definitions(${name}_objects PRIVATE TESSEL_SYSTEM_MODULE)
  endif()
endfunction()

# tessel_shared_library(<target> OUTPUT_NAME <name> MODULES <module>...
#                       [VERSION_SCRIPT <file>] [RESOURCES <folder> [ART <set>]] [SYSTEM])
# Builds lib<name>.so into the package folder from the modules' objects, with
# its module record (and the resources of the folder, whose manifest may name
# pictures of skinart's set: tessel_resource_container). Users of the library
# get the modules' headers but never their objects. A version script limits
# the exported names to the library's extern "C" interface.
function(tessel_shared_library target)
  cmake_parse_arguments(A "SYSTEM" "OUTPUT_NAME;VERSION_SCRIPT;RESOURCES;ART" "MODULES" ${ARGN})
  set(objects)
  set(headers)
  set(private)
  foreach(m ${A_MODULES})
    list(APPEND objects $<TARGET_OBJECTS:${m}_objects>)
    list(APPEND headers ${m}_headers)
    get_target_property(priv ${m}_objects TESSEL_PRIVATE_LIBS)
    if(priv)
      list(APPEND private ${priv})
    endif()
  endforeach()
  add_library(${target} SHARED ${objects})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  target_link_libraries(${target} PUBLIC ${headers} PRIVATE ${private})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  set(record_args)
  if(A_SYSTEM)
    list(APPEND record_args SYSTEM)
    # A system module, once loaded (by a library a program loads), stays for
    # the process, as the system's own do: its tables and caches never go
    # with a library that happened to bring it.
    target_link_options(${target} PRIVATE -Wl,-z,nodelete)
  endif()
  if(A_RESOURCES)
    list(APPEND record_args RESOURCES ${A_RESOURCES})
    if(A_ART)
      list(APPEND record_args ART ${A_ART})
    endif()
  endif()
  tessel_module_record(${target} ${record_args})
  if(A_VERSION_SCRIPT)
    target_link_options(${target} PRIVATE -Wl,--version-script=${A_VERSION_SCRIPT})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${A_VERSION_SCRIPT})
  endif()
endfunction()

set(TESSEL_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <algorithm> <chrono> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <mutex> <set> <sstream> <string> <thread> <vector>)

# tessel_tests(<module> DIR <dir> LIBS <libs>... [ALONE <stem>...]
#              [OUTPUT_DIRECTORY <dir>])
# The tests of <dir>: *_test.cpp (label "unit"), *_itest.cpp ("integration")
# and *_uitest.cpp ("ui"). The files of one label in one folder make one test
# program, <folder>_<label> (e.g. hfdll_tests_snmp_integration), so that a
# new test file costs its own compilation and no new link of everything below
# it. ctest still runs each test in a process of its own and names it
# "<module>.<suite>.<test>". A file named in ALONE gets a program of its own,
# <module>_<stem>: for a test with its own main(), a global test environment
# or resources that the folder's other tests must not have. Shared helpers in
# <dir>/support/*.cpp are compiled once into a library that every program of
# the folder links. What one test file needs beyond the folder's LIBS (a
# definition, resources) is said with tessel_test_needs, the peers it runs or
# loads with tessel_test_peers.
function(tessel_tests module)
  cmake_parse_arguments(A "" "DIR;OUTPUT_DIRECTORY" "LIBS;ALONE" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${A_DIR})
  string(MAKE_C_IDENTIFIER "${rel}" folder_id)
  file(GLOB support CONFIGURE_DEPENDS ${A_DIR}/support/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${A_DIR}/*_test.cpp ${A_DIR}/*_itest.cpp ${A_DIR}/*_uitest.cpp)
  if(support)
    set(support_lib ${folder_id}_support)
    add_library(${support_lib} STATIC ${support})
    target_include_directories(${support_lib} PUBLIC ${A_DIR})
    target_link_libraries(${support_lib} PUBLIC ${A_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    target_compile_options(${support_lib} PRIVATE ${TESSEL_TEST_CODE_OPTIONS})
    set(support ${support_lib})
  endif()
  set(programs)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    if(stem MATCHES "_itest$")
      set(label integration)
    elseif(stem MATCHES "_uitest$")
      set(label ui)
    else()
      set(label unit)
    endif()
    if(stem IN_LIST A_ALONE)
      set(program ${module}_${stem})
    else()
      set(program ${folder_id}_${label})
    endif()
    if(NOT program IN_LIST programs)
      list(APPEND programs ${program})
      set(${program}_label ${label})
      set(${program}_sources)
    endif()
    list(APPEND ${program}_sources ${src})
    set_property(GLOBAL PROPERTY TESSEL_TEST_PROGRAM_${module}_${stem} ${program})
    set_property(GLOBAL PROPERTY TESSEL_TEST_SOURCE_${module}_${stem} ${src})
  endforeach()
  foreach(program ${programs})
    add_executable(${program} ${${program}_sources})
    set(output ${CMAKE_BINARY_DIR}/tests)
    if(A_OUTPUT_DIRECTORY)
      set(output ${A_OUTPUT_DIRECTORY})
    endif()
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output}
                                                BUILD_RPATH "${TESSEL_PACKAGE_DIR}")
    target_include_directories(${program} PRIVATE ${A_DIR})
    target_compile_options(${program} PRIVATE ${TESSEL_TEST_CODE_OPTIONS})
    # A program's test files are compiled in batches of eight, as module code
    # is (see tessel_module): their file-local names must not collide within
    # the folder. A file that cannot share a batch says SEPARATE in
    # tessel_test_needs; one with DEFINITIONS of its own is compiled alone.
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_link_libraries(${program} PRIVATE ${support} ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                             Threads::Threads)
    tessel_module_record(${program})
    # GoogleTest and the standard headers the tests use are parsed once for
    # all the test programs: the first program precompiles them, the others
    # take its header (they share its compiler options).
    # Some packages' flags define _REENTRANT (a no-op for glibc); every test
    # program defines it, so that all of them can take the one header.
    target_compile_definitions(${program} PRIVATE _REENTRANT)
    get_property(pch_host GLOBAL PROPERTY TESSEL_TEST_PCH_HOST)
    if(pch_host)
      target_precompile_headers(${program} REUSE_FROM ${pch_host})
    else()
      target_precompile_headers(${program} PRIVATE ${TESSEL_TEST_PRECOMPILED_HEADERS})
      set_property(GLOBAL PROPERTY TESSEL_TEST_PCH_HOST ${program})
    endif()
    # ctest runs twice as many tests as there are cores (tools/test): a unit
    # or UI test, which keeps a core busy, counts for two slots; an
    # integration test, which mostly waits on its peers, for one.
    set(slots 2)
    if(${program}_label STREQUAL "integration")
      set(slots 1)
    endif()
    # Every test, and every program it starts, shows its windows on a
    # headless screen that the test drives (TESSEL_PRESENTER=headless):
    # nothing depends on whether the machine has a display. A test of what
    # a program does with no screen, or on an X server, says so for its
    # child (TESSEL_PRESENTER= or =x11).
    gtest_discover_tests(${program}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_PREFIX "${module}."
      PROPERTIES LABELS ${${program}_label} TIMEOUT 300 PROCESSORS ${slots} ENVIRONMENT TESSEL_PRESENTER=headless)
  endforeach()
endfunction()

# tessel_test_program(<var> <module>_<stem>): the test program that holds the
# test file <stem> of <module>'s tests.
function(tessel_test_program var test)
  get_property(program GLOBAL PROPERTY TESSEL_TEST_PROGRAM_${test})
  if(NOT program)
    message(FATAL_ERROR "No test file makes the test ${test}")
  endif()
  set(${var} ${program} PARENT_SCOPE)
endfunction()

# tessel_test_needs(<module>_<stem> [DEFINITIONS <name=value>...] [DEPENDS <target>...]
#                   [LIBS <lib>...] [SOURCES <file>...] [INCLUDES <dir>...]
#                   [RESOURCES <folder> [ART <set>]] [OUTPUT_DIRECTORY <dir>] [SEPARATE])
# What the test file <stem> needs: SEPARATE compiles it outside the unity
# batches of its program (see tessel_tests); DEFINITIONS for its own compilation; peers
# built before it runs (DEPENDS); libraries, further sources and include
# folders for its program; the resources of <folder> in its program's module
# record (one set a program: a file whose folder-mates must not have them is
# ALONE), their manifest naming pictures of skinart's set <set>; the folder its program runs from (a program of its own: ALONE).
function(tessel_test_needs test)
  cmake_parse_arguments(A "SEPARATE" "RESOURCES;ART;OUTPUT_DIRECTORY" "DEFINITIONS;DEPENDS;LIBS;SOURCES;INCLUDES" ${ARGN})
  tessel_test_program(program ${test})
  get_property(src GLOBAL PROPERTY TESSEL_TEST_SOURCE_${test})
  if(A_SEPARATE)
    set_property(SOURCE ${src} TARGET_DIRECTORY ${program} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(A_DEFINITIONS)
    set_property(SOURCE ${src} TARGET_DIRECTORY ${program} APPEND PROPERTY COMPILE_DEFINITIONS ${A_DEFINITIONS})
  endif()
  if(A_DEPENDS)
    add_dependencies(${program} ${A_DEPENDS})
  endif()
  if(A_LIBS)
    target_link_libraries(${program} PRIVATE ${A_LIBS})
  endif()
  if(A_SOURCES)
    target_sources(${program} PRIVATE ${A_SOURCES})
  endif()
  if(A_INCLUDES)
    target_include_directories(${program} PRIVATE ${A_INCLUDES})
  endif()
  if(A_RESOURCES)
    get_property(had TARGET ${program} PROPERTY TESSEL_TEST_RESOURCES)
    if(had AND NOT had STREQUAL A_RESOURCES)
      message(FATAL_ERROR "${test} needs the resources of ${A_RESOURCES}, but ${program} has ${had}: make it ALONE")
    endif()
    if(NOT had)
      set_property(TARGET ${program} PROPERTY TESSEL_TEST_RESOURCES ${A_RESOURCES})
      set(art_args)
      if(A_ART)
        set(art_args ART ${A_ART})
      endif()
      tessel_resources(${program} ${A_RESOURCES} ${art_args})
    endif()
  endif()
  if(A_OUTPUT_DIRECTORY)
    if(NOT program STREQUAL test)
      message(FATAL_ERROR "${test} needs a folder of its own: make it ALONE")
    endif()
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
  endif()
endfunction()

# tessel_goldens(<module>_<stem> <folder>)
# The test file compares pictures with the goldens of <folder>
# (TESSEL_GOLDEN_DIR); a picture that differs is kept beside its golden.
function(tessel_goldens test folder)
  tessel_test_needs(${test} DEFINITIONS TESSEL_GOLDEN_DIR="${folder}")
endfunction()

# tessel_test_library(<name> SOURCES <files>... [LIBS <libs>...] [RESOURCES <folder> [ART <set>]])
# A shared library that tests load or link as a program's own library: lib<name>.so
# beside the test programs, with its module record (and the resources of the
# folder).
function(tessel_test_library name)
  cmake_parse_arguments(A "" "RESOURCES;ART" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set(record_args)
  if(A_RESOURCES)
    set(record_args RESOURCES ${A_RESOURCES})
    if(A_ART)
      list(APPEND record_args ART ${A_ART})
    endif()
  endif()
  tessel_module_record(${name} ${record_args})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           BUILD_RPATH "${TESSEL_PACKAGE_DIR}")
endfunction()

# tessel_test_peers(<module>_<stem> <peer>...)
# The programs and libraries the test file <stem> runs or loads: each is
# built before the test's program, and where the test must be told where it
# is, a definition says so.
#   PRINTER_SIM  printer-sim (tessel::harness::PrinterSimPath finds it)
#   TESSELAPP    TesselApp in the package folder (TESSEL_PACKAGE)
#   TESSELDLL    the engine, loaded by its path (TESSELDLL_PATH)
#   SCOUTDLG     ScoutDlg, loaded by name from the test programs' folder
#   CONFIGDECK   ConfigDeck, loaded by name from the test programs' folder
#   STI DIZ VORDEVM  the libraries of those names, loaded by name
# A program that is not a test (a benchmark) may be named in place of a test.
function(tessel_test_peers test)
  set(definitions)
  set(targets)
  foreach(peer ${ARGN})
    if(peer STREQUAL "PRINTER_SIM")
      list(APPEND targets printer-sim)
    elseif(peer STREQUAL "TESSELAPP")
      list(APPEND targets TesselApp)
      list(APPEND definitions TESSEL_PACKAGE="${TESSEL_PACKAGE_DIR}")
    elseif(peer STREQUAL "TESSELDLL")
      list(APPEND targets TesselDLL)
      list(APPEND definitions TESSELDLL_PATH="$<TARGET_FILE:TesselDLL>")
    elseif(peer STREQUAL "SCOUTDLG")
      list(APPEND targets ScoutDlg)
    elseif(peer STREQUAL "CONFIGDECK")
      list(APPEND targets ConfigDeck)
    elseif(peer STREQUAL "STI" OR peer STREQUAL "DIZ")
      list(APPEND targets ${peer})
    elseif(peer STREQUAL "VORDEVM")
      list(APPEND targets vordevm)
    else()
      message(FATAL_ERROR "${test} names the peer ${peer}, which tessel_test_peers does not know")
    endif()
  endforeach()
  get_property(program GLOBAL PROPERTY TESSEL_TEST_PROGRAM_${test})
  if(program)
    tessel_test_needs(${test} DEFINITIONS ${definitions} DEPENDS ${targets})
  elseif(TARGET ${test})
    target_compile_definitions(${test} PRIVATE ${definitions})
    add_dependencies(${test} ${targets})
  else()
    message(FATAL_ERROR "No test file makes the test ${test}, and no program is named so")
  endif()
endfunction()

# tessel_exports_test(<target> <version script>)
# A test that fails when the built library's dynamic symbol table defines a
# name its version script does not list.
function(tessel_exports_test target map)
  add_test(NAME exports.${target}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DMAP=${map} -DNM=${CMAKE_NM}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckExports.cmake)
  set_tests_properties(exports.${target} PROPERTIES LABELS unit)
endfunction()
