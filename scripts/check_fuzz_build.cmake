# The fuzz and race-checked builds stay buildable while the everyday build
# is GCC's. Run by CTest (where clang is installed) as
#   cmake -DSOURCE_DIR=<tree> -DBINARY_DIR=<folder> -DCLANG=<clang++>
#         -DFOLDERS=<a;b;...> -DFUZZ_TARGET=<name> [-DLAUNCHER=<ccache>]
#         -P check_fuzz_build.cmake
# 1. No source of FOLDERS lets the loader choose a function
#    (target_clones, ifunc): the choice runs while a program is loaded,
#    before a sanitizer's runtime is set up, and every program of a
#    ThreadSanitizer build died there.
# 2. The tree configures as a fuzz build with clang in BINARY_DIR, and the
#    file layer (platform/fs), every source of FOLDERS built for particular
#    processors (a target attribute or a vector type) and the fuzz target
#    FUZZ_TARGET compile there with the fuzz build's flags, two at a time.
#    The whole library is not built: with clang and the address sanitizer
#    that takes longer on two cores than the rest of the suite.

foreach(var SOURCE_DIR BINARY_DIR CLANG FOLDERS FUZZ_TARGET)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_fuzz_build: ${var} is not set")
  endif()
endforeach()

set(found)
set(special)
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    file(STRINGS ${source} lines REGEX "target_clones|gnu::ifunc|\\(ifunc")
    if(lines)
      list(APPEND found "${name}: ${lines}")
    endif()
    file(STRINGS ${source} lines REGEX "gnu::target|\\(target\\(|vector_size")
    if(lines AND name MATCHES "\\.cpp$")
      list(APPEND special ${name})
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "chosen by the loader (choose once at first use instead):\n${found}")
endif()

set(launcher)
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja -DCMAKE_CXX_COMPILER=${CLANG}
          -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAUSERVER_FUZZ=ON -DBAUSERVER_BENCH=OFF ${launcher}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz build does not configure with ${CLANG}:\n${output}")
endif()

# Ninja names each object by its path under the build folder; the special
# sources of the library's folders are its objects.
file(GLOB_RECURSE fs_sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/fs/*.cpp)
list(FILTER special EXCLUDE REGEX "^(fuzz|tests)/")
list(APPEND fs_sources ${special})
list(REMOVE_DUPLICATES fs_sources)
set(objects)
foreach(source IN LISTS fs_sources)
  list(APPEND objects CMakeFiles/bauserver_objects.dir/${source}.o)
endforeach()
list(APPEND objects CMakeFiles/${FUZZ_TARGET}.dir/fuzz/${FUZZ_TARGET}.cpp.o
     CMakeFiles/${FUZZ_TARGET}.dir/fuzz/sanitizer_options.cpp.o)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 2 --target ${objects}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz build does not compile with ${CLANG}:\n${output}")
endif()
