# kv_add_library(name DIRS dir... [EXCLUDE regex...]
#                [LIBS ourlib...] [DEPS otherlib...])
# One static library per source folder; sources are collected from the
# folder so that adding a class means adding its header and source only.
# LIBS are the libraries of ours it calls: a library links only what it
# names (and what those name), so a call upward, into a library that builds
# on it, fails to link; cmake/layers.txt and the test source_gt_layering
# hold the includes to the same order. DEPS are outside libraries.
function(kv_add_library name)
    cmake_parse_arguments(KV "" "" "DIRS;DEPS;LIBS;EXCLUDE" ${ARGN})
    set(srcs)
    foreach(d ${KV_DIRS})
        file(GLOB found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
        list(APPEND srcs ${found})
    endforeach()
    foreach(x ${KV_EXCLUDE})
        list(FILTER srcs EXCLUDE REGEX "${x}")
    endforeach()
    if(NOT srcs)
        message(FATAL_ERROR "kv_add_library(${name}): no sources in ${KV_DIRS}")
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${KV_LIBS} ${KV_DEPS} kvsdkapi)
endfunction()

# kv_link_ours(target lib...): links our libraries (and, through their own
# declared links, what they build on).
function(kv_link_ours target)
    target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# kv_add_tests(folder LIBS ourlib... [SUPPORT part] [EXTRA otherlib...])
# Every tst_*.cpp in the folder is a Qt Test program, every gt_*.cpp a
# GoogleTest program; each becomes one CTest test named folder_file. SUPPORT
# is the part of the test support library (tests/support) of the layer the
# folder's library builds on; kvtestsupport (Qt's core alone) by default.
function(kv_add_tests folder)
    cmake_parse_arguments(KV "" "SUPPORT" "LIBS;EXTRA" ${ARGN})
    if(NOT KV_SUPPORT)
        set(KV_SUPPORT kvtestsupport)
    endif()
    file(GLOB qtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    file(GLOB gtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gt_*.cpp)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support_*.h)
    # The folder's shared test code is compiled once for all its programs.
    set(supportlib)
    if(support)
        set(supportlib ${folder}_testsupport)
        add_library(${supportlib} OBJECT ${support})
        kv_link_ours(${supportlib} ${KV_LIBS})
        target_link_libraries(${supportlib} PRIVATE ${KV_SUPPORT} ${KV_EXTRA} Qt5::Test Qt5::Widgets)
    endif()
    foreach(src ${qtests})
        get_filename_component(base ${src} NAME_WE)
        set(t ${folder}_${base})
        add_executable(${t} ${src})
        kv_link_ours(${t} ${KV_LIBS})
        target_link_libraries(${t} PRIVATE ${supportlib} ${KV_SUPPORT} kvresources kvtestcommon ${KV_TEST_THREADED_LOOPS} ${KV_EXTRA}
            Qt5::Test)
        set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_BIN_DIR})
        kv_add_test(${t})
        # Texts are read from the build's language files at run time.
        add_dependencies(${t} kv_i18n)
    endforeach()
    foreach(src ${gtests})
        get_filename_component(base ${src} NAME_WE)
        set(t ${folder}_${base})
        add_executable(${t} ${src})
        kv_link_ours(${t} ${KV_LIBS})
        target_link_libraries(${t} PRIVATE ${supportlib} ${KV_SUPPORT} ${KV_TEST_THREADED_LOOPS} ${KV_EXTRA} GTest::gtest
            GTest::gtest_main Qt5::Core)
        set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_BIN_DIR})
        kv_add_test(${t})
    endforeach()
endfunction()

# kv_add_test(program [argument...]): the test named after the program,
# which runs it. In the AddressSanitizer build it runs through
# tools/sanitizers/runtest, which runs it once more only when the leak
# checker itself crashed after every case had passed.
function(kv_add_test t)
    set(launcher)
    if(KV_SANITIZE MATCHES "address")
        set(launcher ${CMAKE_SOURCE_DIR}/tools/sanitizers/runtest)
    endif()
    add_test(NAME ${t} COMMAND ${launcher} $<TARGET_FILE:${t}> ${ARGN})
    kv_test_environment(${t})
endfunction()

# Tests never see a real display or a real user's settings. The one time
# limit is ctest's: Qt Test's own watchdog (five minutes a function) also
# fired on a heavily loaded machine in a function that had run for 13 s.
# It is a ceiling for a stalled test, not a budget: the longest widget tests
# take some seven minutes under the sanitizers on two cores, and three to
# four times that beside a busy machine's load.
function(kv_test_environment t)
    set_tests_properties(${t} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${t};HOME=${CMAKE_BINARY_DIR}/test-home;KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KV_BIN_DIR=${KV_BIN_DIR};QTEST_FUNCTION_TIMEOUT=2400000"
        TIMEOUT 2400)
endfunction()

# kv_add_fuzz(name ENTRY file CORPUS folder LIBS ourlib... [EXTRA otherlib...])
# A fuzz entry (LLVMFuzzerTestOneInput) in `file` becomes the test
# <name>_replay, which feeds it every seed of the corpus folder in every
# build, and with KV_BUILD_FUZZ the libFuzzer program <name> (see
# tools/setup for how CI runs it). Both link the test support library's
# part over the program's ground (the fuzz targets' application).
function(kv_add_fuzz name)
    cmake_parse_arguments(KV "" "ENTRY;CORPUS" "LIBS;EXTRA" ${ARGN})
    add_executable(${name}_replay ${KV_ENTRY} ${CMAKE_SOURCE_DIR}/tests/fuzz_replay_main.cpp
        ${CMAKE_SOURCE_DIR}/tests/fullmallocstacks.cpp)
    kv_link_ours(${name}_replay ${KV_LIBS})
    target_link_libraries(${name}_replay PRIVATE kvtestsupport_base ${KV_EXTRA})
    kv_add_test(${name}_replay ${KV_CORPUS})
    if(KV_BUILD_FUZZ)
        add_executable(${name} ${KV_ENTRY} ${CMAKE_SOURCE_DIR}/tests/fullmallocstacks.cpp)
        kv_link_ours(${name} ${KV_LIBS})
        target_link_libraries(${name} PRIVATE kvtestsupport_base ${KV_EXTRA})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    endif()
endfunction()

# kv_warnings_for_tree(dir): -Wall -Wextra (and -Werror with KV_WERROR) on
# every target that compiles, made in dir or the folders below it. Called
# once, after all folders are added, so a new target gets them without
# asking.
function(kv_warnings_for_tree dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_compile_options(${t} PRIVATE -Wall -Wextra $<$<BOOL:${KV_WERROR}>:-Werror>)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(d ${subdirs})
        kv_warnings_for_tree(${d})
    endforeach()
endfunction()
