# Installs the server into a temporary prefix and builds the client example
# against it twice: through the CMake package (shared library) and through
# pkg-config (the static archive linked whole); runs each in a fresh home.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCXX=... -DGENERATOR=... -P client_test.cmake

set(work ${BUILD_DIR}/client_example)
file(REMOVE_RECURSE ${work})
set(prefix ${work}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

# The static archive is outside the default target of a development build.
run("build the archive" ${CMAKE_COMMAND} --build ${BUILD_DIR} --target bauserver)
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# The texts are found through BAUSERVER_DATA in the installed tree.
set(ENV{BAUSERVER_DATA} ${prefix}/share/bauserver)

# 1. find_package(bauserver), the shared library.
run("configure (CMake package)" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/client -B ${work}/cmake
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
run("build (CMake package)" ${CMAKE_COMMAND} --build ${work}/cmake)
file(MAKE_DIRECTORY ${work}/home-cmake)
run("client (CMake package)" ${work}/cmake/client ${work}/home-cmake)
message(STATUS "CMake package: ${last_output}")

# 2. pkg-config, the shared library and the static archive taken whole,
#    from one object file.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("pkg-config" pkg-config --cflags bauserver)
separate_arguments(cflags UNIX_COMMAND "${last_output}")
run("compile (pkg-config)" ${CXX} ${cflags} -c ${SOURCE_DIR}/examples/client/client.cpp -o ${work}/client.o)
foreach(pc IN ITEMS bauserver bauserver-static)
  run("pkg-config" pkg-config --libs ${pc})
  separate_arguments(libs UNIX_COMMAND "${last_output}")
  run("link (${pc})" ${CXX} ${work}/client.o ${libs} -o ${work}/client-${pc})
  file(MAKE_DIRECTORY ${work}/home-${pc})
  set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
  run("client (${pc})" ${work}/client-${pc} ${work}/home-${pc})
  message(STATUS "${pc}: ${last_output}")
endforeach()
file(REMOVE_RECURSE ${work})
